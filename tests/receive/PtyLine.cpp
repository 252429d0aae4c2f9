#include "PtyLine.h"

#include "PtyIo.h"

#include <fcntl.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

namespace ruvo::test {

PtyLine::PtyLine() {
    int master = -1;
    int slave = -1;
    char name[256] = {};
    if (::openpty(&master, &slave, name, nullptr, nullptr) != 0) {
        return;
    }
    // Raw from the start, so nothing the test writes is ever edited by the line
    // discipline, whatever the port does with the settings.
    termios raw{};
    if (::tcgetattr(slave, &raw) == 0) {
        ::cfmakeraw(&raw);
        ::tcsetattr(slave, TCSANOW, &raw);
    }
    ::close(slave);
    ::fcntl(master, F_SETFL, ::fcntl(master, F_GETFL) | O_NONBLOCK);
    m_master = master;
    m_slavePath = name;
}

PtyLine::~PtyLine() {
    CloseMaster();
}

bool PtyLine::Write(std::string_view bytes, std::chrono::milliseconds deadline) {
    return WriteAll(m_master, bytes, deadline);
}

std::string PtyLine::Read(std::size_t n, std::chrono::milliseconds deadline) {
    return ReadUpTo(m_master, n, deadline);
}

void PtyLine::CloseMaster() {
    if (m_master >= 0) {
        ::close(m_master);
        m_master = -1;
    }
}

} // namespace ruvo::test
