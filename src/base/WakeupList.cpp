/*
 * Keeps a list of borrowed wake-ups under one mutex; SignalAll holds it throughout, so once Remove
 * returns, that wake-up is not touched again.
 */
#include "base/WakeupList.h"

#include <algorithm>

namespace ruvo {

void WakeupList::Add(const Wakeup* wakeup) {
    std::lock_guard lock(m_mutex);
    m_wakeups.push_back(wakeup);
}

void WakeupList::Remove(const Wakeup* wakeup) {
    std::lock_guard lock(m_mutex);
    std::erase(m_wakeups, wakeup);
}

void WakeupList::SignalAll() const {
    std::lock_guard lock(m_mutex);
    for (const Wakeup* wakeup : m_wakeups) {
        wakeup->Signal();
    }
}

} // namespace ruvo
