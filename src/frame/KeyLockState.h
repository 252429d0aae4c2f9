#pragma once
// Whether the keyboard's lock keys (kana, caps, num, scroll) are on, as the
// keyboard LEDs the kernel publishes under /sys/class/leds show them
// ("input3::capslock" and so on; any keyboard with its LED on counts).
//
// The LEDs are looked up once at construction; reading a state costs one small
// file read per LED. A machine without such LEDs (a remote or virtual display)
// reports every lock as off. Nothing here fails.

#include <string>
#include <vector>

namespace ruvo {

class KeyLockState {
public:
    enum class Lock { Kana, Caps, Num, Scroll };

    // Finds the LEDs under ledDir.
    explicit KeyLockState(std::string ledDir = "/sys/class/leds");

    bool IsOn(Lock lock) const;
    // True when at least one LED of that lock exists.
    bool HasLed(Lock lock) const { return !Leds(lock).empty(); }

private:
    const std::vector<std::string>& Leds(Lock lock) const;

    // Brightness files of the LEDs of each lock, by Lock's order.
    std::vector<std::string> m_leds[4];
};

} // namespace ruvo
