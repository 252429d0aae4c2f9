/*
 * Keeps the added wake-ups under one mutex. SignalAll holds it throughout, so after Remove returns
 * no signal can still reach that wake-up.
 */
#include "base/WakeupList.h"

#include <algorithm>

namespace ruvo {

void CWakeupList::Add(const CWakeup* wakeup) {
    std::lock_guard lock(m_mutex);
    m_wakeups.push_back(wakeup);
}

void CWakeupList::Remove(const CWakeup* wakeup) {
    std::lock_guard lock(m_mutex);
    std::erase(m_wakeups, wakeup);
}

void CWakeupList::SignalAll() const {
    std::lock_guard lock(m_mutex);
    for (const CWakeup* wakeup : m_wakeups) {
        wakeup->Signal();
    }
}

} // namespace ruvo
