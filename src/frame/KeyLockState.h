#pragma once
// Whether the keyboard's lock keys (kana, caps, num, scroll) are on.
//
// Each lock is read from the keyboard LEDs the kernel publishes under
// /sys/class/leds ("input3::capslock" and so on; any keyboard with its LED on
// counts). A lock without such an LED (a remote or virtual display, a machine
// without the LED class) is read from the X server's keyboard indicators
// instead (XkbIndicators), which report every change as an event: the owner
// watches EventFd() and calls ReadEvents() when it is readable. A lock found
// in neither place reports off.
//
// The sources are chosen once at construction. Reading an LED costs one small
// file read; reading an X server indicator costs nothing (no round trip).
// Nothing here fails.

#include <memory>
#include <string>
#include <vector>

namespace ruvo {

class XkbIndicators;

class KeyLockState {
public:
    enum class Lock { Kana, Caps, Num, Scroll };
    enum class Source { Absent, Leds, XServer };

    // Finds the LEDs under ledDir; for the locks without one, the X server
    // named xDisplay (nullptr: the one $DISPLAY names) is asked.
    explicit KeyLockState(std::string ledDir = "/sys/class/leds", const char* xDisplay = nullptr);
    ~KeyLockState();
    KeyLockState(const KeyLockState&) = delete;
    KeyLockState& operator=(const KeyLockState&) = delete;

    bool IsOn(Lock lock) const;
    // True when at least one LED of that lock exists.
    bool HasLed(Lock lock) const { return !Leds(lock).empty(); }
    // Where the lock is read from.
    Source SourceOf(Lock lock) const;

    // The X server connection's descriptor while a lock is read from it,
    // else -1.
    int EventFd() const;
    // Takes the X server's events; true when its indicators changed (the
    // locks are worth reading again).
    bool ReadEvents();

private:
    const std::vector<std::string>& Leds(Lock lock) const;
    bool ReadsFromXServer(Lock lock) const;

    // Brightness files of the LEDs of each lock, by Lock's order.
    std::vector<std::string> m_leds[4];
    // Only while some lock has no LED and the server has its indicator.
    std::unique_ptr<XkbIndicators> m_xkb;
};

} // namespace ruvo
