// Only the kernel's termios2 definitions here: <termios.h> would clash.
#include <asm/termbits.h>

#include "port/PosixSerialDevice.h"

#include "port/PosixLineSettings.h"
#include "port/ReadTimer.h"
#include "port/WriteTimer.h"

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <fcntl.h>
#include <linux/serial.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <thread>
#include <unistd.h>

namespace ruvo {

namespace {

using Clock = std::chrono::steady_clock;

// Rounds up, so that 0.3 ms left gives 1 and not 0: a wait of 0 just before the deadline would
// make the caller spin. A deadline that has passed gives 0.
int RemainingMs(Clock::time_point deadline) {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left > 0 ? static_cast<int>(left) : 0;
}

PortError OpenError(int err, const std::string& path) {
    PortError error = MakeOsError(err, path);
    // A port in use shows in two ways: open fails with EBUSY when the other side set TIOCEXCL,
    // flock with EWOULDBLOCK when it holds the lock. Both end as EBUSY with one message.
    if (err == EBUSY || err == EWOULDBLOCK) {
        error = PortError{PortErrorKind::OsError, EBUSY, path + ": in use by another program"};
    } else if (err == ENOTTY) {
        error = PortError{PortErrorKind::CallerError, ENOTTY, path + ": not a serial device"};
    }
    return error;
}

} // namespace

std::unique_ptr<PosixSerialDevice> PosixSerialDevice::Open(const std::string& path,
                                                           PortError& error) {
    // O_NONBLOCK keeps the open from waiting for carrier, and makes read and write return EAGAIN,
    // so that all waiting is done in poll, where Close can end it. O_NOCTTY keeps the tty from
    // becoming the program's controlling terminal.
    const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        error = OpenError(errno, path);
        return nullptr;
    }
    auto saved = std::make_unique<termios2>();
    // Also the test for a tty: a plain file fails here with ENOTTY. The settings read are the ones
    // Close puts back.
    if (::ioctl(fd, TCGETS2, saved.get()) != 0) {
        error = OpenError(errno, path);
        ::close(fd);
        return nullptr;
    }
    // flock binds root as well, which TIOCEXCL does not.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        error = OpenError(errno, path);
        ::close(fd);
        return nullptr;
    }
    ::ioctl(fd, TIOCEXCL);
    // MakeRaw works on a copy, since *saved must stay as found.
    termios2 raw = *saved;
    MakeRaw(raw);
    const int wakeFd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (::ioctl(fd, TCSETS2, &raw) != 0 || wakeFd < 0) {
        error = OpenError(errno, path);
        if (wakeFd >= 0) {
            ::close(wakeFd);
        }
        ::ioctl(fd, TIOCNXCL);
        ::close(fd);
        return nullptr;
    }
    // From here on the device owns both descriptors and its destructor releases them. The failure
    // paths above have to close them by hand.
    std::unique_ptr<PosixSerialDevice> device(
        new PosixSerialDevice(fd, wakeFd, path, std::move(saved)));
    // The kernel's error counters run on from before this open. Taking them as the starting point
    // keeps QueueStatus from reporting old errors.
    device->ReadErrorCounts(device->m_counts);
    return device;
}

PosixSerialDevice::PosixSerialDevice(int fd, int wakeFd, std::string path,
                                     std::unique_ptr<termios2> saved)
    : m_fd(fd), m_wakeFd(wakeFd), m_path(std::move(path)), m_saved(std::move(saved)) {}

PosixSerialDevice::~PosixSerialDevice() {
    // An error while closing is lost here; a caller that wants it calls Close itself.
    PortError ignored;
    Close(ignored);
}

// The caller's Call must live until its last use of m_fd or m_wakeFd, because Close releases both
// once the calls have left the gate.
bool PosixSerialDevice::Usable(const Call& call, PortError& error) const {
    if (!call.Ok()) {
        error = MakeCallerError(m_path + ": port closed");
        return false;
    }
    if (m_hungUp) {
        error = PortError{PortErrorKind::OsError, EIO, m_path + ": device has gone away"};
        return false;
    }
    return true;
}

