/*
 * Each update changes m_state under m_mutex and then notifies m_changed, so that a test blocked in
 * WaitUntil checks its condition again. State hands out a copy, which later updates do not touch.
 */
#include "RecordingSink.h"

namespace ruvo::test {

void RecordingSink::SetTextLimit(std::size_t chars) {
    std::lock_guard lock(m_mutex);
    m_state.limit = chars;
    m_changed.notify_all();
}

void RecordingSink::ReplaceText(std::string_view text) {
    ReplaceTextFrom(text, 0);
}

void RecordingSink::AppendText(std::string_view text) {
    std::lock_guard lock(m_mutex);
    m_state.text.append(text);
    if (m_recordAppends) {
        m_state.appends.emplace_back(text);
    }
    m_changed.notify_all();
}

void RecordingSink::ReplaceTextFrom(std::string_view text, std::size_t firstPos) {
    std::lock_guard lock(m_mutex);
    m_state.text.assign(text);
    m_state.start = firstPos;
    // Calls of ReplaceText are counted here as well, since they pass through with position 0;
    // SetPaneText leaves the count alone.
    ++m_state.replaces;
    m_changed.notify_all();
}

void RecordingSink::AppendTextKeeping(std::string_view text, std::size_t keep) {
    std::lock_guard lock(m_mutex);
    m_state.text.append(text);
    if (m_recordAppends) {
        m_state.appends.emplace_back(text);
    }
    if (m_state.text.size() > keep) {
        // With 8 characters after the append and keep 5, the first 3 go and start moves up by 3.
        const std::size_t drop = m_state.text.size() - keep;
        m_state.text.erase(0, drop);
        m_state.start += drop;
    }
    m_changed.notify_all();
}

void RecordingSink::SetPaneText(const std::string& text) {
    std::lock_guard lock(m_mutex);
    m_state.text = text;
    m_state.start = 0;
    m_changed.notify_all();
}

PaneState RecordingSink::State() const {
    std::lock_guard lock(m_mutex);
    return m_state;
}

bool RecordingSink::WaitUntil(const std::function<bool(const PaneState&)>& done,
                              std::chrono::milliseconds deadline) const {
    std::unique_lock lock(m_mutex);
    // done runs with m_mutex held, so it must look at its argument and not call State, which would
    // lock the same mutex again.
    return m_changed.wait_for(lock, deadline, [&] { return done(m_state); });
}

bool RecordingSink::WaitForText(const std::string& text, std::chrono::milliseconds deadline) const {
    return WaitUntil([&text](const PaneState& state) { return state.text == text; }, deadline);
}

} // namespace ruvo::test
