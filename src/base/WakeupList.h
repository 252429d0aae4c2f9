#pragma once
// The wake-ups to signal when something many workers depend on changes (the
// port numbers, a port opened or closed). A worker adds its Wakeup for as
// long as it may wait; SignalAll wakes every one added. Safe from any thread;
// a wake-up must be removed before it is destroyed.

#include "base/Wakeup.h"

#include <mutex>
#include <vector>

namespace ruvo {

class WakeupList {
public:
    void Add(const Wakeup* wakeup);
    void Remove(const Wakeup* wakeup);
    void SignalAll() const;

private:
    mutable std::mutex m_mutex;
    std::vector<const Wakeup*> m_wakeups;
};

} // namespace ruvo
