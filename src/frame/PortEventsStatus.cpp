#include "frame/PortEventsStatus.h"

#include "base/Cp932.h"
#include "frame/PortSelection.h"
#include "ui/FrameAccess.h"

#include <QMetaObject>

namespace ruvo {

PortEventsStatus::PortEventsStatus(PortSelection& selection, QObject* parent)
    : QObject(parent), m_selection(selection) {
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

void PortEventsStatus::PortLost(WORD portNo, const std::string&, const std::string& reason) {
    Show(LostText(portNo, reason));
}

void PortEventsStatus::PortBack(WORD portNo, const std::string& device) {
    Show(BackText(portNo, device));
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
