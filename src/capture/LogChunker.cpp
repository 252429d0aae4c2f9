/*
 * Joins data blocks into log records: a block extends the open chunk while port, direction and gap
 * rule agree, and otherwise the chunk is given out first, so the text leaves in the order of the
 * records. One chunk serves all ports, so ports that alternate end each other's records. The text
 * is built in m_text and leaves through Give, which empties it for the next record.
 */
#include "capture/LogChunker.h"

#include <algorithm>

namespace ruvo {

LogChunker::LogChunker(std::int64_t userGapNs) {
    m_rules.fill(LogGapRule(userGapNs));
}

LogGapRule& LogChunker::Rule(WORD portNo) {
    // Port numbers beyond the table share the rule in slot 0.
    return m_rules[portNo < m_rules.size() ? portNo : 0];
}

bool LogChunker::Give(std::int64_t timeNs, const Emit& emit) {
    const bool ok = emit(timeNs, m_text);
    m_text.clear();
    return ok;
}

bool LogChunker::End(const Emit& emit) {
    if (!m_chunk.open) {
        return true;
    }
    // Closed before the text is emitted, so a failed emit cannot give the same chunk out twice.
    m_chunk.open = false;
    m_layout.Data(m_chunk.startNs, m_chunk.portNo, m_chunk.direction, m_chunk.bytes, m_text);
    m_chunk.bytes.clear();
    return Give(m_chunk.startNs, emit);
}

bool LogChunker::AddData(const CaptureRecord& record, const Emit& emit) {
    const bool continues =
        m_chunk.open && m_chunk.portNo == record.portNo && m_chunk.direction == record.direction &&
        Rule(record.portNo).Continues(m_chunk.lastNs, record.timeNs, record.bytes.size());
    if (!continues && !End(emit)) {
        return false;
    }
    std::string_view rest = record.bytes;
    while (!rest.empty()) {
        // A full chunk ends only when more bytes follow: a new block of 2500 bytes gives out 1024
        // and 1024 and leaves 452 open.
        if (m_chunk.open && m_chunk.bytes.size() >= kMaxRecordBytes && !End(emit)) {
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

bool LogChunker::Write(const CaptureRecord& record, const Emit& emit) {
    if (record.kind == CaptureKind::Data) {
        return AddData(record, emit);
    }
    if (!End(emit)) {
        return false;
    }
    // An event without a character time keeps the port's rule; passing 0 on would bring back the
    // default.
    if (record.kind == CaptureKind::Event && record.charTimeNs > 0) {
        Rule(record.portNo).SetCharTime(record.charTimeNs);
    }
    m_layout.Other(record, m_text);
    return Give(record.timeNs, emit);
}

bool LogChunker::Idle(std::int64_t nowNs, const Emit& emit) {
    if (m_chunk.open && nowNs - m_chunk.lastNs > Rule(m_chunk.portNo).GapNs() + kIdleSlackNs) {
        return End(emit);
    }
    return true;
}

} // namespace ruvo
