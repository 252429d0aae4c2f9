#pragma once
// A tty device (serial adapter, legacy UART, pseudo-terminal) as a port.
//
// Open: O_RDWR | O_NOCTTY | O_NONBLOCK; exclusive against other programs by
// flock (which binds root too) and TIOCEXCL; the line's termios is saved and the
// line made raw at once, so even a rejected DCB leaves an 8-bit clean line.
// Close drains what is still queued for sending (bounded to about a second),
// restores the saved termios, clears TIOCEXCL and closes.
//
// Reads and writes never block in the kernel: they wait in poll, together
// with an eventfd that Close signals, so a Close from another thread ends them
// at once. Reads end by the COMMTIMEOUTS rules (ReadTimer); writes wait without
// bound unless write time-outs are set. A hang-up (EIO, end of file, POLLHUP
// without data) marks the device gone: every later call fails with EIO; the
// WaitReadable that finds it returns at once, so a receiver that only reads
// tells of the loss as a writer does, and the later ones wait for the
// caller's wake-up or Close.
//
// Modem-line calls on a device without modem lines (pseudo-terminals) fail with
// an Unsupported error; Apply ignores that for the DTR/RTS levels it sets, since
// there is no line to set.

#include "port/CallGate.h"
#include "port/PortDevice.h"

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>

struct termios2;

namespace ruvo {

class PosixSerialDevice final : public PortDevice {
public:
    static std::unique_ptr<PosixSerialDevice> Open(const std::string& path, PortError& error);
    ~PosixSerialDevice() override;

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
    std::optional<std::string> GoneReason() const override;
    bool Close(PortError& error) override;

private:
    struct ErrorCounts {
        int frame = 0, parity = 0, overrun = 0, brk = 0, bufOverrun = 0;
    };
    using Call = CallGate::Call;

    PosixSerialDevice(int fd, int wakeFd, std::string path, std::unique_ptr<termios2> saved);

    bool Usable(const Call& call, PortError& error) const;
    PortError Fail(int err, const char* what);
    void SleepUnlessClosed(int ms, int wakeFd = -1) const;
    void DrainOutput() const;
    bool ReadErrorCounts(ErrorCounts& counts) const;

    const int m_fd;
    const int m_wakeFd;
    const std::string m_path;
    std::unique_ptr<termios2> m_saved;

    CallGate m_gate;
    std::atomic<bool> m_hungUp{false};

    std::mutex m_readMutex;   // one reader at a time: a block is not split
    std::mutex m_writeMutex;  // one writer at a time: blocks never interleave
    std::mutex m_configMutex; // guards m_timeouts, m_counts, line changes
    COMMTIMEOUTS m_timeouts;
    ErrorCounts m_counts;
};

} // namespace ruvo
