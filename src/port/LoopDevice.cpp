/*
 * Plays a serial port with a loop-back plug in memory: Write appends to m_buffer and Read takes
 * from its front. The buffer, settings, line levels and closed flag are shared under m_mutex.
 * Changes that can free a blocked Read or Write notify m_changed, while m_arrived wakes
 * WaitReadable, which sleeps in poll and cannot wait on a condition variable. Read and Write first
 * take a mutex of their own, then m_mutex; keep that order. Open reserves the port's name and
 * Close gives it back.
 */
#include "port/LoopDevice.h"

#include "port/OpenNames.h"
#include "port/ReadTimer.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <poll.h>
#include <string>

namespace ruvo {

namespace {

using Clock = std::chrono::steady_clock;

std::string LoopName(WORD comNo) {
    return "loop (COM" + std::to_string(comNo) + ")";
}

} // namespace

std::unique_ptr<LoopDevice> LoopDevice::Open(WORD comNo, PortError& error) {
    if (!OpenDeviceNames().Reserve(LoopName(comNo))) {
        error = PortError{PortErrorKind::OsError, EBUSY, LoopName(comNo) + ": already open"};
        return nullptr;
    }
    return std::unique_ptr<LoopDevice>(new LoopDevice(comNo));
}

LoopDevice::~LoopDevice() {
    PortError ignored;
    Close(ignored);
}

// Returns false so that a caller can fail with its result directly.
bool LoopDevice::ClosedError(PortError& error) const {
    error = MakeCallerError(LoopName(m_comNo) + ": port closed");
    return false;
}

// Called with m_mutex held. Under handshake the level follows the buffer, so a value stored by
// SetLine has no effect until another RTS mode is applied.
bool LoopDevice::RtsLevel() const {
    if (m_dcb.fRtsControl == RTS_CONTROL_HANDSHAKE) {
        return m_buffer.size() < kBufferSize;
    }
    return m_rts;
}

bool LoopDevice::Apply(const DCB& dcb, PortError& error) {
    if (!ValidateDcb(dcb, error)) {
        return false;
    }
    std::lock_guard lock(m_mutex);
    if (m_closed) {
        return ClosedError(error);
    }
    m_dcb = dcb;
    m_dtr = dcb.fDtrControl == DTR_CONTROL_ENABLE;
    // Handshake and toggle count as raised too. A level set earlier through SetLine is overwritten
    // here.
    m_rts = dcb.fRtsControl != RTS_CONTROL_DISABLE;
    // The new settings may drop CTS flow or raise RTS, which frees a writer waiting for room.
    m_changed.notify_all();
    return true;
}

bool LoopDevice::SetTimeouts(const COMMTIMEOUTS& timeouts, PortError& error) {
    std::lock_guard lock(m_mutex);
    if (m_closed) {
        return ClosedError(error);
    }
    m_timeouts = timeouts;
    return true;
}

bool LoopDevice::Read(void* p, size_t n, size_t& done, PortError& error) {
    done = 0;
    // Held for the whole call, waits included, so that two readers cannot split one block between
    // them.
    std::lock_guard reader(m_readMutex);
    std::unique_lock lock(m_mutex);
    if (m_closed) {
        return ClosedError(error);
    }
    auto* bytes = static_cast<std::uint8_t*>(p);
    ReadTimer timer(m_timeouts, n, Clock::now());
    while (done < n) {
        if (!m_buffer.empty()) {
            const size_t take = std::min(n - done, m_buffer.size());
            std::copy_n(m_buffer.begin(), take, bytes + done);
            m_buffer.erase(m_buffer.begin(), m_buffer.begin() + static_cast<std::ptrdiff_t>(take));
            done += take;
            timer.OnBytes(Clock::now());
            m_changed.notify_all(); // room for a writer held by flow control
            continue;
        }
        // 0 ends the read as a success with what has come: asked for 10 with 4 received, it
        // returns true and done is 4. A negative value waits without bound.
        const int wait = timer.NextWaitMs(done, Clock::now());
        if (wait == 0) {
            break;
        }
        auto ready = [this] { return m_closed || !m_buffer.empty(); };
        if (wait < 0) {
            m_changed.wait(lock, ready);
        } else {
            m_changed.wait_for(lock, std::chrono::milliseconds(wait), ready);
        }
        // Close has emptied the buffer, so the read fails here, though done still counts bytes
        // copied earlier.
        if (m_closed) {
            return ClosedError(error);
        }
    }
    return true;
}

bool LoopDevice::Write(const void* p, size_t n, size_t& done, PortError& error) {
    done = 0;
    std::lock_guard writer(m_writeMutex);
    std::unique_lock lock(m_mutex);
    // One timer serves the whole block, so waiting for room several times does not extend the
    // deadline.
    const WriteTimer timer(m_timeouts, n, Clock::now());
    const auto* bytes = static_cast<const std::uint8_t*>(p);
    while (done < n) {
        if (m_closed) {
            return ClosedError(error);
        }
        const size_t room = RoomLocked();
        if (room == 0) {
            if (!WaitForRoom(lock, timer)) {
                error = MakeOsError(ETIMEDOUT, LoopName(m_comNo) + ": writing");
                return false;
            }
            continue;
        }
        // A block larger than the room goes in pieces: 25 bytes with room for 10 puts 10, then
        // waits for a reader to make space. After a time-out done tells how many went in.
        const size_t put = std::min(n - done, room);
        m_buffer.insert(m_buffer.end(), bytes + done, bytes + done + put);
        done += put;
        m_changed.notify_all();
        m_arrived.Signal();
    }
    return true;
}

size_t LoopDevice::RoomLocked() const {
    // CTS is wired to RTS: with CTS output flow the plug stops us while our
    // own RTS is down (handshake: while the buffer is full).
    if (m_dcb.fOutxCtsFlow && !RtsLevel()) {
        return 0;
    }
    // The min keeps the unsigned subtraction from wrapping.
    return kBufferSize - std::min(kBufferSize, m_buffer.size());
}

bool LoopDevice::WaitForRoom(std::unique_lock<std::mutex>& lock, const WriteTimer& timer) {
    // Closing also ends the wait with true; Write then finds m_closed at the top of its loop and
    // fails.
    auto ready = [this] { return m_closed || RoomLocked() > 0; };
    if (!timer.Bounded()) {
        m_changed.wait(lock, ready);
        return true;
    }
    return m_changed.wait_until(lock, timer.Deadline(), ready);
}

bool LoopDevice::QueueStatus(COMSTAT& stat, DWORD& errors, PortError& error) {
    stat = COMSTAT{};
    // Nothing is ever lost on the plug: no line errors to report.
    errors = 0;
    std::lock_guard lock(m_mutex);
    if (m_closed) {
        return ClosedError(error);
    }
    stat.cbInQue = static_cast<DWORD>(m_buffer.size());
    stat.fCtsHold = m_dcb.fOutxCtsFlow && !RtsLevel();
    return true;
}

bool LoopDevice::Purge(PurgeWhich which, PortError& error) {
    std::lock_guard lock(m_mutex);
    if (m_closed) {
        return ClosedError(error);
    }
    // Written bytes arrive at once: there is never anything left to send.
    if (which == PurgeWhich::Rx) {
        m_buffer.clear();
        m_changed.notify_all();
    }
    return true;
}

bool LoopDevice::SetLine(ModemLine line, bool on, PortError& error) {
    std::lock_guard lock(m_mutex);
    if (m_closed) {
        return ClosedError(error);
    }
    (line == ModemLine::Rts ? m_rts : m_dtr) = on;
    // Raising RTS can release a writer held by CTS output flow.
    m_changed.notify_all();
    return true;
}

bool LoopDevice::GetModemStatus(DWORD& bits, PortError& error) {
    bits = 0;
    std::lock_guard lock(m_mutex);
    if (m_closed) {
        return ClosedError(error);
    }
    // DTR feeds DSR and RLSD as RTS feeds CTS. With the default DCB applied, DTR is up and RTS
    // down, giving 0xA0; raising RTS makes it 0xB0.
    bits = (RtsLevel() ? MS_CTS_ON : 0) | (m_dtr ? (MS_DSR_ON | MS_RLSD_ON) : 0);
    return true;
}

bool LoopDevice::ReadWaiting(void* p, size_t n, size_t& done, PortError& error) {
    done = 0;
    // Waits behind a Read in progress, so it cannot take bytes out of the middle of that block.
    std::lock_guard reader(m_readMutex);
    std::lock_guard lock(m_mutex);
    if (m_closed) {
        return ClosedError(error);
    }
    done = std::min(n, m_buffer.size());
    std::copy_n(m_buffer.begin(), done, static_cast<std::uint8_t*>(p));
    m_buffer.erase(m_buffer.begin(), m_buffer.begin() + static_cast<std::ptrdiff_t>(done));
    if (done > 0) {
        m_changed.notify_all(); // room for a writer held by flow control
    }
    return true;
}

bool LoopDevice::WaitReadable(int ms, int wakeFd) {
    bool closed = false;
    {
        std::lock_guard lock(m_mutex);
        if (!m_closed && !m_buffer.empty()) {
            return true;
        }
        closed = m_closed;
        m_arrived.Drain(); // under the lock: a later arrival signals again
    }
    if (closed) {
        WaitForWakeup(wakeFd, ms);
        return false;
    }
    // poll skips a negative descriptor, so a wakeFd of -1 needs no special case.
    pollfd fds[2] = {{m_arrived.Fd(), POLLIN, 0}, {wakeFd, POLLIN, 0}};
    while (::poll(fds, 2, ms) < 0 && errno == EINTR) {
    }
    // Looks again because poll also returns for wakeFd, a time-out or Close, and another reader
    // may have taken the bytes meanwhile.
    std::lock_guard lock(m_mutex);
    return !m_closed && !m_buffer.empty();
}

bool LoopDevice::Close(PortError&) {
    {
        std::lock_guard lock(m_mutex);
        // The destructor closes again after an explicit Close. Releasing the name twice could free
        // it under a newer device that has reserved it since.
        if (m_closed) {
            return true;
        }
        m_closed = true;
        m_buffer.clear();
        // Wakes blocked reads and writes, which then see m_closed and fail; the signal below does
        // the same for WaitReadable.
        m_changed.notify_all();
        m_arrived.Signal();
    }
    OpenDeviceNames().Release(LoopName(m_comNo));
    return true;
}

} // namespace ruvo