// These three values mean that the device itself is gone. m_hungUp is never cleared again, so a
// device that returns needs a new object from Open. Other errors leave the port usable.
PortError PosixSerialDevice::Fail(int err, const char* what) {
    if (err == EIO || err == ENXIO || err == ENODEV) {
        m_hungUp = true;
    }
    return MakeOsError(err, m_path + ": " + what);
}

// Watches m_wakeFd as well, so Close ends the sleep. With no time-out and no wakeFd it returns at
// once instead of sleeping until Close.
void PosixSerialDevice::SleepUnlessClosed(int ms, int wakeFd) const {
    if (ms == 0 || (ms < 0 && wakeFd < 0)) {
        return;
    }
    pollfd fds[2] = {{m_wakeFd, POLLIN, 0}, {wakeFd, POLLIN, 0}};
    ::poll(fds, 2, ms);
}

// Not every tty driver keeps these counters. On failure counts is left as it was.
bool PosixSerialDevice::ReadErrorCounts(ErrorCounts& counts) const {
    serial_icounter_struct ic{};
    if (::ioctl(m_fd, TIOCGICOUNT, &ic) != 0) {
        return false;
    }
    counts = ErrorCounts{ic.frame, ic.parity, ic.overrun, ic.brk, ic.buf_overrun};
    return true;
}

bool PosixSerialDevice::Apply(const DCB& dcb, PortError& error) {
    Call call(m_gate);
    if (!Usable(call, error)) {
        return false;
    }
    // Held from the first read of the settings to the last modem line, so that two Apply calls
    // cannot mix and got shows what this call has set.
    std::lock_guard lock(m_configMutex);
    termios2 before{};
    if (::ioctl(m_fd, TCGETS2, &before) != 0) {
        error = Fail(errno, "reading line settings");
        return false;
    }
    // Starts from the current settings, so whatever DcbToTermios2 does not touch keeps its value.
    termios2 wanted = before;
    if (!DcbToTermios2(dcb, wanted, error)) {
        return false;
    }
    if (::ioctl(m_fd, TCSETS2, &wanted) != 0) {
        error = Fail(errno, "setting line settings");
        return false;
    }
    // TCSETS2 can succeed although the driver took only part of the settings, so they are read
    // back and compared. On a mismatch the settings from before are put back.
    termios2 got{};
    if (::ioctl(m_fd, TCGETS2, &got) != 0) {
        error = Fail(errno, "reading line settings");
        return false;
    }
    if (!LineKeeps(wanted, got, error)) {
        ::ioctl(m_fd, TCSETS2, &before);
        return false;
    }
    // TIOCMBIS and TIOCMBIC take the address of the bit mask, hence the named constants.
    const int dtr = TIOCM_DTR;
    const int rts = TIOCM_RTS;
    const bool dtrOn = dcb.fDtrControl == DTR_CONTROL_ENABLE;
    // RTS is raised for handshake too, not only for a fixed on; DTR is raised for
    // DTR_CONTROL_ENABLE alone.
    const bool rtsOn = dcb.fRtsControl != RTS_CONTROL_DISABLE;
    for (const auto& [bit, on] : {std::pair{&dtr, dtrOn}, std::pair{&rts, rtsOn}}) {
        // A device without modem lines, such as a pseudo-terminal, still accepts the settings:
        // errors of kind Unsupported are passed over here, while SetLine reports them.
        if (::ioctl(m_fd, on ? TIOCMBIS : TIOCMBIC, bit) != 0 &&
            PortErrorKindOf(errno) != PortErrorKind::Unsupported) {
            error = Fail(errno, "setting modem lines");
            return false;
        }
    }
    return true;
}

bool PosixSerialDevice::SetTimeouts(const COMMTIMEOUTS& timeouts, PortError& error) {
    Call call(m_gate);
    if (!Usable(call, error)) {
        return false;
    }
    std::lock_guard lock(m_configMutex);
    // Nothing goes to the device. Read and Write copy the time-outs when they start, so a change
    // counts from the next call on.
    m_timeouts = timeouts;
    return true;
}

