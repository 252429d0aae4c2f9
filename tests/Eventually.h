#pragma once
// Waits for a condition that another thread makes true, looking again every
// millisecond: true as soon as it holds, false only once a deadline no working
// run comes near has passed. A test waits for a state this way, never by
// sleeping for a time it hopes is enough.

#include <chrono>
#include <thread>

namespace ruvo::test {

template <class Condition>
bool Eventually(Condition condition,
                std::chrono::steady_clock::duration deadline = std::chrono::seconds(20)) {
    const auto end = std::chrono::steady_clock::now() + deadline;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

} // namespace ruvo::test
