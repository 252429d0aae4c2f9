#pragma once
// An X server of the test's own (Xvfb, on a display it chooses itself), and
// what a test does to it as another client.

#include <string>

#include <sys/types.h>

namespace ruvo::test {

class XServer {
public:
    // Starts Xvfb and waits until it takes clients.
    XServer();
    ~XServer();
    XServer(const XServer&) = delete;
    XServer& operator=(const XServer&) = delete;

    // ":N"; empty when the server did not come up (no Xvfb).
    const std::string& Display() const { return m_display; }
    // Ends the server and waits for it.
    void Stop();

private:
    pid_t m_pid = -1;
    std::string m_display;
};

// Locks or unlocks caps lock on the server's core keyboard; true when the
// server took it.
bool SetCapsLock(const std::string& display, bool on);

} // namespace ruvo::test
