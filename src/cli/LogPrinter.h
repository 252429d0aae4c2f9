#pragma once
// The capture's text log on standard output: the records of LogChunker.h in
// the log's layout, written at the end of every batch the capture's writer
// takes, so the traffic shows about as soon as the line has gone quiet.
//
// Standard output never stops the capture: a write that fails (a reader that
// went away, a full disk) ends the printing alone, and Error() tells why; the
// capture's files and the forwarding go on.

#include "capture/CaptureOutput.h"
#include "capture/LogChunker.h"
#include "cli/TerminalOutput.h"

#include <atomic>
#include <cstdint>
#include <string>

namespace ruvo {

class LogPrinter final : public CaptureOutput {
public:
    // userGapNs: the gap the user set (0: 3.5 characters, at least 1 ms).
    LogPrinter(int fd, std::int64_t userGapNs);

    bool Open(std::int64_t, CaptureFailure&) override { return true; }
    bool Write(const CaptureRecord& record, CaptureFailure& failure) override;
    bool Idle(std::int64_t nowNs, CaptureFailure& failure) override;
    bool Flush(CaptureFailure&) override { return true; }
    bool Holds() const override { return m_chunker.Holds(); }
    bool Close(CaptureFailure& failure) override;
    void Abandon() override {}
    std::uint64_t BytesWritten() const override { return 0; }
    // No file: nothing a failed start would remove.
    std::string CurrentPath() const override { return {}; }

    int Error() const { return m_error.load(); }

private:
    LogChunker::Emit Gather();
    void Print();

    LogChunker m_chunker;
    TerminalOutput m_output;
    std::string m_pending;
    std::atomic<int> m_error{0};
};

} // namespace ruvo
