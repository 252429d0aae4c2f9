#pragma once
// A real ser2net serving one device on 127.0.0.1, for tests of remote ports.
// The configuration file is written to a temporary directory; the server runs
// in the foreground as a child process, and Start returns once it accepts
// connections (or after a generous deadline, false). Stop ends it (SIGTERM,
// then SIGKILL); the destructor stops it too.

#include <string>
#include <sys/types.h>

namespace ruvo::test {

// A TCP port of 127.0.0.1 the kernel has just handed out and taken back, so
// almost surely free: nothing listens on it.
int FreeTcpPort();

class Ser2Net {
public:
    enum class Mode { Raw, Rfc2217 };

    Ser2Net(const std::string& devicePath, Mode mode);
    ~Ser2Net();
    Ser2Net(const Ser2Net&) = delete;
    Ser2Net& operator=(const Ser2Net&) = delete;

    static bool Available(); // the ser2net program is installed

    bool Start();
    void Stop();
    int Port() const { return m_port; }
    // "rfc2217://127.0.0.1:<port>" or "tcp://127.0.0.1:<port>".
    std::string Url() const;

private:
    bool WaitListening() const;

    std::string m_device;
    Mode m_mode;
    int m_port = 0;
    std::string m_dir;
    pid_t m_pid = -1;
};

} // namespace ruvo::test
