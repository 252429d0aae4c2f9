#pragma once
// A static text control that paints itself in a text colour and a background
// colour of its own: the whole area, the text's background included, in the
// background colour (no gap of another colour), a thin border, and the text
// centred in the text colour. The signal status bar uses six of them as lamps.
//
// A control that was never given colours shows black text on the button-face
// colour of the palette it was built with. A click (press and release on the
// control with the left button) emits clicked(); the second press of a double
// click is no click, so a double click emits it once.
//
// UI thread only: a worker hands its colour changes to the UI thread (the
// signal status bar does so), so a paint never meets a colour change halfway.

#include <QColor>
#include <QLabel>

namespace ruvo {

class CColorStatic : public QLabel {
    Q_OBJECT
public:
    explicit CColorStatic(const QString& text, QWidget* parent = nullptr);

    // Stores both colours and repaints the whole control.
    void SetColors(const QColor& text, const QColor& back);
    QColor TextColor() const { return m_crText; }
    QColor BackColor() const { return m_crBack; }

signals:
    void clicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QColor m_crText;
    QColor m_crBack;
    bool m_bPressed = false;
};

} // namespace ruvo
