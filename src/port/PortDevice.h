#pragma once
// The device behind an open port: a POSIX tty (PosixSerialDevice), the
// built-in loopback plug (LoopDevice) or a serial server's port
// (NetworkDevice). CComPort drives every back end through this interface.
//
// Every member is safe to call from several threads at once. Close wakes the
// calls blocked in Read, Write and WaitReadable (they fail), waits for them to
// leave and only then releases the device, so no thread ever works on a
// released descriptor. A device that has gone away (hang-up, EIO) fails every
// later call; the first WaitReadable after it returns false at once, so that a
// caller that only waits learns of it (GoneReason), and every later one waits
// its bound, the caller's wake-up or Close, and returns false: a polling loop
// never spins and no wait ever holds Close up.
//
// Failures return false and fill the PortError argument.

#include "base/WinTypes.h"
#include "port/CommRecords.h"
#include "port/PortError.h"

#include <cstddef>
#include <memory>
#include <optional>
#include <string>

namespace ruvo {

enum class ModemLine { Rts, Dtr };
enum class PurgeWhich { Rx, Tx };

class PortDevice {
public:
    virtual ~PortDevice() = default;

    // Applies every DCB field the line can express; false (nothing changed)
    // when a field cannot be applied.
    virtual bool Apply(const DCB& dcb, PortError& error) = 0;
    virtual bool SetTimeouts(const COMMTIMEOUTS& timeouts, PortError& error) = 0;
    // Reads up to n bytes within the applied time-outs. A read that ends by
    // time-out is a success with *done < n.
    virtual bool Read(void* p, size_t n, size_t& done, PortError& error) = 0;
    // Writes n bytes as one block (blocks of different threads never mix).
    virtual bool Write(const void* p, size_t n, size_t& done, PortError& error) = 0;
    // Queue status; errors receives the line error flags gathered since the
    // last call (CE_*), which are thereby cleared.
    virtual bool QueueStatus(COMSTAT& stat, DWORD& errors, PortError& error) = 0;
    virtual bool Purge(PurgeWhich which, PortError& error) = 0;
    virtual bool SetLine(ModemLine line, bool on, PortError& error) = 0;
    // Sets a line as a reopened port restores it: like SetLine, but a back
    // end that would wait for the far end to confirm the level only sends it.
    virtual bool SendLine(ModemLine line, bool on, PortError& error) {
        return SetLine(line, on, error);
    }
    // MS_CTS_ON | MS_DSR_ON | MS_RING_ON | MS_RLSD_ON.
    virtual bool GetModemStatus(DWORD& bits, PortError& error) = 0;
    // Reads what is waiting now, up to n bytes, without waiting for more: one
    // look at the device where a count and a read would be two. *done 0 with
    // success when nothing is waiting.
    virtual bool ReadWaiting(void* p, size_t n, size_t& done, PortError& error) = 0;
    // True as soon as data is waiting (at once if some is); false after ms
    // without data (ms < 0: no time-out) or as soon as wakeFd (-1: none)
    // is readable, which is left for the caller to drain. A closed or hung-up
    // device waits on wakeFd alone and returns false.
    virtual bool WaitReadable(int ms, int wakeFd) = 0;
    // Why the device has gone away (hang-up, EIO, a dropped connection), once
    // it has: every later call fails. Lets a caller that only waits notice it.
    virtual std::optional<std::string> GoneReason() const { return std::nullopt; }
    // A serial server's port: its calls may wait for the network.
    virtual bool Remote() const { return false; }
    // Releases the device (restoring what Open changed on it).
    virtual bool Close(PortError& error) = 0;
};

// Opens the device named by a port map path: "loop" gives a loopback plug of
// its own for COM number comNo (one open per number at a time);
// "tcp://host:port" and "rfc2217://host:port" a serial server's port, whose
// waits for the network end at once when cancelFd (-1: none) is readable;
// anything else is a tty device path. nullptr on failure, with error filled.
std::unique_ptr<PortDevice> OpenPortDevice(const std::string& path, WORD comNo, PortError& error,
                                           int cancelFd = -1);

// Waits until wakeFd is readable or ms have passed (ms < 0: no time-out), for
// the devices that have nothing to wait on.
void WaitForWakeup(int wakeFd, int ms);

// Checks the DCB fields against what the back ends can apply: ranges, the
// stop-bit/data-bit pairs (1.5 only with 5 data bits, 2 not with 5), and the
// features no back end has (DSR flow and sensitivity, DTR handshake, RTS toggle,
// error and null replacement, abort on error). True when applicable.
bool ValidateDcb(const DCB& dcb, PortError& error);

} // namespace ruvo
