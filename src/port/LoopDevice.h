#pragma once
// The built-in loopback plug "loop": what is written is received back, and the
// plug wires RTS to CTS and DTR to DSR and DCD (RING stays off).
//
// Line settings are checked like a real port's (ValidateDcb) and then only
// steer the lines: DTR and RTS follow their control modes, RTS handshake keeps
// RTS up while the receive buffer has room. With CTS output flow on, a writer
// waits while CTS is down, as on a real plug (until RTS rises or the port
// closes). The receive buffer holds 1 MiB. A write never loses bytes: like a
// write to a cable whose far end holds off, it waits while the buffer is full
// until a reader makes room, the write time-out (WriteTimer) runs out or the
// port closes; a write that ends early fails and counts only what went in.
//
// One open per COM number at a time, like an exclusive device. Reads follow
// the COMMTIMEOUTS rules (ReadTimer) on a condition variable; Close wakes and
// fails every blocked call. WaitReadable polls a descriptor that every arrival
// (and Close) signals, so it can sleep beside a caller's wake-up.

#include "base/Wakeup.h"
#include "port/PortDevice.h"
#include "port/WriteTimer.h"

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>

namespace ruvo {

class LoopDevice final : public PortDevice {
public:
    static constexpr size_t kBufferSize = 1 << 20;

    static std::unique_ptr<LoopDevice> Open(WORD comNo, PortError& error);
    ~LoopDevice() override;

    bool Apply(const DCB& dcb, PortError& error) override;
    bool SetTimeouts(const COMMTIMEOUTS& timeouts, PortError& error) override;
    bool Read(void* p, size_t n, size_t& done, PortError& error) override;
    bool Write(const void* p, size_t n, size_t& done, PortError& error) override;
    bool QueueStatus(COMSTAT& stat, DWORD& errors, PortError& error) override;
    bool Purge(PurgeWhich which, PortError& error) override;
    bool SetLine(ModemLine line, bool on, PortError& error) override;
    bool GetModemStatus(DWORD& bits, PortError& error) override;
    bool ReadWaiting(void* p, size_t n, size_t& done, PortError& error) override;
    bool WaitReadable(int ms, int wakeFd) override;
    bool Close(PortError& error) override;

private:
    explicit LoopDevice(WORD comNo) : m_comNo(comNo) {}
    bool RtsLevel() const; // RTS as the plug sees it (mutex held)
    bool ClosedError(PortError& error) const;
    size_t RoomLocked() const; // bytes a writer may add now (mutex held)
    // Waits until a writer may add bytes or the port closes; false when the
    // write time-out ran out first.
    bool WaitForRoom(std::unique_lock<std::mutex>& lock, const WriteTimer& timer);

    const WORD m_comNo;
    mutable std::mutex m_mutex;
    std::condition_variable m_changed; // data, line or closed
    Wakeup m_arrived;                  // data arrived or closed, for WaitReadable
    std::mutex m_readMutex;
    std::mutex m_writeMutex;
    std::deque<std::uint8_t> m_buffer;
    COMMTIMEOUTS m_timeouts;
    DCB m_dcb;
    bool m_rts = false;
    bool m_dtr = false;
    bool m_closed = false;
};

} // namespace ruvo
