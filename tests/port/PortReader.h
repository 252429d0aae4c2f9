#pragma once
// A receiver that only reads, as the communication thread does: it reads what
// is waiting, and when nothing is, sleeps in WaitForData without a time limit
// (or for waitMs at a time) beside a wake-up that every port change signals
// (PortChangeWakeups). Bytes read are kept for the test; Stop ends the thread.

#include "base/Wakeup.h"
#include "port/ComPort.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

namespace ruvo::test {

class PortReader {
public:
    explicit PortReader(CComPort& port, int waitMs = -1) : m_port(port), m_waitMs(waitMs) {
        PortChangeWakeups().Add(&m_wakeup);
        m_thread = std::thread([this] { Run(); });
    }
    ~PortReader() { Stop(); }
    PortReader(const PortReader&) = delete;
    PortReader& operator=(const PortReader&) = delete;

    void Stop() {
        if (!m_thread.joinable()) {
            return;
        }
        m_stop = true;
        m_wakeup.Signal();
        m_thread.join();
        PortChangeWakeups().Remove(&m_wakeup);
    }
    std::string Received() {
        std::lock_guard lock(m_mutex);
        return m_received;
    }
    // Waits (generously) until at least n bytes have been read.
    std::string WaitFor(std::size_t n) {
        std::unique_lock lock(m_mutex);
        m_changed.wait_for(lock, std::chrono::seconds(20), [&] { return m_received.size() >= n; });
        return m_received;
    }

private:
    void Run() {
        char buffer[65536];
        while (!m_stop) {
            size_t got = 0;
            m_port.ReadWaiting(buffer, sizeof buffer, &got);
            if (got > 0) {
                std::lock_guard lock(m_mutex);
                m_received.append(buffer, got);
                m_changed.notify_all();
                continue;
            }
            if (!m_port.WaitForData(m_waitMs, m_wakeup.Fd())) {
                m_wakeup.Drain();
            }
        }
    }

    CComPort& m_port;
    const int m_waitMs;
    Wakeup m_wakeup;
    std::atomic<bool> m_stop{false};
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::string m_received;
    std::thread m_thread;
};

} // namespace ruvo::test
