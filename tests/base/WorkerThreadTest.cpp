// The worker thread record and the end of a worker: a wait covers every thread
// started, replaced ones too; a thread started while a wait serves events stays
// recorded; a record destroyed under a running thread lets it run on; the end
// reaches a subscriber exactly once, however late it subscribes, and never
// after it has unsubscribed.

#include "base/WorkerThread.h"
#include "Eventually.h"

#include "base/ThreadCompletion.h"
#include "base/ThreadWaiter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <thread>
#include <utility>

namespace ruvo {
namespace {

using namespace std::chrono_literals;
using test::Eventually;

// A body that runs until Release(), reporting that it has started.
class HeldBody {
public:
    std::function<void()> Body() {
        return [this] {
            m_started.set_value();
            m_release.wait();
            m_ended = true;
        };
    }
    void WaitStarted() { m_startedFuture.wait(); }
    void Release() { m_releasePromise.set_value(); }
    bool Ended() const { return m_ended; }

private:
    std::promise<void> m_started;
    std::future<void> m_startedFuture = m_started.get_future();
    std::promise<void> m_releasePromise;
    std::shared_future<void> m_release = m_releasePromise.get_future().share();
    std::atomic<bool> m_ended{false};
};

// A waiter installed for the life of the object; counts the waits it serves
// and runs `serve` once, in the first wait for a worker that has not ended,
// as the UI thread's event loop runs whatever is due while it waits.
class ServingWaiter : public ThreadWaiter {
public:
    explicit ServingWaiter(std::function<void()> serve = {}) : m_serve(std::move(serve)) {
        SetThreadWaiter(this);
    }
    ~ServingWaiter() override { SetThreadWaiter(nullptr); }
    void WaitUntilDone(ThreadCompletion& completion) override {
        ++waits;
        if (!completion.IsDone()) {
            if (auto serve = std::exchange(m_serve, {})) {
                serve();
            }
        }
        completion.Wait();
    }
    int waits = 0;

private:
    std::function<void()> m_serve;
};

TEST(WorkerThread, RunsTheBodyOnItsOwnThreadAndRecordsItUntilWaited) {
    CWorkerThread worker;
    EXPECT_FALSE(worker.IsRecorded());
    worker.Wait(); // nothing recorded: returns at once
    EXPECT_FALSE(worker.IsRecorded());

    HeldBody body;
    std::thread::id bodyThread;
    ASSERT_TRUE(worker.Start([&, inner = body.Body()] {
        bodyThread = std::this_thread::get_id();
        inner();
    }));
    body.WaitStarted();
    EXPECT_TRUE(worker.IsRecorded());
    EXPECT_TRUE(worker.IsRunning());
    EXPECT_EQ(worker.RunningCount(), 1u);

    body.Release();
    EXPECT_TRUE(Eventually([&] { return !worker.IsRunning(); }));
    EXPECT_TRUE(worker.IsRecorded()); // ended, but not waited for yet
    EXPECT_EQ(worker.RunningCount(), 0u);
    worker.Wait();
    EXPECT_FALSE(worker.IsRecorded());
    EXPECT_NE(bodyThread, std::this_thread::get_id());
}

TEST(WorkerThread, WaitCoversAReplacedThreadThatStillRuns) {
    CWorkerThread worker;
    HeldBody first;
    HeldBody second;
    ASSERT_TRUE(worker.Start(first.Body()));
    first.WaitStarted();
    ASSERT_TRUE(worker.Start(second.Body()));
    second.WaitStarted();
    EXPECT_EQ(worker.RunningCount(), 2u);

    // The newest is the recorded one: it alone makes the record running.
    second.Release();
    EXPECT_TRUE(Eventually([&] { return !worker.IsRunning(); }));
    EXPECT_EQ(worker.RunningCount(), 1u);

    // The replaced thread goes on only once the wait has reached it.
    bool released = false;
    ServingWaiter waiter([&] {
        released = true;
        first.Release();
    });
    worker.Wait();
    EXPECT_TRUE(released);
    EXPECT_TRUE(first.Ended());
    EXPECT_EQ(worker.RunningCount(), 0u);
    EXPECT_FALSE(worker.IsRecorded());
    if (!released) {
        first.Release();
        worker.Wait();
    }
}

TEST(WorkerThread, WaitGoesThroughTheInstalledWaiter) {
    CWorkerThread worker;
    ServingWaiter waiter;
    ASSERT_TRUE(worker.Start([] {}));
    worker.Wait();
    EXPECT_EQ(waiter.waits, 1);
    EXPECT_FALSE(worker.IsRecorded());
}

TEST(WorkerThread, ThreadStartedWhileAWaitServesStaysRecorded) {
    CWorkerThread worker;
    HeldBody first;
    HeldBody later;
    ASSERT_TRUE(worker.Start(first.Body()));
    first.WaitStarted();
    ServingWaiter waiter([&] {
        EXPECT_TRUE(worker.Start(later.Body()));
        later.WaitStarted();
        first.Release();
    });
    worker.Wait();
    EXPECT_TRUE(first.Ended());
    EXPECT_TRUE(worker.IsRecorded());
    EXPECT_TRUE(worker.IsRunning());

    later.Release();
    worker.Wait();
    EXPECT_TRUE(later.Ended());
    EXPECT_FALSE(worker.IsRecorded());
}

TEST(WorkerThread, DestroyedRecordLetsItsThreadRunToItsEnd) {
    HeldBody body;
    auto ended = std::make_shared<std::promise<void>>();
    std::future<void> endedFuture = ended->get_future();
    {
        CWorkerThread worker;
        ASSERT_TRUE(worker.Start([ended, inner = body.Body()] {
            inner();
            ended->set_value();
        }));
        body.WaitStarted();
    }
    body.Release();
    EXPECT_EQ(endedFuture.wait_for(20s), std::future_status::ready);
}

TEST(ThreadCompletion, NotifiesEverySubscriberOnceWhenEarlyOrLate) {
    ThreadCompletion done;
    int early = 0;
    int late = 0;
    done.Subscribe([&] { ++early; });
    EXPECT_FALSE(done.IsDone());
    EXPECT_FALSE(done.WaitFor(0ms));
    EXPECT_EQ(early, 0);

    std::thread worker([&] { done.MarkDone(); });
    done.Wait();
    worker.join();
    EXPECT_TRUE(done.IsDone());
    EXPECT_TRUE(done.WaitFor(0ms));
    EXPECT_EQ(early, 1);

    done.Subscribe([&] { ++late; }); // after the end: at once
    EXPECT_EQ(late, 1);
    EXPECT_EQ(early, 1);
}

TEST(ThreadCompletion, UnsubscribedNotificationIsNeverCalled) {
    ThreadCompletion done;
    int kept = 0;
    int dropped = 0;
    done.Subscribe([&] { ++kept; });
    const std::size_t id = done.Subscribe([&] { ++dropped; });
    done.Unsubscribe(id);
    done.MarkDone();
    EXPECT_EQ(kept, 1);
    EXPECT_EQ(dropped, 0);
}

// What a notification refers to may go as soon as Unsubscribe returns, even
// while the worker is ending on another thread (AddressSanitizer watches).
TEST(ThreadCompletion, UnsubscribeRacingTheEndLeavesNothingBehind) {
    for (int round = 0; round < 300; ++round) {
        ThreadCompletion done;
        auto counter = std::make_unique<int>(0);
        const std::size_t id = done.Subscribe([p = counter.get()] { ++*p; });
        std::thread worker([&] { done.MarkDone(); });
        done.Unsubscribe(id);
        const int seen = *counter;
        counter.reset();
        worker.join();
        EXPECT_LE(seen, 1);
    }
}

TEST(ThreadWaiter, PlainWaitBlocksUntilTheEnd) {
    ASSERT_EQ(GetThreadWaiter(), nullptr);
    ThreadCompletion done;
    std::atomic<bool> marked{false};
    std::thread worker([&] {
        marked = true;
        done.MarkDone();
    });
    WaitForThreadEnd(done);
    EXPECT_TRUE(marked);
    worker.join();
}

} // namespace
} // namespace ruvo
