#pragma once
// The capture's one writer thread: takes batches from the queue and hands
// each record to every output (pcap, log), lets them write what waited for a
// quiet line, and flushes them about once a second while something was
// written or is held, so a crash or a power cut loses at most about the last
// second. An idle capture sleeps until a record comes. The thread runs at a
// lower priority than the ports' threads ("ruvo-capture", nice kNice).
//
// Once the queue is closed it writes what is left, completes its files and
// ends. At the first failure it abandons every output (each file cut back to
// its last whole record), reports the failure once through `failed` (on this
// thread) and ends; the records still coming are then the owner's to stop.

#include "capture/CaptureFailure.h"
#include "capture/CaptureOutput.h"
#include "capture/CaptureQueue.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace ruvo {

class CaptureWriter {
public:
    static constexpr std::chrono::milliseconds kFlushInterval{1000};
    // The writer thread's nice value: below the ports' threads.
    static constexpr int kNice = 10;
    using FailedFn = std::function<void(const CaptureFailure&)>;

    // The outputs are open already.
    CaptureWriter(CaptureQueue& queue, std::vector<std::unique_ptr<CaptureOutput>> outputs,
                  FailedFn failed);
    ~CaptureWriter(); // joins; close the queue first
    CaptureWriter(const CaptureWriter&) = delete;
    CaptureWriter& operator=(const CaptureWriter&) = delete;

    void Start();
    // Waits for the thread to end; close the queue first.
    void Join();

    // Bytes in all files so far (updated after each batch).
    std::uint64_t BytesWritten() const { return m_bytesWritten.load(std::memory_order_relaxed); }
    std::vector<std::string> CurrentPaths() const;
    // The failure that ended the thread (none after a clean end). After Join.
    const CaptureFailure& Failure() const { return m_failure; }

private:
    void Run();
    bool WriteBatch(const std::vector<CaptureRecord>& batch, std::int64_t nowNs);
    bool FlushAll();
    bool CloseAll();
    bool Holds() const;
    void NoteProgress();
    void Fail();

    CaptureQueue& m_queue;
    std::vector<std::unique_ptr<CaptureOutput>> m_outputs;
    FailedFn m_failed;
    std::thread m_thread;
    std::atomic<std::uint64_t> m_bytesWritten{0};
    mutable std::mutex m_pathsMutex;
    std::vector<std::string> m_paths;
    CaptureFailure m_failure;
};

} // namespace ruvo
