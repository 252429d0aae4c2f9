#pragma once
// Opens a TCP connection with a bound on the whole attempt, which another
// thread can also end at once through a cancel descriptor.
//
// The name is resolved on a thread of its own (getaddrinfo cannot be
// interrupted); a resolution that outlives the bound or the cancel is left to
// finish there and its answer dropped. Each address is then tried with a
// non-blocking connect until one succeeds or the time is up. Every wait is a
// poll beside cancelFd (-1: none), which ends it as soon as it is readable.
//
// Connect answers a connected, non-blocking socket with TCP_NODELAY set, or -1
// with error telling why: the name not found, connection refused, time-out,
// cancelled (ECANCELED).

#include "port/PortError.h"

#include <string>

namespace ruvo {

class TcpConnector {
public:
    static constexpr int kTimeoutMs = 3000;

    // `what` names the port in messages ("rfc2217://rack-7:3001").
    static int Connect(const std::string& host, const std::string& port, const std::string& what,
                       PortError& error, int cancelFd = -1, int timeoutMs = kTimeoutMs);
};

} // namespace ruvo
