#pragma once
// A beep service for tests: records every tone asked for and plays none.
// Thread safe, since workers may beep too.

#include "base/BeepService.h"

#include <mutex>
#include <utility>
#include <vector>

namespace ruvo::test {

struct BeepRecord {
    unsigned freq;
    unsigned ms;
    bool operator==(const BeepRecord&) const = default;
};

class BeepRecorder : public BeepService {
public:
    BeepRecorder() { SetBeepService(this); }
    ~BeepRecorder() override { SetBeepService(nullptr); }

    void Beep(unsigned freq, unsigned ms) override {
        std::lock_guard lock(m_mutex);
        m_beeps.push_back({freq, ms});
    }
    std::vector<BeepRecord> Beeps() const {
        std::lock_guard lock(m_mutex);
        return m_beeps;
    }
    size_t Count() const {
        std::lock_guard lock(m_mutex);
        return m_beeps.size();
    }
    void Clear() {
        std::lock_guard lock(m_mutex);
        m_beeps.clear();
    }

private:
    mutable std::mutex m_mutex;
    std::vector<BeepRecord> m_beeps;
};

} // namespace ruvo::test
