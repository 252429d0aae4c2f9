#pragma once
// The forwarding write that a communication thread has in hand, and the
// release of one that the other device holds up.
//
// A forwarding write has no time-out (the other device takes the bytes when it
// is ready), so a device that stops taking data holds the thread in its write,
// and whoever stops the thread would wait for ever. While a stop is under way
// (between BeginWatch and EndWatch) a watcher fails such a write once it has
// been held for the grace period, by closing the port it writes to: the only
// way to wake a write that has no time-out, and the port is closed when the
// mode is left anyway. A write that ends by itself within the grace period is
// never touched, and the watcher acts only while stopping() says the stop still
// holds (a thread started meanwhile is left alone).
//
// Enter/Leave are called by the communication thread, BeginWatch/EndWatch by
// the thread that stops it; every member is safe against the others. Nothing
// here fails; when no watcher thread can be created the stop waits as before.

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace ruvo {

class CComPort;

class ForwardHold {
public:
    using Clock = std::chrono::steady_clock;

    ForwardHold() = default;
    ~ForwardHold();
    ForwardHold(const ForwardHold&) = delete;
    ForwardHold& operator=(const ForwardHold&) = delete;

    // ---- communication thread ----
    void Enter(CComPort& port);
    void Leave();
    // True while a forwarding write is in hand (tests).
    bool IsHolding() const;

    // ---- the stopping thread ----
    void BeginWatch(std::chrono::milliseconds grace, std::function<bool()> stopping);
    void EndWatch();

    // Marks one forwarding write for its whole length.
    class Scope {
    public:
        Scope(ForwardHold& hold, CComPort& port) : m_hold(hold) { m_hold.Enter(port); }
        ~Scope() { m_hold.Leave(); }
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        ForwardHold& m_hold;
    };

private:
    void Watch(std::chrono::milliseconds grace, const std::function<bool()>& stopping);

    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_holding = false;
    bool m_released = false; // the write in hand has had its port closed
    CComPort* m_port = nullptr;
    Clock::time_point m_since;
    bool m_watching = false;
    std::thread m_watcher;
};

} // namespace ruvo
