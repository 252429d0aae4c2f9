/*
 * Opens a pseudo-terminal pair and plays the far end on its non-blocking master, passing timed
 * reads and writes to the shared helpers.
 */
#include "PtyPair.h"

#include "PtyIo.h"

#include <chrono>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <unistd.h>

namespace ruvo::test {

PtyPair::PtyPair() {
    char name[256] = {};
    if (::openpty(&m_master, &m_slave, name, nullptr, nullptr) != 0) {
        // Both stay at -1 after a failure, so Ok() is false and the destructor closes nothing.
        m_master = m_slave = -1;
        return;
    }
    m_slavePath = name;
    ::fcntl(m_master, F_SETFL, ::fcntl(m_master, F_GETFL) | O_NONBLOCK);
}

PtyPair::~PtyPair() {
    CloseMaster();
    if (m_slave >= 0) {
        ::close(m_slave);
    }
}

void PtyPair::CloseMaster() {
    if (m_master >= 0) {
        ::close(m_master);
        // Lets a test hang up early without the destructor closing the descriptor twice.
        m_master = -1;
    }
}

bool PtyPair::WriteMaster(const std::string& bytes) {
    return WriteAll(m_master, bytes, std::chrono::seconds(20));
}

std::string PtyPair::ReadMaster(size_t n, int deadlineMs) {
    return ReadUpTo(m_master, n, std::chrono::milliseconds(deadlineMs));
}

bool PtyPair::MasterQuiet(int ms) {
    pollfd p{m_master, POLLIN, 0};
    return ::poll(&p, 1, ms) == 0;
}

} // namespace ruvo::test
