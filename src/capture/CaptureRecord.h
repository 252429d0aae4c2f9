#pragma once
// One thing a capture keeps: a block of bytes that went over a line, a change
// of the modem lines, an event of a port, or a span the capture could not keep.
//
// Times are the system's real-time clock (CLOCK_REALTIME) in nanoseconds since
// the epoch; the files keep microseconds. Directions are those of the main
// port: RX what was read from it, TX what was written to it. In line monitor
// mode the bytes read from the main port are RX and the bytes read from the
// sub port (which go on to the main port's device) are TX.
//
// Every record carries the modem lines of the main port as last known: CTS,
// DSR, RI and DCD as last read, RTS and DTR as last set.

#include "base/WinTypes.h"

#include <cstdint>
#include <string>

namespace ruvo {

enum class CaptureKind : std::uint8_t {
    Data,  // bytes, direction
    Lines, // the modem lines changed; lines holds them
    Event, // a port event; event, text
    Lost,  // the queue was full: lostBytes data bytes in lostRecords records were not kept
    Stop,  // the capture ended
};

enum class CaptureDirection : std::uint8_t { Rx, Tx };

enum class CapturePortEvent : std::uint8_t {
    Start,      // the port as the capture found it at its start (open or not)
    Open,       // text: device and line settings
    Settings,   // text: the new line settings
    Close,      // text: device
    DeviceLost, // text: device and the system's reason
    DeviceBack, // text: device
};

// Bits of CaptureRecord::lines.
inline constexpr std::uint8_t CAPTURE_CTS = 0x01;
inline constexpr std::uint8_t CAPTURE_DSR = 0x02;
inline constexpr std::uint8_t CAPTURE_RI = 0x04;
inline constexpr std::uint8_t CAPTURE_DCD = 0x08;
inline constexpr std::uint8_t CAPTURE_RTS = 0x10;
inline constexpr std::uint8_t CAPTURE_DTR = 0x20;

struct CaptureRecord {
    std::int64_t timeNs = 0;
    WORD portNo = 0;
    CaptureKind kind = CaptureKind::Data;
    CaptureDirection direction = CaptureDirection::Rx;
    CapturePortEvent event = CapturePortEvent::Start;
    std::uint8_t lines = 0;
    // Start, Open and Settings: the time one character takes on the line at
    // the port's settings (0: not known).
    std::int64_t charTimeNs = 0;
    std::uint64_t lostBytes = 0;
    std::uint64_t lostRecords = 0;
    // Data: the bytes. Event: the text (CP932, as the port layer words it).
    std::string bytes;
};

// The real-time clock now, in nanoseconds since the epoch.
std::int64_t CaptureNowNs();

// "OPEN", "DEVICE-LOST", ...: the word a log line and a pcap event name it by.
const char* CaptureEventName(CapturePortEvent event);

// "CTS=1 DSR=0 RI=0 DCD=1 RTS=1 DTR=0".
std::string CaptureLinesText(std::uint8_t lines);

// "12345 bytes in 6 records not captured", the words of a Lost record.
std::string CaptureLostText(const CaptureRecord& record);

} // namespace ruvo
