/*
 * Runs a single-shot timer that input events, seen by an application-wide event filter, start
 * over. When it runs out, Stop saves the flash time and sets it to 0; the next input makes Restart
 * put the saved value back. Both then send focus events to the focus widget, and m_sending keeps
 * the filter from taking those for input.
 */
#include "edit/CaretBlinkTimeout.h"

#include <QApplication>
#include <QEvent>
#include <QFocusEvent>
#include <QPointer>
#include <QStyleHints>
#include <QWidget>

namespace ruvo {

CaretBlinkTimeout* CaretBlinkTimeout::Install() {
    // The watcher is a child of the application and dies with it; the QPointer then reads null, so
    // a later application gets a new one.
    static QPointer<CaretBlinkTimeout> watcher;
    if (watcher.isNull() && qApp != nullptr) {
        watcher = new CaretBlinkTimeout(kTimeoutMs, qApp);
    }
    return watcher.data();
}

CaretBlinkTimeout::CaretBlinkTimeout(int timeoutMs, QObject* parent) : QObject(parent) {
    m_timeout.setSingleShot(true);
    m_timeout.setInterval(timeoutMs);
    connect(&m_timeout, &QTimer::timeout, this, &CaretBlinkTimeout::Stop);
    if (qApp != nullptr) {
        qApp->installEventFilter(this);
    }
    m_timeout.start();
}

CaretBlinkTimeout::~CaretBlinkTimeout() {
    if (qApp != nullptr) {
        qApp->removeEventFilter(this);
    }
    // Without this the application would keep a flash time of 0 after the watcher is gone.
    if (m_stopped) {
        QGuiApplication::styleHints()->setCursorFlashTime(m_flashTime);
    }
}

bool CaretBlinkTimeout::eventFilter(QObject* watched, QEvent* event) {
    // The focus-in sent by Stop would otherwise reach Restart and undo the stop at once.
    if (m_sending) {
        return QObject::eventFilter(watched, event);
    }
    switch (event->type()) {
    case QEvent::FocusIn:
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
    // The event is only observed: the base class returns false, so it still reaches its receiver.
    return QObject::eventFilter(watched, event);
}

void CaretBlinkTimeout::Stop() {
    QStyleHints* hints = QGuiApplication::styleHints();
    const int flashTime = hints->cursorFlashTime();
    // At 0 or less the caret does not blink anyway. m_stopped stays false, so Restart has nothing
    // to put back.
    if (m_stopped || flashTime <= 0) {
        return;
    }
    m_flashTime = flashTime;
    m_stopped = true;
    // Set before the focus events, because some controls read the flash time only when they gain
    // focus.
    hints->setCursorFlashTime(0);
    SendFocusIn();
}

void CaretBlinkTimeout::Restart() {
    if (m_stopped) {
        m_stopped = false;
        QGuiApplication::styleHints()->setCursorFlashTime(m_flashTime);
        SendFocusIn();
    }
    // Starting a running timer begins its interval again, so the time counts from the last input.
    m_timeout.start();
}

void CaretBlinkTimeout::SendFocusIn() {
    QWidget* focus = QApplication::focusWidget();
    if (focus == nullptr) {
        return;
    }
    // A control that shows its caret ignores a second focus-in, so it first
    // loses focus. As for a popup menu: nothing is deselected, no editing ends.
    m_sending = true;
    QFocusEvent focusOut(QEvent::FocusOut, Qt::PopupFocusReason);
    QCoreApplication::sendEvent(focus, &focusOut);
    QFocusEvent focusIn(QEvent::FocusIn, Qt::PopupFocusReason);
    QCoreApplication::sendEvent(focus, &focusIn);
    m_sending = false;
}

} // namespace ruvo
