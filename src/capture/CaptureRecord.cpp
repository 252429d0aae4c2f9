#include "capture/CaptureRecord.h"

#include <ctime>

namespace ruvo {

std::int64_t CaptureNowNs() {
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    return static_cast<std::int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
}

const char* CaptureEventName(CapturePortEvent event) {
    switch (event) {
    case CapturePortEvent::Start:
        return "START";
    case CapturePortEvent::Open:
        return "OPEN";
    case CapturePortEvent::Settings:
        return "SETTINGS";
    case CapturePortEvent::Close:
        return "CLOSE";
    case CapturePortEvent::DeviceLost:
        return "DEVICE-LOST";
    case CapturePortEvent::DeviceBack:
        return "DEVICE-BACK";
    }
    return "?";
}

std::string CaptureLinesText(std::uint8_t lines) {
    struct Line {
        std::uint8_t bit;
        const char* name;
    };
    static constexpr Line kLines[] = {{CAPTURE_CTS, "CTS="}, {CAPTURE_DSR, "DSR="},
                                      {CAPTURE_RI, "RI="},   {CAPTURE_DCD, "DCD="},
                                      {CAPTURE_RTS, "RTS="}, {CAPTURE_DTR, "DTR="}};
    std::string text;
    for (const Line& line : kLines) {
        if (!text.empty()) {
            text += ' ';
        }
        text += line.name;
        text += (lines & line.bit) != 0 ? '1' : '0';
    }
    return text;
}

std::string CaptureLostText(const CaptureRecord& record) {
    return std::to_string(record.lostBytes) + " bytes in " + std::to_string(record.lostRecords) +
           " records not captured";
}

} // namespace ruvo
