#pragma once
// The GUI's way of waiting for a worker thread: on the UI thread the wait runs a
// nested event loop until the worker has ended, so calls that the worker carries
// to the UI thread (message boxes, blocking queued calls) are still answered and
// the windows stay alive. Off the UI thread it simply blocks.
//
// The worker's end posts a quit to that loop; no polling is involved. Only
// when the application is already quitting (nested loops can no longer run)
// does the wait fall back to serving events every 10 ms until the worker ends.
//
// Construct one after the QApplication; it installs itself as the program's
// thread waiter and uninstalls itself when destroyed.

#include "base/ThreadWaiter.h"

namespace ruvo {

class QtThreadWaiter : public ThreadWaiter {
public:
    QtThreadWaiter();
    ~QtThreadWaiter() override;
    QtThreadWaiter(const QtThreadWaiter&) = delete;
    QtThreadWaiter& operator=(const QtThreadWaiter&) = delete;

    void WaitUntilDone(ThreadCompletion& completion) override;

private:
    static void ServeUntilDone(ThreadCompletion& completion);
};

} // namespace ruvo
