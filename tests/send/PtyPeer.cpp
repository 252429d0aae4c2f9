/*
 * Plays the far end of a serial line for tests: a pseudo-terminal pair stands behind a mapped port
 * number, and a thread collects the bytes that arrive on its master side. The constructor maps the
 * slave's path before it opens the port, because the port finds its device through that map. The
 * thread and the waiting callers share m_received under m_mutex. Destruction runs in order: close
 * the port, wake the thread through the stop pipe, join it, then close the descriptors it polled.
 */
#include "PtyPeer.h"

#include "port/ComPort.h"
#include "port/PortMap.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>

namespace ruvo::test {

PtyPeer::PtyPeer(WORD portNo) : m_portNo(portNo) {
    char name[256] = {};
    if (openpty(&m_master, &m_slave, name, nullptr, nullptr) != 0)
        return;
    m_slavePath = name;
    if (pipe(m_stopPipe) != 0)
        return;
    GetPortMap().SetEntry(portNo, m_slavePath);
    SetMainComNo(portNo);
    m_reader = std::thread([this] { ReadLoop(); });
    m_ok = GetComPort(portNo).Open(portNo) != 0;
}

PtyPeer::~PtyPeer() {
    GetComPort(m_portNo).Close();
    GetPortMap().ClearEntry(m_portNo);
    if (m_reader.joinable()) {
        const char stop = 0;
        // ReadLoop polls without a timeout, so without this byte the join below could wait
        // forever.
        [[maybe_unused]] ssize_t n = write(m_stopPipe[1], &stop, 1);
        m_reader.join();
    }
    for (int fd : {m_master, m_slave, m_stopPipe[0], m_stopPipe[1]})
        if (fd >= 0)
            close(fd);
}

void PtyPeer::ReadLoop() {
    char buffer[4096];
    for (;;) {
        pollfd fds[2] = {{m_master, POLLIN, 0}, {m_stopPipe[0], POLLIN, 0}};
        if (poll(fds, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        // Tested before the data, so a stop wins even while bytes are still arriving.
        if (fds[1].revents)
            return;
        if (fds[0].revents & POLLIN) {
            const ssize_t n = read(m_master, buffer, sizeof buffer);
            if (n > 0) {
                std::lock_guard lock(m_mutex);
                m_received.append(buffer, static_cast<std::size_t>(n));
                m_arrived.notify_all();
                continue;
            }
        }
        // Hang-up (no slave open) or an error: wait for the next event without
        // spinning; the slave descriptor kept by this object prevents hang-ups.
        if (fds[0].revents & (POLLHUP | POLLERR | POLLNVAL)) {
            pollfd stop = {m_stopPipe[0], POLLIN, 0};
            poll(&stop, 1, 10);
            if (stop.revents)
                return;
        }
    }
}

std::string PtyPeer::WaitForBytes(std::size_t count, std::chrono::milliseconds deadline) {
    std::unique_lock lock(m_mutex);
    // A timeout is no error here: the caller gets whatever has arrived, perhaps fewer than count
    // bytes, and the text stays stored until Take.
    m_arrived.wait_for(lock, deadline, [&] { return m_received.size() >= count; });
    return m_received;
}

std::string PtyPeer::Take() {
    std::lock_guard lock(m_mutex);
    std::string all;
    all.swap(m_received);
    return all;
}

} // namespace ruvo::test
