#pragma once
// The sender of the send view: one worker thread that writes queued jobs to
// their ports, so that a long write (a large text at a low baud rate, or a line
// that flow control holds) never keeps the UI thread waiting.
//
// A job is the port number taken when the send was given, the bytes and an
// optional completion. Jobs go out strictly in the order they were queued, one
// after the other, so the bytes of two sends never mix. A job's bytes go out as
// consecutive blocks of at most kMaxBlock bytes (the port's 16-bit block size);
// a block that does not go out whole ends the job as failed. An empty job is one
// empty block, so a closed port still shows its write error box. A one-byte job
// (SendByte) is written as a single byte, which shows no box on a closed port.
//
// Send waits a short bound for its job: a job that ends within it is answered
// at once (Sent or Failed) and its completion is never called; otherwise Send
// answers Pending and the completion is called on the worker when the job ends.
// The wait is a plain condition-variable wait, so a worker showing a message box
// on the UI thread only delays the answer to Pending; the box appears once the
// caller is back in its event loop.
//
// Stop (also done by the destructor) drops the jobs not yet begun and ends the
// job in hand after its current block; nothing is reported for either. A block
// the line still holds after a short grace (kStopGrace) is failed by closing its
// port, the only way to wake a write that has no time-out. Then the worker is
// joined. Only a worker still inside its write after that can be waiting for
// the UI thread (the port's write error box); that one is waited for through
// app/ThreadWaiter.h, which keeps the UI thread's event loop serving, so the box
// can still be answered. Otherwise no event is served during Stop.
//
// Send is called by one thread at a time (the UI thread). Nothing here throws;
// when no thread can be created, Send writes on the calling thread instead.

#include "base/ThreadCompletion.h"
#include "base/WinTypes.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace ruvo {

class SendQueue {
public:
    // The most bytes one port write carries.
    static constexpr std::size_t kMaxBlock = 65535;
    // How long Stop lets the block in hand finish before closing its port.
    static constexpr std::chrono::milliseconds kStopGrace{500};

    // Called on the worker with true when every byte of the job went out.
    using Completion = std::function<void(bool ok)>;
    enum class Outcome { Sent, Failed, Pending };

    SendQueue();
    ~SendQueue();
    SendQueue(const SendQueue&) = delete;
    SendQueue& operator=(const SendQueue&) = delete;

    // Queues data for port portNo and waits at most bound for it (see above).
    // After Stop nothing is queued and the answer is Failed.
    Outcome Send(WORD portNo, std::string data, std::chrono::milliseconds bound,
                 Completion late = {});
    // Queues one byte, written with WriteByte, and does not wait for it.
    void SendByte(WORD portNo, BYTE byte);

    void Stop();

private:
    struct Job {
        std::uint64_t id = 0;
        WORD portNo = 0;
        std::string data;
        bool singleByte = false;
        Completion late;
    };

    Outcome Queue(Job job, std::chrono::milliseconds bound);
    void Run();
    bool Write(const Job& job) const;

    std::mutex m_mutex;
    std::condition_variable m_wake;    // worker: a job was queued, or stop
    std::condition_variable m_changed; // callers: the awaited job ended, a write ended
    std::deque<Job> m_jobs;
    std::uint64_t m_nextId = 1;
    std::uint64_t m_awaited = 0; // the job a caller waits for (0: none)
    std::optional<bool> m_awaitedResult;
    bool m_writing = false; // a job's write is under way on m_writingPort
    WORD m_writingPort = 0;
    bool m_threaded = false; // the worker runs
    std::atomic<bool> m_stop{false};
    ThreadCompletion m_end;
    std::thread m_thread;
};

} // namespace ruvo
