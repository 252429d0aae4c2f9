/*
 * Turns port events into status bar text. Each handler takes what it needs on the calling thread
 * and hands a lambda to the thread this object lives in, so the handlers leave the timer, the
 * waiting text and the shown flag to that one thread and need no lock. A connecting notice arms
 * the timer, and its end disarms it and restores the prompt if the notice was displayed.
 */
#include "frame/PortEventsStatus.h"

#include "base/Cp932.h"
#include "frame/PortSelection.h"
#include "frame/PortStatusText.h"
#include "ui/FrameAccess.h"

#include <QMetaObject>

#include <utility>

namespace ruvo {

PortEventsStatus::PortEventsStatus(PortSelection& selection, QObject* parent)
    : QObject(parent), m_selection(selection) {
    m_connecting.setSingleShot(true);
    connect(&m_connecting, &QTimer::timeout, this, [this] {
        // The flag is set only when a frame took the text, so the end of the open resets only a
        // pane that was really written.
        if (FrameAccess* frame = GetFrameAccess()) {
            frame->SetStatusText(Utf8ToCp932(m_connectingText));
            m_connectingShown = true;
        }
    });
    SetPortEventSink(this);
}

PortEventsStatus::~PortEventsStatus() {
    SetPortEventSink(nullptr);
}

void PortEventsStatus::PortLost(WORD portNo, const std::string& device, const std::string&) {
    // The reason is the system's; the operator is told what it means.
    Show(PortStatusText::Lost(portNo, device));
}

void PortEventsStatus::PortBack(WORD portNo, const std::string& device) {
    Show(PortStatusText::Back(portNo, device));
}

void PortEventsStatus::PortConnecting(WORD portNo, const std::string& device) {
    // On the UI thread, which opens the ports, this runs at once.
    QMetaObject::invokeMethod(
        this,
        [this, text = PortStatusText::Connecting(portNo, device)] {
            m_connectingText = text;
            m_connectingShown = false;
            m_connecting.start(kConnectingMs);
        },
        Qt::AutoConnection);
}

void PortEventsStatus::PortConnectEnded(WORD) {
    QMetaObject::invokeMethod(
        this,
        [this] {
            // With the 300 ms delay, an open that ends after 200 ms leaves the pane untouched; one
            // of 500 ms shows the notice at 300 and the prompt at 500.
            m_connecting.stop();
            if (std::exchange(m_connectingShown, false)) {
                if (FrameAccess* frame = GetFrameAccess()) {
                    frame->SetStatusText(Cp932(u8"ﾚﾃﾞｨ"));
                }
            }
        },
        Qt::AutoConnection);
}

void PortEventsStatus::DevicesChanged() {
    QMetaObject::invokeMethod(
        this, [this] { m_selection.UpdateDeviceTips(); }, Qt::QueuedConnection);
}

// Queued even from the UI thread, so the text appears after the caller returns. The lambda holds
// its own copy of the text.
void PortEventsStatus::Show(const std::string& textUtf8) {
    QMetaObject::invokeMethod(
        this,
        [textUtf8] {
            if (FrameAccess* frame = GetFrameAccess()) {
                frame->SetStatusText(Utf8ToCp932(textUtf8));
            }
        },
        Qt::QueuedConnection);
}

} // namespace ruvo
