#include "frame/KeyLockState.h"

#include <filesystem>
#include <fstream>
#include <system_error>

namespace ruvo {

namespace {

const char* const kSuffixes[4] = {"::kana", "::capslock", "::numlock", "::scrolllock"};

bool EndsWith(const std::string& text, const std::string& suffix) {
    return text.size() >= suffix.size() &&
           text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

} // namespace

KeyLockState::KeyLockState(std::string ledDir) {
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(ledDir, error)) {
        const std::string name = entry.path().filename().string();
        for (int i = 0; i < 4; ++i)
            if (EndsWith(name, kSuffixes[i]))
                m_leds[i].push_back((entry.path() / "brightness").string());
    }
}

const std::vector<std::string>& KeyLockState::Leds(Lock lock) const {
    return m_leds[static_cast<int>(lock)];
}

bool KeyLockState::IsOn(Lock lock) const {
    for (const std::string& path : Leds(lock)) {
        std::ifstream file(path);
        long brightness = 0;
        if (file >> brightness && brightness > 0)
            return true;
    }
    return false;
}

} // namespace ruvo
