#pragma once
// The capture as a text log for people, in files: the records of LogChunker.h
// worded by LogLayout.h.
//
// Files rotate before one would grow beyond the rotation size (a file always
// holds at least one record). Failures: see CaptureOutput.h and CaptureFile.h.

#include "capture/CaptureFile.h"
#include "capture/CaptureFileNames.h"
#include "capture/CaptureOutput.h"
#include "capture/LogChunker.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace ruvo {

class CaptureLog final : public CaptureOutput {
public:
    static constexpr std::size_t kMaxRecordBytes = LogChunker::kMaxRecordBytes;
    static constexpr std::int64_t kIdleSlackNs = LogChunker::kIdleSlackNs;

    // userGapNs: the gap the user set (0: 3.5 characters, at least 1 ms).
    CaptureLog(CaptureFileNames names, std::uint64_t rotateBytes, std::int64_t userGapNs);
    ~CaptureLog() override = default;

    bool Open(std::int64_t timeNs, CaptureFailure& failure) override;
    bool Write(const CaptureRecord& record, CaptureFailure& failure) override;
    bool Idle(std::int64_t nowNs, CaptureFailure& failure) override;
    bool Flush(CaptureFailure& failure) override;
    bool Holds() const override { return m_chunker.Holds(); }
    bool Close(CaptureFailure& failure) override;
    void Abandon() override { m_file.Abandon(); }
    std::uint64_t BytesWritten() const override { return m_doneBytes + m_file.Size(); }
    std::string CurrentPath() const override { return m_file.Path(); }

private:
    // Writes text into the file, rotating first.
    bool WriteText(std::int64_t timeNs, const std::string& text, CaptureFailure& failure);
    LogChunker::Emit To(CaptureFailure& failure);

    CaptureFileNames m_names;
    const std::uint64_t m_rotateBytes;
    LogChunker m_chunker;
    CaptureFile m_file;
    std::uint64_t m_doneBytes = 0;
};

} // namespace ruvo
