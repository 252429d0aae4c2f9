#include "frame/PortEventsStatus.h"

#include "base/Cp932.h"
#include "frame/PortSelection.h"
#include "frame/PortStatusText.h"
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

void PortEventsStatus::PortLost(WORD portNo, const std::string& device, const std::string&) {
    // The reason is the system's; the operator is told what it means.
    Show(PortStatusText::Lost(portNo, device));
}

void PortEventsStatus::PortBack(WORD portNo, const std::string& device) {
    Show(PortStatusText::Back(portNo, device));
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
