#include "port/TcpConnector.h"

#include "base/Wakeup.h"

#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <memory>
#include <mutex>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace ruvo {

namespace {

using Clock = std::chrono::steady_clock;

// The answer of one name resolution, shared with the thread that resolves.
struct Resolution {
    std::mutex mutex;
    Wakeup done; // readable once finished
    bool finished = false;
    int status = 0;
    addrinfo* result = nullptr;

    // Runs when the last owner lets go, so the address list is freed even if the caller gave up
    // before the lookup ended.
    ~Resolution() {
        if (result != nullptr) {
            ::freeaddrinfo(result);
        }
    }
};

std::shared_ptr<Resolution> Resolve(const std::string& host, const std::string& port) {
    auto resolution = std::make_shared<Resolution>();
    std::thread([resolution, host, port] {
        addrinfo hints{};
        hints.ai_family = AF_UNSPEC;
        hints.ai_socktype = SOCK_STREAM;
        addrinfo* result = nullptr;
        const int status = ::getaddrinfo(host.c_str(), port.c_str(), &hints, &result);
        std::lock_guard lock(resolution->mutex);
        resolution->status = status;
        resolution->result = result;
        resolution->finished = true;
        resolution->done.Signal();
    }).detach();
    return resolution;
}

int RemainingMs(Clock::time_point deadline) {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
    // poll takes a negative time-out as endless, so a passed deadline must give 0.
    return left > 0 ? static_cast<int>(left) : 0;
}

// Waits until fd has the events, the deadline passes or cancelFd is readable:
// 0 when fd is ready, else ETIMEDOUT, ECANCELED or the errno of poll.
int WaitFor(int fd, short events, Clock::time_point deadline, int cancelFd) {
    for (;;) {
        pollfd fds[2] = {{fd, events, 0}, {cancelFd, POLLIN, 0}};
        const int r = ::poll(fds, 2, RemainingMs(deadline));
        if (r < 0 && errno == EINTR) {
            continue;
        }
        if (r < 0) {
            return errno;
        }
        if (fds[1].revents != 0) {
            return ECANCELED;
        }
        return r == 0 ? ETIMEDOUT : 0;
    }
}

// One address: 0 on success, else the errno of the failure.
int TryAddress(const addrinfo& address, Clock::time_point deadline, int cancelFd, int& fd) {
    fd = ::socket(address.ai_family, address.ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC,
                  address.ai_protocol);
    if (fd < 0) {
        return errno;
    }
    int err = 0;
    if (::connect(fd, address.ai_addr, address.ai_addrlen) != 0) {
        err = errno;
        if (err == EINPROGRESS) {
            err = WaitFor(fd, POLLOUT, deadline, cancelFd);
            socklen_t len = sizeof err;
            if (err == 0 && ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len) != 0) {
                err = errno;
            }
        }
    }
    if (err != 0) {
        ::close(fd);
        fd = -1;
        return err;
    }
    const int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    return 0;
}

} // namespace

int TcpConnector::Connect(const std::string& host, const std::string& port, const std::string& what,
                          PortError& error, int cancelFd, int timeoutMs) {
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    const auto resolution = Resolve(host, port);
    const int waited = WaitFor(resolution->done.Fd(), POLLIN, deadline, cancelFd);
    std::unique_lock lock(resolution->mutex);
    if (!resolution->finished) {
        error = waited == ECANCELED ? MakeOsError(ECANCELED, what + ": cancelled")
                                    : MakeOsError(ETIMEDOUT, what + ": looking up " + host);
        return -1;
    }
    if (resolution->status != 0) {
        error = PortError{PortErrorKind::OsError, EHOSTUNREACH,
                          what + ": " + host + ": " + ::gai_strerror(resolution->status)};
        return -1;
    }
    int err = ETIMEDOUT;
    for (const addrinfo* a = resolution->result; a != nullptr && RemainingMs(deadline) > 0;
         a = a->ai_next) {
        int fd = -1;
        err = TryAddress(*a, deadline, cancelFd, fd);
        if (err == 0) {
            return fd;
        }
        if (err == ECANCELED) {
            break;
        }
    }
    error = MakeOsError(err, what + (err == ECANCELED ? ": cancelled" : ": connecting"));
    return -1;
}

} // namespace ruvo
