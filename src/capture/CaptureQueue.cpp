#include "capture/CaptureQueue.h"

#include <algorithm>
#include <utility>

namespace ruvo {

namespace {

std::size_t Cost(const CaptureRecord& record) {
    return record.bytes.size() + CaptureQueue::kRecordOverhead;
}

std::uint64_t DataBytes(const CaptureRecord& record) {
    return record.kind == CaptureKind::Data ? record.bytes.size() : 0;
}

} // namespace

CaptureQueue::CaptureQueue(CaptureQueueLimits limits) : m_limits(limits) {}

std::int64_t CaptureQueue::StampLocked() {
    m_lastTimeNs = std::max(m_lastTimeNs, CaptureNowNs());
    return m_lastTimeNs;
}

void CaptureQueue::AppendLostLocked() {
    if (m_spanRecords == 0) {
        return;
    }
    CaptureRecord lost;
    lost.kind = CaptureKind::Lost;
    lost.timeNs = m_spanTimeNs;
    lost.portNo = m_spanPortNo;
    lost.lines = m_spanLines;
    lost.lostBytes = m_spanBytes;
    lost.lostRecords = m_spanRecords;
    m_pendingBytes += Cost(lost);
    m_pending.push_back(std::move(lost));
    m_spanBytes = 0;
    m_spanRecords = 0;
}

bool CaptureQueue::Push(CaptureRecord&& record) {
    bool wake = false;
    bool accepted = false;
    {
        std::lock_guard lock(m_mutex);
        if (m_closed) {
            return false;
        }
        record.timeNs = StampLocked();
        const std::uint64_t data = DataBytes(record);
        m_counts.pushedBytes += data;
        const std::size_t cost = Cost(record);
        // Once full, the queue drops everything until the writer has taken
        // what it holds, so a span is lost whole, not in pieces between
        // small records that happen to fit.
        if (m_spanRecords != 0 || m_pendingBytes + cost > m_limits.bytes ||
            m_pending.size() + 1 > m_limits.records) {
            const bool opens = m_spanRecords == 0;
            if (opens) {
                m_spanTimeNs = record.timeNs;
                m_spanPortNo = record.portNo;
                m_spanLines = record.lines;
            }
            m_spanBytes += data;
            ++m_spanRecords;
            m_counts.lostBytes += data;
            ++m_counts.lostRecords;
            wake = opens && !m_held;
        } else {
            const bool wasEmpty = m_pending.empty();
            if (wasEmpty) {
                m_firstPending = std::chrono::steady_clock::now();
            }
            const bool wasBelow = Below();
            m_pendingBytes += cost;
            m_pending.push_back(std::move(record));
            accepted = true;
            wake = (wasEmpty || (wasBelow && !Below())) && !m_held;
        }
    }
    if (wake) {
        m_ready.notify_one();
    }
    return accepted;
}

bool CaptureQueue::Below() const {
    return m_pendingBytes < m_limits.bytes / 4 && m_pending.size() < m_limits.records / 4;
}

bool CaptureQueue::Ready(std::chrono::steady_clock::time_point now) const {
    if (m_closed) {
        return true;
    }
    if (m_held || (m_pending.empty() && m_spanRecords == 0)) {
        return false;
    }
    return !Below() || m_spanRecords != 0 || now >= m_firstPending + m_limits.batchDelay;
}

void CaptureQueue::TakeLocked(std::vector<CaptureRecord>& out) {
    AppendLostLocked();
    out.swap(m_pending);
    for (const CaptureRecord& record : out) {
        m_counts.takenBytes += DataBytes(record);
    }
    m_pendingBytes = 0;
}

bool CaptureQueue::Take(std::vector<CaptureRecord>& out,
                        std::chrono::steady_clock::time_point until, std::int64_t* takenAtNs) {
    out.clear();
    std::unique_lock lock(m_mutex);
    for (;;) {
        const auto now = std::chrono::steady_clock::now();
        if (Ready(now)) {
            break;
        }
        if (now >= until) {
            if (takenAtNs != nullptr) {
                *takenAtNs = StampLocked();
            }
            return true;
        }
        auto wake = until;
        if (!m_held && !m_pending.empty()) {
            wake = std::min(wake, m_firstPending + m_limits.batchDelay);
        }
        if (wake == std::chrono::steady_clock::time_point::max()) {
            m_ready.wait(lock);
        } else {
            m_ready.wait_until(lock, wake);
        }
    }
    TakeLocked(out);
    if (takenAtNs != nullptr) {
        *takenAtNs = StampLocked();
    }
    return !(m_closed && out.empty());
}

void CaptureQueue::Close() {
    {
        std::lock_guard lock(m_mutex);
        m_closed = true;
    }
    m_ready.notify_all();
}

bool CaptureQueue::IsClosed() const {
    std::lock_guard lock(m_mutex);
    return m_closed;
}

CaptureCounts CaptureQueue::Counts() const {
    std::lock_guard lock(m_mutex);
    return m_counts;
}

void CaptureQueue::SetHeld(bool held) {
    {
        std::lock_guard lock(m_mutex);
        m_held = held;
    }
    m_ready.notify_all();
}

} // namespace ruvo
