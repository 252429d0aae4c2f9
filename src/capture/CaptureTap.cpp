#include "capture/CaptureTap.h"

#include "capture/LogGapRule.h"
#include "port/ComPort.h"

#include <utility>

namespace ruvo {

namespace {

// The summary without its leading blank.
std::string Settings(const CComPort& port) {
    std::string text = port.GetParamText();
    const std::size_t first = text.find_first_not_of(' ');
    return first == std::string::npos ? std::string() : text.substr(first);
}

} // namespace

std::uint8_t CaptureTap::LinesOf(const CComPort& port) {
    std::uint8_t lines = 0;
    lines |= port.GetCts() ? CAPTURE_CTS : 0;
    lines |= port.GetDsr() ? CAPTURE_DSR : 0;
    lines |= port.GetRing() ? CAPTURE_RI : 0;
    lines |= port.GetRlsd() ? CAPTURE_DCD : 0;
    lines |= port.GetRts() ? CAPTURE_RTS : 0;
    lines |= port.GetDtr() ? CAPTURE_DTR : 0;
    return lines;
}

WORD CaptureTap::Recorded(const CComPort& port, bool* isMain) const {
    const WORD main = g_wMainComNo.load(std::memory_order_relaxed);
    *isMain = &port == &GetComPort(main);
    if (*isMain) {
        return main;
    }
    if (IsLineMonitor()) {
        const WORD sub = g_wSubComNo.load(std::memory_order_relaxed);
        if (&port == &GetComPort(sub)) {
            return sub;
        }
    }
    return 0;
}

void CaptureTap::PushData(WORD portNo, CaptureDirection direction, const void* p, std::size_t n) {
    CaptureRecord record;
    record.kind = CaptureKind::Data;
    record.portNo = portNo;
    record.direction = direction;
    record.lines = LinesOf(GetComPort(GetMainComNo()));
    record.bytes.assign(static_cast<const char*>(p), n);
    m_queue->Push(std::move(record));
}

void CaptureTap::Received(CComPort& port, const void* p, std::size_t n) {
    bool isMain = false;
    if (const WORD portNo = Recorded(port, &isMain)) {
        PushData(portNo, isMain ? CaptureDirection::Rx : CaptureDirection::Tx, p, n);
    }
}

void CaptureTap::Sent(CComPort& port, const void* p, std::size_t n) {
    bool isMain = false;
    const WORD portNo = Recorded(port, &isMain);
    if (isMain && !IsLineMonitor()) {
        PushData(portNo, CaptureDirection::Tx, p, n);
    }
}

void CaptureTap::NoteLines(CComPort& port) {
    bool isMain = false;
    const WORD portNo = Recorded(port, &isMain);
    if (!isMain) {
        return;
    }
    std::lock_guard lock(m_linesMutex);
    const std::uint8_t lines = LinesOf(port);
    if (lines == m_lastLines) {
        return;
    }
    m_lastLines = lines;
    CaptureRecord record;
    record.kind = CaptureKind::Lines;
    record.portNo = portNo;
    record.lines = lines;
    m_queue->Push(std::move(record));
}

void CaptureTap::LinesSet(CComPort& port) {
    NoteLines(port);
}

void CaptureTap::LinesRead(CComPort& port) {
    NoteLines(port);
}

void CaptureTap::PushEvent(CComPort& port, CapturePortEvent event, std::string text) {
    bool isMain = false;
    const WORD portNo = Recorded(port, &isMain);
    if (portNo == 0) {
        return;
    }
    CaptureRecord record;
    record.kind = CaptureKind::Event;
    record.event = event;
    record.portNo = portNo;
    record.lines = LinesOf(GetComPort(GetMainComNo()));
    if (event == CapturePortEvent::Start || event == CapturePortEvent::Open ||
        event == CapturePortEvent::Settings) {
        record.charTimeNs = LogGapRule::CharTimeNs(port.GetDcb());
    }
    record.bytes = std::move(text);
    m_queue->Push(std::move(record));
}

void CaptureTap::PushStart() {
    auto start = [this](CComPort& port) {
        const std::string device = port.DevicePath();
        std::string text = port.IsOpen() ? device + " " + Settings(port) : "closed";
        PushEvent(port, CapturePortEvent::Start, std::move(text));
    };
    CComPort& main = GetComPort(GetMainComNo());
    {
        std::lock_guard lock(m_linesMutex);
        m_lastLines = LinesOf(main);
    }
    start(main);
    if (IsLineMonitor() && GetSubComNo() != 0) {
        start(GetComPort(GetSubComNo()));
    }
}

void CaptureTap::Opened(CComPort& port) {
    PushEvent(port, CapturePortEvent::Open, port.DevicePath() + " " + Settings(port));
}

void CaptureTap::SettingsChanged(CComPort& port) {
    PushEvent(port, CapturePortEvent::Settings, Settings(port));
}

void CaptureTap::Closed(CComPort& port) {
    PushEvent(port, CapturePortEvent::Close, port.DevicePath());
}

void CaptureTap::DeviceLost(CComPort& port, const std::string& reason) {
    PushEvent(port, CapturePortEvent::DeviceLost, port.DevicePath() + ": " + reason);
}

void CaptureTap::DeviceBack(CComPort& port) {
    PushEvent(port, CapturePortEvent::DeviceBack, port.DevicePath());
}

} // namespace ruvo
