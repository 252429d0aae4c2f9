#pragma once
// A port event sink for tests: records each loss and return as
// "lost COM<n> <device>" / "back COM<n> <device>", and lets a test wait for
// them with a generous deadline; the reason of each loss is kept too.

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

    void PortLost(WORD n, const std::string& device, const std::string& reason) override {
        std::lock_guard lock(m_mutex);
        m_events.push_back("lost COM" + std::to_string(n) + " " + device);
        m_reasons.push_back(reason);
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
    // The reasons of the losses so far, oldest first.
    std::vector<std::string> Reasons() {
        std::lock_guard lock(m_mutex);
        return m_reasons;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<std::string> m_events;
    std::vector<std::string> m_reasons;
};

} // namespace ruvo::test
