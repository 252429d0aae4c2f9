#pragma once
// A port event sink for tests: records each loss and return as
// "lost COM<n> <device>" / "back COM<n> <device>", and lets a test wait for
// them with a generous deadline.

#include "port/PortEvents.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

namespace ruvo::test {

using namespace std::chrono_literals;

class RecordingPortEvents : public PortEventSink {
public:
    RecordingPortEvents() { SetPortEventSink(this); }
    ~RecordingPortEvents() override { SetPortEventSink(nullptr); }

    void PortLost(WORD n, const std::string& device, const std::string&) override {
        std::lock_guard lock(m_mutex);
        m_events.push_back("lost COM" + std::to_string(n) + " " + device);
        m_changed.notify_all();
    }
    void PortBack(WORD n, const std::string& device) override {
        std::lock_guard lock(m_mutex);
        m_events.push_back("back COM" + std::to_string(n) + " " + device);
        m_changed.notify_all();
    }
    // The events once there are at least `count`, or after a generous deadline.
    std::vector<std::string> WaitFor(size_t count) {
        std::unique_lock lock(m_mutex);
        m_changed.wait_for(lock, 20s, [&] { return m_events.size() >= count; });
        return m_events;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<std::string> m_events;
};

} // namespace ruvo::test
