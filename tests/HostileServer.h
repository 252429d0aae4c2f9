#pragma once
// A server of the tests' own on 127.0.0.1 that misbehaves on purpose, for the
// faults of remote ports that a well-behaved ser2net never shows. Every
// connection it accepts gets the behaviour it was made with:
//   Silent            holds the connection, reads nothing and says nothing;
//   AcceptAndClose    closes it at once;
//   FloodNegotiation  sends IAC DO / IAC WILL of every option over and over
//                     (`bytes` in all) and never reads what comes back;
//   UnterminatedSub   sends IAC SB 44 and then `bytes` of data that no IAC SE
//                     ever ends, and reads nothing.
// Its thread waits in poll on the listening socket, the connections it still
// writes to and a wake-up, never on time. Nothing here fails loudly: Ok()
// tells whether it listens.

#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace ruvo::test {

class HostileServer {
public:
    enum class Behaviour { Silent, AcceptAndClose, FloodNegotiation, UnterminatedSub };

    explicit HostileServer(Behaviour first, std::size_t bytes = 16u << 20);
    HostileServer(Behaviour first, Behaviour later, std::size_t bytes = 16u << 20);
    ~HostileServer();
    HostileServer(const HostileServer&) = delete;
    HostileServer& operator=(const HostileServer&) = delete;

    bool Ok() const { return m_listen >= 0; }
    // "<scheme>://127.0.0.1:<port>".
    std::string Url(const char* scheme) const;
    // Waits (generously) until count connections have been accepted.
    bool WaitAccepted(int count);
    // Waits (generously) until every byte of the behaviour has gone out on
    // the first connection.
    bool WaitAllSent();
    // Closes every connection held (the listening socket stays).
    void CloseConnections();

private:
    struct Connection {
        int fd;
        Behaviour behaviour;
        std::size_t sent;
        bool Talks() const;
    };
    void Run();
    void Accept();
    void Feed(Connection& connection);
    static char ByteAt(Behaviour behaviour, std::size_t i);
    void Wake() const;

    const Behaviour m_first;
    const Behaviour m_later;
    const std::size_t m_bytes;
    int m_listen = -1;
    int m_wake = -1;
    int m_port = 0;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<Connection> m_connections; // guarded by m_mutex
    int m_accepted = 0;
    bool m_firstAllSent = false;
    bool m_closeAll = false;
    bool m_stop = false;
    std::thread m_thread;
};

} // namespace ruvo::test