bool PosixSerialDevice::Read(void* p, size_t n, size_t& done, PortError& error) {
    done = 0;
    Call call(m_gate);
    if (!Usable(call, error)) {
        return false;
    }
    // Held through the waits too, so the bytes of one Read are not shared out among threads.
    // ReadWaiting takes the same mutex and waits for a Read under way; Write has its own, so both
    // directions run at once.
    std::lock_guard reader(m_readMutex);
    COMMTIMEOUTS timeouts;
    {
        // Released before any waiting, or a blocked Read would hold up SetTimeouts, Apply and
        // QueueStatus.
        std::lock_guard lock(m_configMutex);
        timeouts = m_timeouts;
    }
    auto* bytes = static_cast<std::uint8_t*>(p);
    ReadTimer timer(timeouts, n, Clock::now());
    // Reads first and asks the timer only when nothing is waiting, so bytes already there are
    // delivered whatever the time-outs. With n 10 and 4 bytes waiting, the first round gives done
    // 4, the second EAGAIN, and the timer then decides whether to wait for the other 6.
    while (done < n) {
        const ssize_t r = ::read(m_fd, bytes + done, n - done);
        if (r > 0) {
            done += static_cast<size_t>(r);
            timer.OnBytes(Clock::now());
            continue;
        }
        // Zero counts as a hang-up; a line that is merely idle gives EAGAIN.
        if (r == 0) {
            error = Fail(EIO, "reading (hang-up)");
            return false;
        }
        if (errno == EINTR) {
            continue;
        }
        if (errno != EAGAIN) {
            error = Fail(errno, "reading");
            return false;
        }
        const int wait = timer.NextWaitMs(done, Clock::now());
        // Time is up, which is a success: the caller sees it from done being less than n.
        if (wait == 0) {
            break;
        }
        pollfd fds[2] = {{m_fd, POLLIN, 0}, {m_wakeFd, POLLIN, 0}};
        // An interrupted poll goes round again, and the timer works out the wait anew from the
        // current time.
        if (::poll(fds, 2, wait) < 0 && errno != EINTR) {
            error = Fail(errno, "waiting for data");
            return false;
        }
        if (fds[1].revents != 0) {
            error = MakeCallerError(m_path + ": port closed while reading");
            return false;
        }
        // POLLHUP/POLLERR fall through to read(), which reports them.
    }
    return true;
}

bool PosixSerialDevice::Write(const void* p, size_t n, size_t& done, PortError& error) {
    done = 0;
    Call call(m_gate);
    if (!Usable(call, error)) {
        return false;
    }
    // Held for the whole block, which may take several writes to the kernel.
    std::lock_guard writer(m_writeMutex);
    COMMTIMEOUTS timeouts;
    {
        std::lock_guard lock(m_configMutex);
        timeouts = m_timeouts;
    }
    // One timer covers the whole block, and progress does not restart it.
    const WriteTimer timer(timeouts, n, Clock::now());
    const auto* bytes = static_cast<const std::uint8_t*>(p);
    while (done < n) {
        const ssize_t r = ::write(m_fd, bytes + done, n - done);
        // done counts bytes the kernel has accepted; they may still be queued and not yet on the
        // line.
        if (r > 0) {
            done += static_cast<size_t>(r);
            continue;
        }
        if (r < 0 && errno == EINTR) {
            continue;
        }
        if (r < 0 && errno != EAGAIN) {
            error = Fail(errno, "writing");
            return false;
        }
        // A result of 0 from write gets here as EAGAIN does, and waits instead of spinning. Unlike
        // in Read, running out of time is a failure, with done telling how much was accepted.
        const int wait = timer.RemainingMs(Clock::now());
        if (wait == 0) {
            error = MakeOsError(ETIMEDOUT, m_path + ": writing");
            return false;
        }
        pollfd fds[2] = {{m_fd, POLLOUT, 0}, {m_wakeFd, POLLIN, 0}};
        if (::poll(fds, 2, wait) < 0 && errno != EINTR) {
            error = Fail(errno, "waiting to write");
            return false;
        }
        if (fds[1].revents != 0) {
            error = MakeCallerError(m_path + ": port closed while writing");
            return false;
        }
        // If POLLOUT is set as well, the next write is tried and reports the error itself.
        if ((fds[0].revents & (POLLHUP | POLLERR | POLLNVAL)) != 0 &&
            (fds[0].revents & POLLOUT) == 0) {
            error = Fail(EIO, "writing (hang-up)");
            return false;
        }
    }
    return true;
}

