/*
 * A worker thread calls the attempt with no lock held, while one mutex guards the stop and done
 * flags. It ends after the first success or once the destructor sets the stop flag.
 */
#include "port/PortRevival.h"

#include <algorithm>

namespace ruvo {

// m_thread is declared last, so the thread starts after the members it uses exist.
PortRevival::PortRevival(Attempt attempt, bool growing)
    : m_attempt(std::move(attempt)), m_growing(growing), m_thread([this] { Run(); }) {}

PortRevival::~PortRevival() {
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_stop.notify_all();
    if (m_thread.joinable()) {
        m_thread.join();
    }
}

bool PortRevival::Done() const {
    std::lock_guard lock(m_mutex);
    return m_done;
}

void PortRevival::Run() {
    std::chrono::milliseconds pause = kFirstPause;
    std::unique_lock lock(m_mutex);
    for (;;) {
        if (m_stop.wait_for(lock, pause, [this] { return m_stopping; })) {
            return;
        }
        lock.unlock();
        const bool back = m_attempt();
        lock.lock();
        if (back) {
            m_done = true;
            return;
        }
        if (m_growing) {
            // When growing, the pauses run 250, 500, 1000, 2000 and then 4000 ms.
            pause = std::min(pause * 2, kLongestPause);
        }
    }
}

} // namespace ruvo
