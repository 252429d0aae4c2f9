#pragma once
// The capture as a text log for people (LogLayout.h words its lines).
//
// Blocks of the same port and direction make one record for as long as the
// line stays busy (LogGapRule.h); another port or direction, any other record
// and a record grown to kMaxRecordBytes end it (a long stream goes on in a
// new record). A record's time is that of the read of its first block. The
// gap of each port follows the line settings its Start, Open and Settings
// events carry.
//
// A record still open is written once the writer sees the line quiet beyond
// the gap plus kIdleSlackNs (a reader that gathers a slow line's bytes reads
// them some tens of milliseconds apart), or at Close.
//
// Files rotate before one would grow beyond the rotation size (a file always
// holds at least one record). Failures: see CaptureOutput.h and CaptureFile.h.

#include "capture/CaptureFile.h"
#include "capture/CaptureFileNames.h"
#include "capture/CaptureOutput.h"
#include "capture/LogGapRule.h"
#include "capture/LogLayout.h"
#include "port/ComPort.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace ruvo {

class CaptureLog final : public CaptureOutput {
public:
    static constexpr std::size_t kMaxRecordBytes = 1024;
    static constexpr std::int64_t kIdleSlackNs = 250000000;

    // userGapNs: the gap the user set (0: 3.5 characters, at least 1 ms).
    CaptureLog(CaptureFileNames names, std::uint64_t rotateBytes, std::int64_t userGapNs);
    ~CaptureLog() override = default;

    bool Open(std::int64_t timeNs, CaptureFailure& failure) override;
    bool Write(const CaptureRecord& record, CaptureFailure& failure) override;
    bool Idle(std::int64_t nowNs, CaptureFailure& failure) override;
    bool Flush(CaptureFailure& failure) override;
    bool Holds() const override { return m_chunk.open; }
    bool Close(CaptureFailure& failure) override;
    void Abandon() override { m_file.Abandon(); }
    std::uint64_t BytesWritten() const override { return m_doneBytes + m_file.Size(); }
    std::string CurrentPath() const override { return m_file.Path(); }

private:
    struct Chunk {
        bool open = false;
        WORD portNo = 0;
        CaptureDirection direction = CaptureDirection::Rx;
        std::int64_t startNs = 0;
        std::int64_t lastNs = 0;
        std::string bytes;
    };

    bool AddData(const CaptureRecord& record, CaptureFailure& failure);
    bool EndChunk(CaptureFailure& failure);
    bool WriteText(std::int64_t timeNs, CaptureFailure& failure); // m_text, rotating first
    LogGapRule& Rule(WORD portNo);

    CaptureFileNames m_names;
    const std::uint64_t m_rotateBytes;
    std::array<LogGapRule, COM_PORT_MAX + 1> m_rules; // by port number; 0 for any other
    LogLayout m_layout;
    CaptureFile m_file;
    std::uint64_t m_doneBytes = 0;
    Chunk m_chunk;
    std::string m_text;
};

} // namespace ruvo
