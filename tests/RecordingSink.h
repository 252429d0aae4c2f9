#pragma once
// A display sink for tests that plays the pane: it applies every update to a
// text of its own exactly as the contract of DisplaySink.h says (the text, and
// where it starts in the pane's whole text), and records the updates. Tests
// wait on it for a state with a deadline, never by sleeping.

#include "receive/DisplaySink.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace ruvo::test {

struct PaneState {
    std::string text;
    std::size_t start = 0; // position of text in the pane's whole text
    std::size_t limit = 0;
    int replaces = 0;
    std::vector<std::string> appends;
};

class RecordingSink : public DisplaySink {
public:
    void SetTextLimit(std::size_t chars) override;
    void ReplaceText(std::string_view text) override;
    void AppendText(std::string_view text) override;
    void ReplaceTextFrom(std::string_view text, std::size_t firstPos) override;
    void AppendTextKeeping(std::string_view text, std::size_t keep) override;
    int GatherMs() const override { return m_gatherMs.load(); }

    // What GatherMs answers from now on (0 unless set): the pane that says an
    // update will wait that long.
    void SetGatherMs(int ms) { m_gatherMs.store(ms); }

    // Whether appends are kept in PaneState::appends (on unless turned off, for
    // long runs whose states are taken often).
    void SetRecordAppends(bool on) { m_recordAppends = on; }

    // What the UI thread does to the pane by itself (the frame's clear).
    void SetPaneText(const std::string& text);

    PaneState State() const;
    // Waits until done(state) holds or the deadline passes; the last result.
    bool WaitUntil(const std::function<bool(const PaneState&)>& done,
                   std::chrono::milliseconds deadline = std::chrono::seconds(20)) const;
    bool WaitForText(const std::string& text,
                     std::chrono::milliseconds deadline = std::chrono::seconds(20)) const;

private:
    mutable std::mutex m_mutex;
    mutable std::condition_variable m_changed;
    PaneState m_state;
    bool m_recordAppends = true;
    std::atomic<int> m_gatherMs{0};
};

// Registers a sink for a pane for the life of the object.
class SinkRegistration {
public:
    SinkRegistration(DisplayPane pane, DisplaySink* sink) : m_pane(pane) {
        SetDisplaySink(pane, sink);
    }
    ~SinkRegistration() { SetDisplaySink(m_pane, nullptr); }
    SinkRegistration(const SinkRegistration&) = delete;
    SinkRegistration& operator=(const SinkRegistration&) = delete;

private:
    DisplayPane m_pane;
};

} // namespace ruvo::test
