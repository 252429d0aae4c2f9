#pragma once
// A listener on everything the ports of the table do: the bytes they read and
// write, the modem lines they set and read, and their opening, line settings,
// closing and the loss and return of their devices. A capture installs one;
// CComPort calls it from whichever thread did the work, right after the work,
// so no caller of a port has anything to do for it.
//
// Cost: with no tap installed a call site is one relaxed atomic load. With a
// tap, each call also counts itself in and out, so that RemovePortTap can wait
// for the calls under way before the tap is destroyed.
//
// A tap's members must return at once: never wait for a disk, a lock held
// across a wait, or another thread; never call a port operation that would
// call the tap again, nor InstallPortTap/RemovePortTap.

#include <atomic>
#include <cstddef>
#include <string>

namespace ruvo {

class CComPort;

class PortTap {
public:
    virtual ~PortTap() = default;
    // n > 0 bytes that a read of port returned / a write of port put on the line.
    virtual void Received(CComPort& port, const void* p, std::size_t n) = 0;
    virtual void Sent(CComPort& port, const void* p, std::size_t n) = 0;
    // RTS or DTR was set on the device (port.GetRts/GetDtr tell how).
    virtual void LinesSet(CComPort& port) = 0;
    // The input lines were read (port.GetCts ... GetRlsd tell what).
    virtual void LinesRead(CComPort& port) = 0;
    virtual void Opened(CComPort& port) = 0;
    // Line settings were applied to the open port other than by Open.
    virtual void SettingsChanged(CComPort& port) = 0;
    virtual void Closed(CComPort& port) = 0;
    virtual void DeviceLost(CComPort& port, const std::string& reason) = 0;
    virtual void DeviceBack(CComPort& port) = 0;
};

// Installs tap (not owned); false, changing nothing, when a tap is installed.
bool InstallPortTap(PortTap* tap);
// Removes tap when it is the one installed, then waits until no call into it
// is under way, so the caller may destroy it afterwards. Never call it from
// inside a tap call.
void RemovePortTap(PortTap* tap);

namespace port_tap_detail {
extern std::atomic<PortTap*> g_tap;
PortTap* Enter();
void Leave();
} // namespace port_tap_detail

// One call into the installed tap: `if (PortTapCall tap; tap) tap->Sent(...)`.
// Keeps the tap from being removed under the call while it lives.
class PortTapCall {
public:
    PortTapCall() {
        if (port_tap_detail::g_tap.load(std::memory_order_relaxed) != nullptr) {
            m_tap = port_tap_detail::Enter();
        }
    }
    ~PortTapCall() {
        if (m_tap != nullptr) {
            port_tap_detail::Leave();
        }
    }
    PortTapCall(const PortTapCall&) = delete;
    PortTapCall& operator=(const PortTapCall&) = delete;

    explicit operator bool() const { return m_tap != nullptr; }
    PortTap* operator->() const { return m_tap; }

private:
    PortTap* m_tap = nullptr;
};

} // namespace ruvo
