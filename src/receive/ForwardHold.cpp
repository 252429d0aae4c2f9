/*
 * Lets one thread mark the write it is in while another runs a watcher that closes the port of a
 * write held too long. Both sides share their state under m_mutex, and Enter, Leave and EndWatch
 * notify m_changed so that the watcher looks at it again. The destructor ends a watcher still
 * running.
 */
#include "receive/ForwardHold.h"

#include "port/ComPort.h"

#include <system_error>
#include <utility>

namespace ruvo {

ForwardHold::~ForwardHold() {
    EndWatch();
}

void ForwardHold::Enter(CComPort& port) {
    std::lock_guard lock(m_mutex);
    m_holding = true;
    m_released = false;
    m_port = &port;
    m_since = Clock::now();
    m_changed.notify_all();
}

void ForwardHold::Leave() {
    std::lock_guard lock(m_mutex);
    m_holding = false;
    m_changed.notify_all();
}

bool ForwardHold::IsHolding() const {
    std::lock_guard lock(m_mutex);
    return m_holding;
}

void ForwardHold::BeginWatch(std::chrono::milliseconds grace, std::function<bool()> stopping) {
    // Joins an earlier watcher first: assigning to a std::thread that is still joinable terminates
    // the program.
    EndWatch();
    std::lock_guard lock(m_mutex);
    m_watching = true;
    try {
        m_watcher =
            std::thread([this, grace, stopping = std::move(stopping)] { Watch(grace, stopping); });
    } catch (const std::system_error&) {
        m_watching = false;
    }
}

void ForwardHold::EndWatch() {
    {
        std::lock_guard lock(m_mutex);
        m_watching = false;
        m_changed.notify_all();
    }
    // Joined outside the lock, because Watch needs m_mutex to see that m_watching is cleared.
    if (m_watcher.joinable()) {
        m_watcher.join();
    }
}

void ForwardHold::Watch(std::chrono::milliseconds grace, const std::function<bool()>& stopping) {
    std::unique_lock lock(m_mutex);
    while (m_watching) {
        if (!m_holding || m_released) {
            m_changed.wait(lock);
            continue;
        }
        const Clock::time_point due = m_since + grace;
        if (Clock::now() < due) {
            m_changed.wait_until(lock, due);
            continue;
        }
        m_released = true;
        CComPort* port = m_port;
        // stopping() and Close() run unlocked, so the writer can get through Leave() meanwhile.
        lock.unlock();
        if (stopping()) {
            port->Close();
        }
        lock.lock();
    }
}

} // namespace ruvo
