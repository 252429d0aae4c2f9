/*
 * Stops the caret of a text view from blinking after a period without input, and lets it blink
 * again at the next key, mouse, wheel or input method event. An event filter on the view and its
 * viewport restarts a single-shot timer; when that runs out, the view gets a made-up focus-in
 * while the flash time is 0.
 */
#include "ui/CaretBlinkTimeout.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFocusEvent>
#include <QGuiApplication>
#include <QPlainTextEdit>
#include <QStyleHints>

namespace ruvo {

CCaretBlinkTimeout::CCaretBlinkTimeout(QPlainTextEdit* view, int timeoutMs)
    : QObject(view), m_view(view) {
    m_timeout.setSingleShot(true);
    m_timeout.setInterval(timeoutMs);
    connect(&m_timeout, &QTimer::timeout, this, &CCaretBlinkTimeout::Stop);
    view->installEventFilter(this);
    view->viewport()->installEventFilter(this);
}

bool CCaretBlinkTimeout::eventFilter(QObject* watched, QEvent* event) {
    // The made-up focus-in passes through this filter too; without the guard it would count as
    // real focus and restart the timer.
    if (m_sending) {
        return QObject::eventFilter(watched, event);
    }
    switch (event->type()) {
    case QEvent::FocusIn:
        m_stopped = false; // the control has just started blinking again
        m_timeout.start();
        break;
    case QEvent::FocusOut:
        m_timeout.stop();
        break;
    case QEvent::KeyPress:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::InputMethod:
    case QEvent::Wheel:
        Restart();
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

void CCaretBlinkTimeout::Stop() {
    if (!m_view->hasFocus() || m_stopped) {
        return;
    }
    QStyleHints* hints = QGuiApplication::styleHints();
    const int flashTime = hints->cursorFlashTime();
    if (flashTime <= 0) {
        return; // not blinking anyway
    }
    // The flash time belongs to the whole application, so it is 0 only during this call; sendEvent
    // returns after the view has handled the event, and the old value goes back at once.
    hints->setCursorFlashTime(0);
    SendFocusIn();
    hints->setCursorFlashTime(flashTime);
    m_stopped = true;
}

void CCaretBlinkTimeout::Restart() {
    // The flash time is back to normal by now, so the same focus-in sets the caret blinking.
    if (m_stopped && m_view->hasFocus()) {
        SendFocusIn();
        m_stopped = false;
    }
    if (m_view->hasFocus()) {
        m_timeout.start();
    }
}

void CCaretBlinkTimeout::SendFocusIn() {
    m_sending = true;
    QFocusEvent focusIn(QEvent::FocusIn, Qt::OtherFocusReason);
    QCoreApplication::sendEvent(m_view, &focusIn);
    m_sending = false;
}

} // namespace ruvo
