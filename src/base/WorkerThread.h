#pragma once
// The record of a worker thread that a channel keeps (the communication,
// modem-status and file transfer threads).
//
// Start() runs a function on a new thread and records it, replacing what was
// recorded before. A replaced thread that has not ended yet is kept behind the
// scenes, so that Wait() also waits for it and no thread is ever left unjoined.
// Wait() waits without time limit for the threads recorded when it was called
// and then records none; on the UI thread it keeps the event loop serving
// (app/ThreadWaiter.h), so a worker that waits for the UI thread can still end.
//
// A record is used by one thread only (the UI thread), but Wait() tolerates
// being re-entered from the event loop it keeps serving. Destroying a record
// neither stops nor waits: a thread still running is detached.
//
// Start() fails (returns false, records nothing new) only if the system refuses
// to create a thread.

#include "base/ThreadCompletion.h"

#include <cstddef>
#include <functional>
#include <list>
#include <memory>
#include <thread>

namespace ruvo {

class CWorkerThread {
public:
    CWorkerThread() = default;
    ~CWorkerThread();
    CWorkerThread(const CWorkerThread&) = delete;
    CWorkerThread& operator=(const CWorkerThread&) = delete;

    bool Start(std::function<void()> body);
    // True while a thread is recorded (from Start until Wait has returned).
    bool IsRecorded() const { return m_recorded; }
    // True when a thread is recorded and has not ended yet.
    bool IsRunning() const;
    // How many of the threads started here have not ended yet, replaced ones
    // included.
    std::size_t RunningCount() const;
    void Wait();

private:
    struct Entry {
        std::thread thread;
        std::shared_ptr<ThreadCompletion> done;
    };
    void JoinEnded();

    std::list<std::unique_ptr<Entry>> m_entries; // newest last
    bool m_recorded = false;
};

} // namespace ruvo
