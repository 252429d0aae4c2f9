/*
 * Counts running calls and lets one closer shut the gate: later calls are refused, running ones
 * are woken and waited for, then release runs.
 */
#include "port/CallGate.h"

namespace ruvo {

CallGate::Call::Call(CallGate& gate) : m_gate(gate), m_ok(gate.Enter()) {}

CallGate::Call::~Call() {
    if (m_ok) {
        m_gate.Leave();
    }
}

bool CallGate::Enter() {
    std::lock_guard lock(m_mutex);
    if (m_closing) {
        return false;
    }
    ++m_active;
    return true;
}

void CallGate::Leave() {
    std::lock_guard lock(m_mutex);
    if (--m_active == 0) {
        m_changed.notify_all();
    }
}

bool CallGate::Close(const std::function<void()>& wake, const std::function<void()>& release) {
    std::unique_lock lock(m_mutex);
    if (m_closing) {
        m_changed.wait(lock, [this] { return m_closed; });
        return false;
    }
    m_closing = true;
    // This runs with the mutex held, so wake must not enter or leave this gate; release runs
    // unlocked.
    wake();
    m_changed.wait(lock, [this] { return m_active == 0; });
    lock.unlock();
    release();
    lock.lock();
    m_closed = true;
    m_changed.notify_all();
    return true;
}

} // namespace ruvo
