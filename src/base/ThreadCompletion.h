#pragma once
// The end of one worker thread, as seen by whoever waits for it.
//
// The worker calls MarkDone() as its very last act. A waiter either blocks in
// Wait(), or subscribes a notification and keeps doing other work (the UI thread
// keeps its event loop running) until the notification arrives. A subscription
// made after the end is notified at once, so a waiter can never miss the end.
//
// Notifications run on the thread that calls MarkDone (or on the subscriber's
// thread when the worker has already ended), while the completion's lock is
// held: they must be short and must not call back into this object. Nothing
// here fails.

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <utility>
#include <vector>

namespace ruvo {

class ThreadCompletion {
public:
    // Marks the worker ended, wakes blocked waiters and runs the notifications.
    void MarkDone() {
        std::lock_guard lock(m_mutex);
        m_done = true;
        for (auto& subscription : m_subscriptions) {
            subscription.second();
        }
        m_subscriptions.clear();
        m_changed.notify_all();
    }

    bool IsDone() const {
        std::lock_guard lock(m_mutex);
        return m_done;
    }

    // Blocks until MarkDone has been called.
    void Wait() {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [this] { return m_done; });
    }

    // Blocks until MarkDone has been called or the time has passed; true if done.
    template <class Rep, class Period> bool WaitFor(std::chrono::duration<Rep, Period> time) {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, time, [this] { return m_done; });
    }

    // Calls notify once when the worker ends; at once if it already has. The
    // result identifies the subscription for Unsubscribe.
    std::size_t Subscribe(std::function<void()> notify) {
        std::lock_guard lock(m_mutex);
        const std::size_t id = m_nextId++;
        if (m_done) {
            notify();
        } else {
            m_subscriptions.emplace_back(id, std::move(notify));
        }
        return id;
    }

    // After this returns, the notification is neither running nor called later,
    // so whatever it refers to may go away.
    void Unsubscribe(std::size_t id) {
        std::lock_guard lock(m_mutex);
        std::erase_if(m_subscriptions, [id](const auto& entry) { return entry.first == id; });
    }

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_done = false;
    std::size_t m_nextId = 1;
    std::vector<std::pair<std::size_t, std::function<void()>>> m_subscriptions;
};

} // namespace ruvo
