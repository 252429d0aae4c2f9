// Wake-ups of workers that sleep in poll: a signal from another thread ends a
// poll that is already waiting, a signal given before the poll is kept until
// drained, a drained wake-up no longer wakes, and draining never blocks. A
// wake-up list reaches every wake-up added and, once one is removed, never
// touches it again, even where a signal of another thread is under way.

#include "base/Wakeup.h"
#include "base/WakeupList.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <semaphore>
#include <thread>
#include <vector>

namespace ruvo {
namespace {

using namespace std::chrono_literals;

// Whether the wake-up's descriptor is readable within timeoutMs (0: now).
bool Readable(const Wakeup& wakeup, int timeoutMs = 0) {
    pollfd entry{wakeup.Fd(), POLLIN, 0};
    return ::poll(&entry, 1, timeoutMs) == 1 && (entry.revents & POLLIN) != 0;
}

TEST(Wakeup, SignalFromAnotherThreadEndsAWaitingPoll) {
    Wakeup wakeup;
    ASSERT_GE(wakeup.Fd(), 0);
    std::promise<void> polling;
    auto woken = std::async(std::launch::async, [&] {
        polling.set_value();
        return Readable(wakeup, 20000);
    });
    polling.get_future().wait();
    wakeup.Signal();
    EXPECT_TRUE(woken.get());
}

TEST(Wakeup, SignalIsKeptUntilDrainedAndManyDrainAtOnce) {
    Wakeup wakeup;
    EXPECT_FALSE(Readable(wakeup));
    wakeup.Signal();
    wakeup.Signal();
    wakeup.Signal();
    EXPECT_TRUE(Readable(wakeup));
    EXPECT_TRUE(Readable(wakeup)); // looking does not consume it
    wakeup.Drain();
    EXPECT_FALSE(Readable(wakeup));
    wakeup.Signal();
    EXPECT_TRUE(Readable(wakeup));
}

// A worker may drain a wake-up nobody signalled (it woke for its device);
// that must return, not wait for a signal.
TEST(Wakeup, DrainWithoutASignalReturns) {
    Wakeup wakeup;
    auto drained = std::async(std::launch::async, [&] { wakeup.Drain(); });
    const bool returned = drained.wait_for(20s) == std::future_status::ready;
    if (!returned) {
        wakeup.Signal(); // let the stuck drain go, so that the test can end
    }
    EXPECT_TRUE(returned);
    EXPECT_FALSE(Readable(wakeup));
}

// Programs the worker starts (ser2net, the mail program) must not inherit it.
TEST(Wakeup, DescriptorIsClosedOnExec) {
    Wakeup wakeup;
    EXPECT_NE(::fcntl(wakeup.Fd(), F_GETFD) & FD_CLOEXEC, 0);
}

TEST(WakeupList, SignalAllWakesEveryAddedAndNoRemoved) {
    Wakeup a;
    Wakeup b;
    Wakeup c;
    WakeupList list;
    list.Add(&a);
    list.Add(&b);
    list.Add(&c);
    list.Remove(&b);
    list.SignalAll();
    EXPECT_TRUE(Readable(a));
    EXPECT_FALSE(Readable(b));
    EXPECT_TRUE(Readable(c));

    list.Remove(&a);
    list.Remove(&c);
    a.Drain();
    c.Drain();
    list.SignalAll();
    EXPECT_FALSE(Readable(a));
    EXPECT_FALSE(Readable(c));
}

// A worker goes while the UI thread signals the list: its wake-up is removed
// and destroyed (AddressSanitizer watches) as soon as a SignalAll is seen under
// way, which then still has the other wake-ups of the list to signal.
TEST(WakeupList, RemovedWakeupIsNeverTouchedByASignalUnderWay) {
    WakeupList list;
    std::vector<std::unique_ptr<Wakeup>> staying;
    for (int i = 0; i < 32; ++i) {
        staying.push_back(std::make_unique<Wakeup>());
        list.Add(staying.back().get());
    }
    const Wakeup& first = *staying.front();
    std::binary_semaphore go{0};
    std::binary_semaphore done{0};
    std::atomic<bool> stop{false};
    std::thread signaller([&] {
        for (;;) {
            go.acquire();
            if (stop) {
                return;
            }
            list.SignalAll();
            done.release();
        }
    });
    for (int round = 0; round < 200; ++round) {
        auto going = std::make_unique<Wakeup>();
        list.Add(going.get());
        go.release();
        ASSERT_TRUE(Readable(first, 20000)); // the signal has begun
        list.Remove(going.get());
        going.reset();
        done.acquire();
        first.Drain();
    }
    stop = true;
    go.release();
    signaller.join();
    // The first was drained after each signal; the others were reached too.
    for (const auto& wakeup : staying) {
        EXPECT_EQ(Readable(*wakeup), wakeup.get() != &first);
        list.Remove(wakeup.get());
    }
}

} // namespace
} // namespace ruvo
