#pragma once
// Brings a port back whose device has gone away while it was open: a pulled
// USB adapter, a serial server that dropped the connection.
//
// A thread of its own calls the attempt, first after a short pause and then
// again until it succeeds or the revival is ended. Local devices are looked
// for at a steady short pause (a returning adapter is found within about a
// quarter of a second); remote ports with a pause that grows to a second, so
// an absent server is not hammered and a returning one is still found within
// about a second. The thread sleeps on a condition variable between attempts
// and ends when the revival is destroyed; an attempt under way must be ended
// first by its owner (OpenAttempt::Cancel), which CComPort::Close does.

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace ruvo {

class PortRevival {
public:
    using Attempt = std::function<bool()>; // true when the port is back
    static constexpr std::chrono::milliseconds kFirstPause{250};
    static constexpr std::chrono::milliseconds kLongestPause{1000};

    PortRevival(Attempt attempt, bool growing);
    ~PortRevival(); // ends the attempts and waits for the thread
    PortRevival(const PortRevival&) = delete;
    PortRevival& operator=(const PortRevival&) = delete;

    bool Done() const; // the port came back

private:
    void Run();

    Attempt m_attempt;
    const bool m_growing;
    mutable std::mutex m_mutex;
    std::condition_variable m_stop;
    bool m_stopping = false;
    bool m_done = false;
    std::thread m_thread;
};

} // namespace ruvo