bool PosixSerialDevice::QueueStatus(COMSTAT& stat, DWORD& errors, PortError& error) {
    stat = COMSTAT{};
    errors = 0;
    Call call(m_gate);
    if (!Usable(call, error)) {
        return false;
    }
    int in = 0;
    if (::ioctl(m_fd, FIONREAD, &in) != 0) {
        error = Fail(errno, "counting received bytes");
        return false;
    }
    int out = 0;
    // The output count is optional: a driver that cannot tell counts as having an empty queue,
    // while a failing input count fails the call.
    if (::ioctl(m_fd, TIOCOUTQ, &out) != 0) {
        out = 0;
    }
    stat.cbInQue = in > 0 ? static_cast<DWORD>(in) : 0;
    stat.cbOutQue = out > 0 ? static_cast<DWORD>(out) : 0;

    // Comparing and storing the counters must be one step, so that an error is reported to one
    // caller only. With 3 framing errors stored and 5 read, CE_FRAME is set and 5 stored; the next
    // call reports none. Testing for a difference, not for a greater value, still works when a
    // counter wraps.
    std::lock_guard lock(m_configMutex);
    ErrorCounts now;
    if (ReadErrorCounts(now)) {
        if (now.frame != m_counts.frame) {
            errors |= CE_FRAME;
        }
        if (now.parity != m_counts.parity) {
            errors |= CE_RXPARITY;
        }
        if (now.overrun != m_counts.overrun) {
            errors |= CE_OVERRUN;
        }
        if (now.brk != m_counts.brk) {
            errors |= CE_BREAK;
        }
        if (now.bufOverrun != m_counts.bufOverrun) {
            errors |= CE_RXOVER;
        }
        m_counts = now;
    }
    return true;
}

bool PosixSerialDevice::Purge(PurgeWhich which, PortError& error) {
    Call call(m_gate);
    if (!Usable(call, error)) {
        return false;
    }
    // Takes neither the read nor the write mutex, so it works while another thread is blocked in
    // Read or Write.
    if (::ioctl(m_fd, TCFLSH, which == PurgeWhich::Rx ? TCIFLUSH : TCOFLUSH) != 0) {
        error = Fail(errno, "discarding buffered data");
        return false;
    }
    return true;
}

bool PosixSerialDevice::SetLine(ModemLine line, bool on, PortError& error) {
    Call call(m_gate);
    if (!Usable(call, error)) {
        return false;
    }
    // The two requests set or clear only the bits given, so the other line keeps its level without
    // being read first.
    const int bit = line == ModemLine::Rts ? TIOCM_RTS : TIOCM_DTR;
    if (::ioctl(m_fd, on ? TIOCMBIS : TIOCMBIC, &bit) != 0) {
        error = Fail(errno, line == ModemLine::Rts ? "switching RTS" : "switching DTR");
        return false;
    }
    return true;
}

bool PosixSerialDevice::GetModemStatus(DWORD& bits, PortError& error) {
    bits = 0;
    Call call(m_gate);
    if (!Usable(call, error)) {
        return false;
    }
    int lines = 0;
    if (::ioctl(m_fd, TIOCMGET, &lines) != 0) {
        error = Fail(errno, "reading modem lines");
        return false;
    }
    // The kernel's carrier bit, TIOCM_CAR, is what the records call RLSD.
    bits = ((lines & TIOCM_CTS) ? MS_CTS_ON : 0) | ((lines & TIOCM_DSR) ? MS_DSR_ON : 0) |
           ((lines & TIOCM_RNG) ? MS_RING_ON : 0) | ((lines & TIOCM_CAR) ? MS_RLSD_ON : 0);
    return true;
}

bool PosixSerialDevice::ReadWaiting(void* p, size_t n, size_t& done, PortError& error) {
    done = 0;
    Call call(m_gate);
    if (!Usable(call, error)) {
        return false;
    }
    std::lock_guard reader(m_readMutex);
    for (;;) {
        // With n 0 the device is not read at all, as a result of 0 would be taken for a hang-up.
        const ssize_t r = n == 0 ? 0 : ::read(m_fd, p, n);
        if (r > 0) {
            done = static_cast<size_t>(r);
            return true;
        }
        if (r == 0) {
            if (n == 0) {
                return true;
            }
            error = Fail(EIO, "reading (hang-up)");
            return false;
        }
        if (errno == EAGAIN) {
            return true;
        }
        if (errno != EINTR) {
            error = Fail(errno, "reading");
            return false;
        }
    }
}

