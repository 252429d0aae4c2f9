/*
 * Chooses a source for each lock at construction and answers its state from that source
 * afterwards. LED files found in the directory come first. The X server is asked only if some lock
 * has no LED, and its connection is kept only if it supplies such a lock. IsOn, EventFd and
 * ReadEvents all follow from that choice.
 */
#include "frame/KeyLockState.h"

#include "frame/XkbIndicators.h"

#include <filesystem>
#include <fstream>
#include <system_error>

namespace ruvo {

namespace {

// The order must match the values of Lock: the constructor files LEDs under this index and Leds
// looks them up by the enum value.
const char* const kSuffixes[4] = {"::kana", "::capslock", "::numlock", "::scrolllock"};

bool EndsWith(const std::string& text, const std::string& suffix) {
    return text.size() >= suffix.size() &&
           text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

constexpr KeyLockState::Lock kLocks[4] = {KeyLockState::Lock::Kana, KeyLockState::Lock::Caps,
                                          KeyLockState::Lock::Num, KeyLockState::Lock::Scroll};

XkbIndicators::Indicator IndicatorOf(KeyLockState::Lock lock) {
    // Both enumerations list the locks in the same order.
    return static_cast<XkbIndicators::Indicator>(static_cast<int>(lock));
}

} // namespace

KeyLockState::KeyLockState(std::string ledDir, const char* xDisplay) {
    std::error_code error;
    // With the error_code argument, a directory that cannot be opened gives an empty loop instead
    // of an exception.
    for (const auto& entry : std::filesystem::directory_iterator(ledDir, error)) {
        const std::string name = entry.path().filename().string();
        for (int i = 0; i < 4; ++i)
            if (EndsWith(name, kSuffixes[i]))
                m_leds[i].push_back((entry.path() / "brightness").string());
    }
    bool allLeds = true;
    for (Lock lock : kLocks)
        allLeds = allLeds && HasLed(lock);
    if (allLeds)
        return;
    m_xkb = std::make_unique<XkbIndicators>(xDisplay);
    bool used = false;
    for (Lock lock : kLocks)
        used = used || ReadsFromXServer(lock);
    if (!used)
        m_xkb.reset();
}

KeyLockState::~KeyLockState() = default;

const std::vector<std::string>& KeyLockState::Leds(Lock lock) const {
    return m_leds[static_cast<int>(lock)];
}

bool KeyLockState::ReadsFromXServer(Lock lock) const {
    return !HasLed(lock) && m_xkb && m_xkb->Has(IndicatorOf(lock));
}

KeyLockState::Source KeyLockState::SourceOf(Lock lock) const {
    if (HasLed(lock))
        return Source::Leds;
    return ReadsFromXServer(lock) ? Source::XServer : Source::Absent;
}

bool KeyLockState::IsOn(Lock lock) const {
    if (ReadsFromXServer(lock))
        return m_xkb->IsOn(IndicatorOf(lock));
    for (const std::string& path : Leds(lock)) {
        std::ifstream file(path);
        long brightness = 0;
        // A file that cannot be opened or parsed counts as off, and one lit LED is enough:
        // brightness 0 on one keyboard and 1 on another gives true.
        if (file >> brightness && brightness > 0)
            return true;
    }
    return false;
}

int KeyLockState::EventFd() const {
    return m_xkb ? m_xkb->Fd() : -1;
}

bool KeyLockState::ReadEvents() {
    return m_xkb && m_xkb->ReadEvents();
}

} // namespace ruvo
