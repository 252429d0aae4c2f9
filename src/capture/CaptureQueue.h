#pragma once
// The bounded queue between the threads that hand records to a capture and
// its one writer thread.
//
// Producers (communication, forwarding and sender threads, the modem status
// thread, the UI thread) never wait: Push holds a mutex only to append. When
// a record does not fit (the queue's bytes or records are used up) it is
// dropped and counted, and so is every record after it until the writer takes
// what the queue holds; the span reaches the writer as one Lost record in its
// place, at the end of that take. Nothing is dropped silently: at every
// moment the data bytes taken plus the bytes pending plus the data bytes lost
// equal the data bytes pushed.
//
// Push stamps each record with the real-time clock under the mutex, never
// earlier than the record before it, so the records leave in time order
// whichever thread pushed them (a clock set back holds the time still).
//
// The writer is woken once a batch is worth taking: a quarter of either
// bound pending, the first pending record older than the batch delay, or a
// span being lost. An idle queue wakes nobody. After Close, pushes are ignored (and not counted)
// and Take hands out everything left.

#include "capture/CaptureRecord.h"

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <vector>

namespace ruvo {

struct CaptureQueueLimits {
    std::size_t bytes = 16u << 20; // payload plus kRecordOverhead per record
    std::size_t records = 65536;
    std::chrono::milliseconds batchDelay{200};
};

struct CaptureCounts {
    std::uint64_t pushedBytes = 0; // data bytes offered by Push
    std::uint64_t takenBytes = 0;  // data bytes handed to the writer
    std::uint64_t lostBytes = 0;   // data bytes dropped because the queue was full
    std::uint64_t lostRecords = 0; // records of any kind dropped
};

class CaptureQueue {
public:
    // What a record costs against the byte bound besides its bytes.
    static constexpr std::size_t kRecordOverhead = sizeof(CaptureRecord);

    explicit CaptureQueue(CaptureQueueLimits limits = {});
    CaptureQueue(const CaptureQueue&) = delete;
    CaptureQueue& operator=(const CaptureQueue&) = delete;

    // Stamps and appends record; false when it was dropped (queue full) or
    // the queue is closed.
    bool Push(CaptureRecord&& record);

    // Waits until a batch is ready, the queue is closed or `until` has come,
    // then moves what is pending (a Lost record last when a span was dropped
    // since) into out, which is cleared first. Returns false once the queue is
    // closed and nothing is left. *takenAtNs (if given) receives the time of
    // the take: every record pushed later has a later time.
    bool Take(std::vector<CaptureRecord>& out, std::chrono::steady_clock::time_point until,
              std::int64_t* takenAtNs = nullptr);

    void Close();
    bool IsClosed() const;
    CaptureCounts Counts() const;

    // Test seam: while held, Take hands out nothing until the queue closes,
    // so the queue fills as behind a writer that cannot keep up.
    void SetHeld(bool held);

private:
    bool Ready(std::chrono::steady_clock::time_point now) const; // mutex held
    bool Below() const; // below a quarter of both bounds (mutex held)
    std::int64_t StampLocked();
    void AppendLostLocked();
    void TakeLocked(std::vector<CaptureRecord>& out);

    const CaptureQueueLimits m_limits;
    mutable std::mutex m_mutex;
    std::condition_variable m_ready;
    std::vector<CaptureRecord> m_pending;
    std::size_t m_pendingBytes = 0;
    std::chrono::steady_clock::time_point m_firstPending;
    std::int64_t m_lastTimeNs = 0;
    // The span dropped since the last record that fitted.
    std::uint64_t m_spanBytes = 0;
    std::uint64_t m_spanRecords = 0;
    std::int64_t m_spanTimeNs = 0;
    WORD m_spanPortNo = 0;
    std::uint8_t m_spanLines = 0;
    CaptureCounts m_counts;
    bool m_closed = false;
    bool m_held = false;
};

} // namespace ruvo
