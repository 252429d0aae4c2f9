/*
 * Hands port writes to one worker thread and gives a job's result either to the caller that waits
 * for it or to the job's completion. Queue puts jobs into m_jobs under m_mutex; Run takes them out
 * and lets go of the mutex while Write uses the port, so sends can be queued during a long write.
 * When a write ends, Run compares the job's id with m_awaited to choose who gets the result.
 */
#include "send/SendQueue.h"

#include "base/ThreadWaiter.h"
#include "port/ComPort.h"

#include <algorithm>
#include <system_error>
#include <utility>

namespace ruvo {

SendQueue::SendQueue() {
    try {
        // Started in the constructor's body, when the mutex, conditions and queue that Run uses at
        // once already exist.
        m_thread = std::thread([this] {
            Run();
            m_end.MarkDone();
        });
        m_threaded = true;
    } catch (const std::system_error&) {
        // No thread: Send writes on the calling thread.
    }
}

SendQueue::~SendQueue() {
    Stop();
}

SendQueue::Outcome SendQueue::Send(WORD portNo, std::string data, std::chrono::milliseconds bound,
                                   Completion late) {
    Job job;
    job.portNo = portNo;
    job.data = std::move(data);
    job.late = std::move(late);
    return Queue(std::move(job), bound);
}

void SendQueue::SendByte(WORD portNo, BYTE byte) {
    Job job;
    job.portNo = portNo;
    job.data.assign(1, static_cast<char>(byte));
    job.singleByte = true;
    Queue(std::move(job), std::chrono::milliseconds(0));
}

SendQueue::Outcome SendQueue::Queue(Job job, std::chrono::milliseconds bound) {
    // Without a worker the write is over before the answer is given, so bound and the completion
    // go unused.
    if (!m_threaded)
        return !m_stop && Write(job) ? Outcome::Sent : Outcome::Failed;
    std::unique_lock lock(m_mutex);
    if (m_stop)
        return Outcome::Failed;
    job.id = m_nextId++;
    const std::uint64_t id = job.id;
    m_jobs.push_back(std::move(job));
    m_wake.notify_one();
    if (bound <= std::chrono::milliseconds(0))
        return Outcome::Pending;
    // The lock has been held since the push, so the worker cannot finish the job before m_awaited
    // names it.
    m_awaited = id;
    m_awaitedResult.reset();
    const bool ended =
        m_changed.wait_for(lock, bound, [this] { return m_awaitedResult.has_value(); });
    // From here on the worker hands this job's result to its completion.
    m_awaited = 0;
    if (!ended)
        return Outcome::Pending;
    return *m_awaitedResult ? Outcome::Sent : Outcome::Failed;
}

void SendQueue::Run() {
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_wake.wait(lock, [this] { return m_stop || !m_jobs.empty(); });
        if (m_stop)
            return;
        Job job = std::move(m_jobs.front());
        m_jobs.pop_front();
        m_writing = true;
        m_writingPort = job.portNo;
        lock.unlock();
        const bool ok = Write(job);
        lock.lock();
        m_writing = false;
        // This wakes Stop, which waits for m_writing to clear; a caller waiting in Queue finds no
        // result yet and sleeps on.
        m_changed.notify_all();
        // A stopped queue reports nothing, not even for the job it was writing.
        if (m_stop)
            return;
        if (job.id == m_awaited) {
            m_awaitedResult = ok;
            m_changed.notify_all();
            continue;
        }
        // m_mutex is not recursive: a completion that queued a byte while it was held would
        // deadlock.
        if (job.late) {
            lock.unlock();
            job.late(ok);
            job.late = nullptr; // what it holds goes while the lock is free
            lock.lock();
        }
    }
}

bool SendQueue::Write(const Job& job) const {
    CComPort& port = GetComPort(job.portNo);
    if (job.singleByte)
        return port.WriteByte(reinterpret_cast<const BYTE*>(job.data.data())) != 0;
    std::size_t offset = 0;
    do {
        if (m_stop)
            return false;
        // A job of 70000 bytes goes out as 65535 and then 4465 bytes, with m_stop looked at before
        // each block.
        const std::size_t n = std::min(kMaxBlock, job.data.size() - offset);
        std::size_t done = 0;
        if (!port.WriteBlock(job.data.data() + offset, n, &done) || done != n)
            return false;
        offset += n;
    } while (offset < job.data.size());
    return true;
}

void SendQueue::Stop() {
    std::unique_lock lock(m_mutex);
    if (m_stop)
        return;
    m_stop = true;
    m_jobs.clear();
    m_wake.notify_all();
    if (!m_threaded)
        return;
    auto writeEnded = [this] { return !m_writing; };
    bool ended = m_changed.wait_for(lock, kStopGrace, writeEnded);
    if (!ended) {
        // The write has no time-out and only a close wakes it; the port would
        // be closed at the end of the program anyway.
        const WORD port = m_writingPort;
        lock.unlock();
        GetComPort(port).Close();
        lock.lock();
        ended = m_changed.wait_for(lock, kStopGrace, writeEnded);
    }
    // The worker needs the mutex to leave Run, so joining with it held would hang.
    lock.unlock();
    if (!ended)
        WaitForThreadEnd(m_end);
    m_thread.join();
}

} // namespace ruvo