bool PosixSerialDevice::WaitReadable(int ms, int wakeFd) {
    const bool bounded = ms >= 0;
    // Fixed once, so that interruptions do not lengthen the wait: with ms 100 and a signal after
    // 40 ms, the next poll gets 60. A negative ms makes left() return -1, poll's wait without end.
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(bounded ? ms : 0);
    auto left = [&] { return bounded ? RemainingMs(deadline) : -1; };
    Call call(m_gate);
    if (!call.Ok()) {
        // Close is under way: nothing to wait on but the caller's wake-up.
        WaitForWakeup(wakeFd, ms);
        return false;
    }
    // m_fd is left out of this wait, since poll reports a hung-up tty at once every time.
    if (m_hungUp) {
        SleepUnlessClosed(left(), wakeFd);
        return false;
    }
    pollfd fds[3] = {{m_fd, POLLIN, 0}, {m_wakeFd, POLLIN, 0}, {wakeFd, POLLIN, 0}};
    int r = 0;
    while ((r = ::poll(fds, 3, left())) < 0 && errno == EINTR) {
    }
    // Close comes before data: once m_wakeFd is readable the answer is false even with bytes
    // waiting.
    if (r <= 0 || fds[1].revents != 0) {
        return false;
    }
    if ((fds[0].revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) {
        // Data received before the hang-up can still be read; after that the
        // device is gone and must not look readable forever.
        int in = 0;
        if (::ioctl(m_fd, FIONREAD, &in) == 0 && in > 0) {
            return true;
        }
        // Returned at once: the caller is to tell of the loss, and the next
        // wait sleeps.
        m_hungUp = true;
        return false;
    }
    // Data wins over the caller's wake-up when both are there; wakeFd alone gives false.
    return (fds[0].revents & POLLIN) != 0;
}

// Uses no descriptor and so needs no Call; it can be asked after Close too.
std::optional<std::string> PosixSerialDevice::GoneReason() const {
    if (!m_hungUp) {
        return std::nullopt;
    }
    return m_path + ": device has gone away";
}

void PosixSerialDevice::DrainOutput() const {
    // The saved termios may have another speed: let queued bytes leave first,
    // but never wait long on a line that flow control holds.
    const Clock::time_point deadline = Clock::now() + std::chrono::seconds(1);
    int out = 0;
    // Looks every 10 ms. At 9600 baud with 10 bits a byte, 40 queued bytes take about 42 ms, or
    // some five sleeps. A failing TIOCOUTQ ends the wait as well.
    while (!m_hungUp && ::ioctl(m_fd, TIOCOUTQ, &out) == 0 && out > 0 && Clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

bool PosixSerialDevice::Close(PortError& error) {
    // Nothing reads the eventfd, so this one write keeps it readable and ends every poll that
    // watches it, in whatever thread.
    const auto wake = [this] {
        const std::uint64_t one = 1;
        [[maybe_unused]] const ssize_t w = ::write(m_wakeFd, &one, sizeof one);
    };
    // The first function ends the waits, the second releases the device after the calls have left,
    // so m_wakeFd stays open while someone may still poll it. Draining comes before the old
    // settings return, and both come before the descriptor is closed. A device that has gone away
    // skips the two.
    m_gate.Close(wake, [this, &error] {
        if (!m_hungUp) {
            DrainOutput();
            ::ioctl(m_fd, TCSETS2, m_saved.get());
        }
        ::ioctl(m_fd, TIOCNXCL);
        ::close(m_wakeFd);
        // Linux releases the descriptor even when close reports an error, so
        // the device counts as closed either way; the error is still passed on.
        if (::close(m_fd) != 0 && errno != EINTR) {
            error = MakeOsError(errno, m_path + ": closing");
        }
    });
    return true;
}

} // namespace ruvo
