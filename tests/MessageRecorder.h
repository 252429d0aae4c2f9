#pragma once
// A message-box service for tests: records every request and answers at once
// with a settable next answer. Thread safe, since workers show boxes too.

#include "base/MessageBoxService.h"

#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

namespace ruvo::test {

class MessageRecorder : public MessageBoxService {
public:
    MessageRecorder() { SetMessageBoxService(this); }
    ~MessageRecorder() override { SetMessageBoxService(nullptr); }

    MsgResult Show(const MessageRequest& request) override {
        std::lock_guard lock(m_mutex);
        m_requests.push_back(request);
        m_changed.notify_all();
        return m_nextAnswer;
    }

    void SetNextAnswer(MsgResult answer) {
        std::lock_guard lock(m_mutex);
        m_nextAnswer = answer;
    }
    std::vector<MessageRequest> Requests() const {
        std::lock_guard lock(m_mutex);
        return m_requests;
    }
    // Texts shown so far, converted to UTF-8 for readable assertions.
    std::vector<std::string> TextsUtf8() const;
    size_t Count() const {
        std::lock_guard lock(m_mutex);
        return m_requests.size();
    }
    void Clear() {
        std::lock_guard lock(m_mutex);
        m_requests.clear();
    }

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<MessageRequest> m_requests;
    MsgResult m_nextAnswer = MsgResult::Ok;
};

} // namespace ruvo::test
