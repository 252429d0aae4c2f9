#include "capture/CaptureLog.h"

#include <algorithm>
#include <utility>

namespace ruvo {

CaptureLog::CaptureLog(CaptureFileNames names, std::uint64_t rotateBytes, std::int64_t userGapNs)
    : m_names(std::move(names)), m_rotateBytes(rotateBytes) {
    m_rules.fill(LogGapRule(userGapNs));
}

LogGapRule& CaptureLog::Rule(WORD portNo) {
    return m_rules[portNo < m_rules.size() ? portNo : 0];
}

bool CaptureLog::Open(std::int64_t timeNs, CaptureFailure& failure) {
    return m_file.Create(m_names, timeNs, "log", failure) && m_file.Flush(failure);
}

bool CaptureLog::WriteText(std::int64_t timeNs, CaptureFailure& failure) {
    if (m_file.Size() > 0 && m_file.Size() + m_text.size() > m_rotateBytes) {
        const std::uint64_t done = m_file.Size();
        if (!m_file.Close(failure)) {
            return false;
        }
        m_doneBytes += done;
        if (!Open(timeNs, failure)) {
            return false;
        }
    }
    const bool ok = m_file.Write(m_text.data(), m_text.size(), failure);
    m_text.clear();
    return ok;
}

bool CaptureLog::EndChunk(CaptureFailure& failure) {
    if (!m_chunk.open) {
        return true;
    }
    m_chunk.open = false;
    m_layout.Data(m_chunk.startNs, m_chunk.portNo, m_chunk.direction, m_chunk.bytes, m_text);
    m_chunk.bytes.clear();
    return WriteText(m_chunk.startNs, failure);
}

bool CaptureLog::AddData(const CaptureRecord& record, CaptureFailure& failure) {
    const bool continues =
        m_chunk.open && m_chunk.portNo == record.portNo && m_chunk.direction == record.direction &&
        Rule(record.portNo).Continues(m_chunk.lastNs, record.timeNs, record.bytes.size());
    if (!continues && !EndChunk(failure)) {
        return false;
    }
    std::string_view rest = record.bytes;
    while (!rest.empty()) {
        if (m_chunk.open && m_chunk.bytes.size() >= kMaxRecordBytes && !EndChunk(failure)) {
            return false;
        }
        if (!m_chunk.open) {
            m_chunk.open = true;
            m_chunk.portNo = record.portNo;
            m_chunk.direction = record.direction;
            m_chunk.startNs = record.timeNs;
        }
        const std::size_t n = std::min(rest.size(), kMaxRecordBytes - m_chunk.bytes.size());
        m_chunk.bytes.append(rest.substr(0, n));
        m_chunk.lastNs = record.timeNs;
        rest.remove_prefix(n);
    }
    return true;
}

bool CaptureLog::Write(const CaptureRecord& record, CaptureFailure& failure) {
    if (record.kind == CaptureKind::Data) {
        return AddData(record, failure);
    }
    if (!EndChunk(failure)) {
        return false;
    }
    if (record.kind == CaptureKind::Event && record.charTimeNs > 0) {
        Rule(record.portNo).SetCharTime(record.charTimeNs);
    }
    m_layout.Other(record, m_text);
    return WriteText(record.timeNs, failure);
}

bool CaptureLog::Idle(std::int64_t nowNs, CaptureFailure& failure) {
    if (m_chunk.open && nowNs - m_chunk.lastNs > Rule(m_chunk.portNo).GapNs() + kIdleSlackNs) {
        return EndChunk(failure);
    }
    return true;
}

bool CaptureLog::Flush(CaptureFailure& failure) {
    return !m_file.IsOpen() || m_file.Flush(failure);
}

bool CaptureLog::Close(CaptureFailure& failure) {
    if (!m_file.IsOpen()) {
        return true;
    }
    if (!EndChunk(failure)) {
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
