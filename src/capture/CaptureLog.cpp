#include "capture/CaptureLog.h"

#include <utility>

namespace ruvo {

CaptureLog::CaptureLog(CaptureFileNames names, std::uint64_t rotateBytes, std::int64_t userGapNs)
    : m_names(std::move(names)), m_rotateBytes(rotateBytes), m_chunker(userGapNs) {}

bool CaptureLog::Open(std::int64_t timeNs, CaptureFailure& failure) {
    return m_file.Create(m_names, timeNs, "log", failure) && m_file.Flush(failure);
}

bool CaptureLog::WriteText(std::int64_t timeNs, const std::string& text, CaptureFailure& failure) {
    if (m_file.Size() > 0 && m_file.Size() + text.size() > m_rotateBytes) {
        const std::uint64_t done = m_file.Size();
        if (!m_file.Close(failure)) {
            return false;
        }
        m_doneBytes += done;
        if (!Open(timeNs, failure)) {
            return false;
        }
    }
    return m_file.Write(text.data(), text.size(), failure);
}

LogChunker::Emit CaptureLog::To(CaptureFailure& failure) {
    return [this, &failure](std::int64_t timeNs, std::string& text) {
        return WriteText(timeNs, text, failure);
    };
}

bool CaptureLog::Write(const CaptureRecord& record, CaptureFailure& failure) {
    return m_chunker.Write(record, To(failure));
}

bool CaptureLog::Idle(std::int64_t nowNs, CaptureFailure& failure) {
    return m_chunker.Idle(nowNs, To(failure));
}

bool CaptureLog::Flush(CaptureFailure& failure) {
    return !m_file.IsOpen() || m_file.Flush(failure);
}

bool CaptureLog::Close(CaptureFailure& failure) {
    if (!m_file.IsOpen()) {
        return true;
    }
    if (!m_chunker.End(To(failure))) {
        m_file.Abandon();
        return false;
    }
    const std::uint64_t done = m_file.Size();
    if (!m_file.Close(failure)) {
        return false;
    }
    m_doneBytes += done;
    return true;
}

} // namespace ruvo
