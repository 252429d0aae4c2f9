#pragma once
// The text log's records made from a capture's records, for every output that
// writes the log (the log files, a terminal): LogLayout words them.
//
// Blocks of the same port and direction make one record for as long as the
// line stays busy (LogGapRule.h); another port or direction, any other record
// and a record grown to kMaxRecordBytes end it (a long stream goes on in a
// new record). A record's time is that of the read of its first block. The
// gap of each port follows the line settings its Start, Open and Settings
// events carry.
//
// A record still open is given out once the line is seen quiet beyond the
// gap plus kIdleSlackNs (a reader that gathers a slow line's bytes reads them
// some tens of milliseconds apart), or at End.
//
// The text goes to the caller's Emit with the time of its first record; an
// Emit that fails (returns false) makes the call fail. Not thread safe.

#include "capture/CaptureRecord.h"
#include "capture/LogGapRule.h"
#include "capture/LogLayout.h"
#include "port/ComPort.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace ruvo {

class LogChunker {
public:
    static constexpr std::size_t kMaxRecordBytes = 1024;
    static constexpr std::int64_t kIdleSlackNs = 250000000;
    // text may be taken (moved from); it is cleared after the call.
    using Emit = std::function<bool(std::int64_t timeNs, std::string& text)>;

    // userGapNs: the gap the user set (0: 3.5 characters, at least 1 ms).
    explicit LogChunker(std::int64_t userGapNs);

    bool Write(const CaptureRecord& record, const Emit& emit);
    // Every record still to come is later than nowNs.
    bool Idle(std::int64_t nowNs, const Emit& emit);
    // Gives out the record still open.
    bool End(const Emit& emit);
    bool Holds() const { return m_chunk.open; }

private:
    struct Chunk {
        bool open = false;
        WORD portNo = 0;
        CaptureDirection direction = CaptureDirection::Rx;
        std::int64_t startNs = 0;
        std::int64_t lastNs = 0;
        std::string bytes;
    };

    bool AddData(const CaptureRecord& record, const Emit& emit);
    bool Give(std::int64_t timeNs, const Emit& emit);
    LogGapRule& Rule(WORD portNo);

    std::array<LogGapRule, COM_PORT_MAX + 1> m_rules; // by port number; 0 for any other
    LogLayout m_layout;
    Chunk m_chunk;
    std::string m_text;
};

} // namespace ruvo
