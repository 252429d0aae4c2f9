/*
 * Keeps one entry per started thread, newest last, each with a completion shared between the
 * record and the thread. Start adds an entry, Wait waits for the completions, and JoinEnded joins
 * and drops the threads that have ended.
 */
#include "base/WorkerThread.h"

#include "base/ThreadWaiter.h"

#include <algorithm>
#include <system_error>
#include <vector>

namespace ruvo {

CWorkerThread::~CWorkerThread() {
    // Destroying a joinable std::thread would terminate the program. A detached thread can still
    // mark its end, because its function owns a share of the completion.
    for (auto& entry : m_entries) {
        if (entry->thread.joinable()) {
            entry->thread.detach();
        }
    }
}

bool CWorkerThread::Start(std::function<void()> body) {
    JoinEnded();
    auto entry = std::make_unique<Entry>();
    entry->done = std::make_shared<ThreadCompletion>();
    try {
        entry->thread = std::thread([done = entry->done, body = std::move(body)] {
            body();
            done->MarkDone();
        });
    } catch (const std::system_error&) {
        return false;
    }
    m_entries.push_back(std::move(entry));
    m_recorded = true;
    return true;
}

bool CWorkerThread::IsRunning() const {
    return m_recorded && !m_entries.empty() && !m_entries.back()->done->IsDone();
}

std::size_t CWorkerThread::RunningCount() const {
    return static_cast<std::size_t>(
        std::count_if(m_entries.begin(), m_entries.end(),
                      [](const auto& entry) { return !entry->done->IsDone(); }));
}

void CWorkerThread::Wait() {
    if (!m_recorded) {
        return;
    }
    // Copied first: the event loop served during the wait may call Start or Wait again and change
    // m_entries, which would break a loop over it.
    std::vector<std::shared_ptr<ThreadCompletion>> waited;
    for (const auto& entry : m_entries) {
        waited.push_back(entry->done);
    }
    for (const auto& done : waited) {
        WaitForThreadEnd(*done);
    }
    JoinEnded();
    // A thread started from the event loop served during the wait is not ours to
    // wait for; it stays recorded.
    m_recorded = std::any_of(m_entries.begin(), m_entries.end(), [&waited](const auto& entry) {
        return std::find(waited.begin(), waited.end(), entry->done) == waited.end();
    });
}

void CWorkerThread::JoinEnded() {
    for (auto it = m_entries.begin(); it != m_entries.end();) {
        Entry& entry = **it;
        if (entry.done->IsDone()) {
            if (entry.thread.joinable()) {
                // The join is short, since marking the completion is the thread's last act.
                entry.thread.join();
            }
            it = m_entries.erase(it);
        } else {
            ++it;
        }
    }
}

} // namespace ruvo
