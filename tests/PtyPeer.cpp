/*
 * A reader thread collects what arrives on the pty master into m_received, while test threads wait
 * on m_arrived until enough has come. Both sides share the buffer and the flags m_held and
 * m_stopping under m_mutex. A change of flag is followed by Wake, whose byte in the pipe gets the
 * thread out of poll to look at the flags again.
 */
#include "PtyPeer.h"

#include "port/ComPort.h"
#include "port/PortMap.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>

namespace ruvo::test {

PtyPeer::PtyPeer(WORD portNo) : m_portNo(portNo) {
    if (!m_pty.Ok())
        return;
    // Non-blocking on both ends: the drain loop in ReadLoop ends when the pipe is empty, and Wake
    // cannot hang on a full one.
    if (pipe2(m_wakePipe, O_NONBLOCK | O_CLOEXEC) != 0)
        return;
    GetPortMap().SetEntry(portNo, m_pty.SlavePath());
    SetMainComNo(portNo);
    // Started last of the set-up, because the loop polls the wake pipe from its first round.
    m_reader = std::thread([this] { ReadLoop(); });
    m_ok = GetComPort(portNo).Open(portNo) != 0;
}

PtyPeer::~PtyPeer() {
    GetComPort(m_portNo).Close();
    GetPortMap().ClearEntry(m_portNo);
    // After an early return in the constructor there is no thread to join.
    if (m_reader.joinable()) {
        {
            std::lock_guard lock(m_mutex);
            m_stopping = true;
        }
        Wake();
        m_reader.join();
    }
    // Closed after the join, so that the thread never polls a closed descriptor.
    for (int fd : {m_wakePipe[0], m_wakePipe[1]})
        if (fd >= 0)
            close(fd);
}

void PtyPeer::Wake() {
    const char byte = 0;
    // The result may be ignored: if the pipe is full, the bytes in it already wake the reader.
    [[maybe_unused]] ssize_t n = write(m_wakePipe[1], &byte, 1);
}

void PtyPeer::ReadLoop() {
    char buffer[4096];
    for (;;) {
        bool held = false;
        int timeout = -1;
        {
            std::lock_guard lock(m_mutex);
            if (m_stopping)
                return;
            if (m_held) {
                // Rounded up, so that 0.4 ms left gives a timeout of 1 and not 0, which would lift
                // the hold early.
                const auto left = std::chrono::ceil<std::chrono::milliseconds>(
                    m_holdUntil - std::chrono::steady_clock::now());
                if (left.count() > 0) {
                    held = true;
                    timeout = static_cast<int>(left.count());
                } else {
                    m_held = false;
                }
            }
        }
        // While held only the wake pipe is watched: the master is left unread.
        pollfd fds[2] = {{m_wakePipe[0], POLLIN, 0}, {m_pty.Master(), POLLIN, 0}};
        if (poll(fds, held ? 1 : 2, timeout) < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        if (fds[0].revents) {
            char drain[64];
            while (read(m_wakePipe[0], drain, sizeof drain) > 0) {
            }
            // Back to the top, where the flags are read afresh under the lock.
            continue;
        }
        if (held)
            continue;
        if (fds[1].revents & POLLIN) {
            const ssize_t n = read(m_pty.Master(), buffer, sizeof buffer);
            if (n > 0) {
                std::lock_guard lock(m_mutex);
                m_received.append(buffer, static_cast<std::size_t>(n));
                m_arrived.notify_all();
                continue;
            }
        }
        // Hang-up (no slave open) or an error: wait for the next event without
        // spinning; the slave descriptor kept by this object prevents hang-ups.
        if (fds[1].revents & (POLLHUP | POLLERR | POLLNVAL))
            poll(fds, 1, 10);
    }
}

std::string PtyPeer::WaitForBytes(std::size_t count, std::chrono::milliseconds deadline) {
    std::unique_lock lock(m_mutex);
    // Bytes that came before the call count too. After the deadline the caller gets the shorter
    // text, and the buffer is kept either way.
    m_arrived.wait_for(lock, deadline, [&] { return m_received.size() >= count; });
    return m_received;
}

std::string PtyPeer::Take() {
    std::lock_guard lock(m_mutex);
    std::string all;
    all.swap(m_received);
    return all;
}

std::string PtyPeer::TakeUntil(char marker, std::chrono::milliseconds deadline) {
    std::unique_lock lock(m_mutex);
    // The marker counts only as the last byte: with '!' as marker, "ab!" ends the wait and gives
    // "ab", while "a!b" goes on waiting.
    m_arrived.wait_for(lock, deadline,
                       [&] { return !m_received.empty() && m_received.back() == marker; });
    std::string all;
    all.swap(m_received);
    if (!all.empty() && all.back() == marker)
        all.pop_back();
    return all;
}

std::size_t PtyPeer::ReceivedCount() {
    std::lock_guard lock(m_mutex);
    return m_received.size();
}

void PtyPeer::HoldReading(std::chrono::milliseconds deadline) {
    {
        std::lock_guard lock(m_mutex);
        m_held = true;
        m_holdUntil = std::chrono::steady_clock::now() + deadline;
    }
    Wake();
}

void PtyPeer::ResumeReading() {
    {
        std::lock_guard lock(m_mutex);
        m_held = false;
    }
    Wake();
}

} // namespace ruvo::test
