#include "frame/PortEventsStatus.h"

#include "base/Cp932.h"
#include "frame/PortSelection.h"
#include "ui/FrameAccess.h"

#include <QMetaObject>

#include <utility>

namespace ruvo {

PortEventsStatus::PortEventsStatus(PortSelection& selection, QObject* parent)
    : QObject(parent), m_selection(selection) {
    m_connecting.setSingleShot(true);
    connect(&m_connecting, &QTimer::timeout, this, [this] {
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

std::string PortEventsStatus::LostText(WORD portNo, const std::string& reason) {
    return "COM" + std::to_string(portNo) + ": " + reason + " - waiting for the device to return";
}

std::string PortEventsStatus::BackText(WORD portNo, const std::string& device) {
    return "COM" + std::to_string(portNo) + ": " + device + " is back";
}

std::string PortEventsStatus::ConnectingText(WORD portNo, const std::string& device) {
    return "COM" + std::to_string(portNo) + ": " + device +
           reinterpret_cast<const char*>(u8" に接続中です ...");
}

void PortEventsStatus::PortLost(WORD portNo, const std::string&, const std::string& reason) {
    Show(LostText(portNo, reason));
}

void PortEventsStatus::PortBack(WORD portNo, const std::string& device) {
    Show(BackText(portNo, device));
}

void PortEventsStatus::PortConnecting(WORD portNo, const std::string& device) {
    // On the UI thread, which opens the ports, this runs at once.
    QMetaObject::invokeMethod(
        this,
        [this, text = ConnectingText(portNo, device)] {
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
