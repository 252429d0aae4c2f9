#pragma once
// Where and how large a window was when the window system was first given it.
// A window manager frames a new window where it stands when it is made; a
// window moved or resized after that and before it is first shown gets its
// frame placed by a window system that did not know the frame yet, and the
// title bar lands above the place meant for the frame. So a window to be
// placed gets its place and its size before it exists.

#include <QApplication>
#include <QEvent>
#include <QRect>
#include <QString>
#include <QWidget>

#include <optional>
#include <utility>

namespace ruvo::test {

// Watches the windows of the application with the title given while it lives.
class WindowAtCreation : public QObject {
public:
    explicit WindowAtCreation(QString title) : m_title(std::move(title)) {
        qApp->installEventFilter(this);
    }
    ~WindowAtCreation() override { qApp->removeEventFilter(this); }

    // The frame's top-left corner and the window's size when the first such
    // window was made; none before.
    std::optional<QRect> Geometry() const { return m_geometry; }

    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* widget = qobject_cast<QWidget*>(watched);
        if (event->type() == QEvent::WinIdChange && widget && widget->isWindow() &&
            widget->windowTitle() == m_title && !m_geometry) {
            m_geometry = QRect(widget->pos(), widget->size());
        }
        return false;
    }

private:
    QString m_title;
    std::optional<QRect> m_geometry;
};

} // namespace ruvo::test
