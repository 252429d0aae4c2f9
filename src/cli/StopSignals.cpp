/*
 * Joins a signalfd and the port change wakeup in one epoll descriptor, so that a caller waits on a
 * single descriptor and lets Caught tell a stop from a port change.
 */
#include "cli/StopSignals.h"

#include "port/ComPort.h"

#include <sys/epoll.h>
#include <sys/signalfd.h>
#include <unistd.h>

namespace ruvo {

namespace {

bool Ignored(int signal) {
    // With no new action given, sigaction only reports the current one.
    struct sigaction action {};
    return ::sigaction(signal, nullptr, &action) == 0 && action.sa_handler == SIG_IGN;
}

void Watch(int epollFd, int fd) {
    epoll_event event{};
    event.events = EPOLLIN;
    event.data.fd = fd;
    ::epoll_ctl(epollFd, EPOLL_CTL_ADD, fd, &event);
}

} // namespace

StopSignals::StopSignals() {
    ::signal(SIGPIPE, SIG_IGN);
    sigemptyset(&m_set);
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        if (!Ignored(signal)) {
            sigaddset(&m_set, signal);
        }
    }
    ::pthread_sigmask(SIG_BLOCK, &m_set, nullptr);
    m_signalFd = ::signalfd(-1, &m_set, SFD_NONBLOCK | SFD_CLOEXEC);
    m_epollFd = ::epoll_create1(EPOLL_CLOEXEC);
    Watch(m_epollFd, m_signalFd);
    Watch(m_epollFd, m_portChange.Fd());
    PortChangeWakeups().Add(&m_portChange);
}

StopSignals::~StopSignals() {
    // Taken off the list before the members go, so no port change can signal a destroyed wakeup.
    PortChangeWakeups().Remove(&m_portChange);
    ::close(m_epollFd);
    ::close(m_signalFd);
    ::pthread_sigmask(SIG_UNBLOCK, &m_set, nullptr);
}

bool StopSignals::Caught() {
    m_portChange.Drain();
    signalfd_siginfo info{};
    // Read until empty, which the non-blocking descriptor allows; a signal left behind would keep
    // Fd() readable.
    while (::read(m_signalFd, &info, sizeof info) == static_cast<ssize_t>(sizeof info)) {
        if (m_signal == 0) {
            m_signal = static_cast<int>(info.ssi_signo);
        }
    }
    return m_signal != 0;
}

} // namespace ruvo
