#pragma once
// The wake-ups to signal when something many workers depend on changes (the
// port numbers, a port opened or closed). A worker adds its CWakeup for as
// long as it may wait; SignalAll wakes every one added. Safe from any thread;
// a wake-up must be removed before it is destroyed.

#include "base/Wakeup.h"

#include <mutex>
#include <vector>

namespace ruvo {

class CWakeupList {
public:
    void Add(const CWakeup* wakeup);
    void Remove(const CWakeup* wakeup);
    void SignalAll() const;

private:
    mutable std::mutex m_mutex;
    std::vector<const CWakeup*> m_wakeups;
};

} // namespace ruvo
