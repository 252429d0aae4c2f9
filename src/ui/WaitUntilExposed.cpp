/*
 * Waits in a local event loop that ends through either an expose event or the time limit,
 * whichever comes first. The result is read from the window afterwards, so it does not depend on
 * which of the two ended the loop.
 */
#include "ui/WaitUntilExposed.h"

#include <QCoreApplication>
#include <QEvent>
#include <QEventLoop>
#include <QTimer>
#include <QWidget>
#include <QWindow>

namespace ruvo {

namespace {

// Ends the loop once the window has been exposed (the quit is queued, so the
// expose is handled in full first).
class ExposeWatcher : public QObject {
public:
    ExposeWatcher(QWindow* window, QEventLoop* loop) : m_window(window), m_loop(loop) {
        m_window->installEventFilter(this);
    }
    ~ExposeWatcher() override { m_window->removeEventFilter(this); }
    bool eventFilter(QObject* watched, QEvent* event) override {
        // Qt also sends an expose event when a window stops being exposed, so the state is checked
        // as well.
        if (watched == m_window && event->type() == QEvent::Expose && m_window->isExposed()) {
            QMetaObject::invokeMethod(m_loop, &QEventLoop::quit, Qt::QueuedConnection);
        }
        return false;
    }

private:
    QWindow* m_window;
    QEventLoop* m_loop;
};

} // namespace

bool WaitUntilExposed(QWidget* window, std::chrono::milliseconds limit) {
    if (!window || !window->isVisible() || !window->windowHandle()) {
        return false;
    }
    QWindow* handle = window->windowHandle();
    if (!handle->isExposed()) {
        QEventLoop loop;
        const ExposeWatcher watcher(handle, &loop);
        // With the loop as context object, a timer still pending is dropped when the loop is
        // destroyed.
        QTimer::singleShot(limit, &loop, &QEventLoop::quit);
        loop.exec();
    }
    QCoreApplication::processEvents();
    return handle->isExposed();
}

} // namespace ruvo
