#pragma once
// How a thread waits for a worker to end.
//
// Without an installed waiter, WaitForThreadEnd simply blocks (core programs and
// core tests). The GUI installs a waiter that keeps the UI thread's event loop
// serving while it waits: a worker may be sitting in a message box, or in any
// other call carried to the UI thread, and can only end once the UI thread has
// answered it. Install the waiter before any worker starts; it is read without
// a lock. Waiting never fails and has no time limit.

#include "base/ThreadCompletion.h"

#include <atomic>

namespace ruvo {

class ThreadWaiter {
public:
    virtual ~ThreadWaiter() = default;
    // Returns once completion.IsDone() is true.
    virtual void WaitUntilDone(ThreadCompletion& completion) = 0;
};

namespace detail {
inline std::atomic<ThreadWaiter*> g_threadWaiter{nullptr};
}

// Installs the waiter used from now on (nullptr: plain blocking). Not owned.
inline void SetThreadWaiter(ThreadWaiter* waiter) {
    detail::g_threadWaiter.store(waiter);
}
inline ThreadWaiter* GetThreadWaiter() {
    return detail::g_threadWaiter.load();
}

// Waits through the installed waiter, or blocks when there is none.
inline void WaitForThreadEnd(ThreadCompletion& completion) {
    if (ThreadWaiter* waiter = GetThreadWaiter()) {
        waiter->WaitUntilDone(completion);
    } else {
        completion.Wait();
    }
}

} // namespace ruvo
