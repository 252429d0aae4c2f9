/*
 * Drains the capture queue on one thread, passes the records to every output, then lets the
 * outputs act on the passing time, flushes them when the deadline is due and publishes sizes and
 * paths for other threads. A false from an output ends the loop through Fail; a false from Take
 * leads to CloseAll instead. While the thread runs, other threads may read the atomic byte count
 * and the paths under their mutex, but not m_failure.
 */
#include "capture/CaptureWriter.h"

#include <pthread.h>
#include <sys/resource.h>
#include <unistd.h>
#include <utility>

namespace ruvo {

using Clock = std::chrono::steady_clock;

CaptureWriter::CaptureWriter(CaptureQueue& queue,
                             std::vector<std::unique_ptr<CaptureOutput>> outputs, FailedFn failed)
    : m_queue(queue), m_outputs(std::move(outputs)), m_failed(std::move(failed)) {
    // The outputs are open already, so both getters give real values before the first batch.
    NoteProgress();
}

CaptureWriter::~CaptureWriter() {
    Join();
}

void CaptureWriter::Start() {
    m_thread = std::thread([this] { Run(); });
}

void CaptureWriter::Join() {
    // Makes a second call harmless, such as the destructor's after an explicit Join, and also
    // covers a thread never started.
    if (m_thread.joinable()) {
        m_thread.join();
    }
}

std::vector<std::string> CaptureWriter::CurrentPaths() const {
    std::lock_guard lock(m_pathsMutex);
    return m_paths;
}

void CaptureWriter::NoteProgress() {
    std::uint64_t bytes = 0;
    std::vector<std::string> paths;
    for (const auto& output : m_outputs) {
        bytes += output->BytesWritten();
        paths.push_back(output->CurrentPath());
    }
    m_bytesWritten.store(bytes, std::memory_order_relaxed);
    // Taken only after the outputs were asked, so a reader never waits for them.
    std::lock_guard lock(m_pathsMutex);
    if (paths != m_paths) {
        m_paths = std::move(paths);
    }
}

bool CaptureWriter::WriteBatch(const std::vector<CaptureRecord>& batch, std::int64_t nowNs) {
    for (const CaptureRecord& record : batch) {
        for (const auto& output : m_outputs) {
            if (!output->Write(record, m_failure)) {
                return false;
            }
        }
    }
    for (const auto& output : m_outputs) {
        if (!output->Idle(nowNs, m_failure)) {
            return false;
        }
    }
    return true;
}

bool CaptureWriter::FlushAll() {
    for (const auto& output : m_outputs) {
        if (!output->Flush(m_failure)) {
            return false;
        }
    }
    return true;
}

bool CaptureWriter::CloseAll() {
    for (const auto& output : m_outputs) {
        if (!output->Close(m_failure)) {
            return false;
        }
    }
    return true;
}

bool CaptureWriter::Holds() const {
    for (const auto& output : m_outputs) {
        if (output->Holds()) {
            return true;
        }
    }
    return false;
}

void CaptureWriter::Fail() {
    for (const auto& output : m_outputs) {
        output->Abandon();
    }
    NoteProgress();
    if (m_failed) {
        m_failed(m_failure);
    }
}

void CaptureWriter::Run() {
    // The capture gives way to the ports' threads on a busy machine: the
    // queue rides out the writer's delays, and what it cannot hold is
    // counted as lost rather than slowing reception.
    ::pthread_setname_np(::pthread_self(), "ruvo-capture");
    ::setpriority(PRIO_PROCESS, static_cast<id_t>(::gettid()), kNice);
    std::vector<CaptureRecord> batch;
    auto flushAt = Clock::time_point::max(); // nothing unflushed
    for (;;) {
        std::int64_t nowNs = 0;
        const bool more = m_queue.Take(batch, flushAt, &nowNs);
        if (!more) {
            break;
        }
        if (!WriteBatch(batch, nowNs)) {
            Fail();
            return;
        }
        const auto now = Clock::now();
        // Later batches don't move a deadline already set, or a steady stream would never be
        // flushed: batches at 0 s and 0.9 s share the flush due at 1 s.
        if (!batch.empty() && flushAt == Clock::time_point::max()) {
            flushAt = now + kFlushInterval;
        }
        if (now >= flushAt) {
            if (!FlushAll()) {
                Fail();
                return;
            }
            // A held record is written later, perhaps in a round with an empty batch, which sets
            // no deadline above; so the deadline stays set while something is held.
            flushAt = Holds() ? now + kFlushInterval : Clock::time_point::max();
        }
        NoteProgress();
    }
    // CloseAll stops at the first failure, and Fail then reaches the outputs it left open.
    if (!CloseAll()) {
        Fail();
        return;
    }
    NoteProgress();
}

} // namespace ruvo
