// The line simulator as a cable: what one end writes arrives at the other in
// order, both ways, faults change exactly what they say, a hang-up reaches
// both ends, and the program prints its two devices and carries bytes.

#include "LineSimulator.h"
#include "Eventually.h"
#include "PtyPair.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

extern char** environ;

namespace ruvo::tools {
namespace {

using namespace std::chrono_literals;

// One end of the cable as a program opens it: the slave device, raw.
class End {
public:
    explicit End(const std::string& path) {
        m_fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
        termios raw{};
        if (m_fd >= 0 && ::tcgetattr(m_fd, &raw) == 0) {
            ::cfmakeraw(&raw);
            ::tcsetattr(m_fd, TCSANOW, &raw);
        }
    }
    ~End() {
        if (m_fd >= 0) {
            ::close(m_fd);
        }
    }
    bool Ok() const { return m_fd >= 0; }
    bool Write(const std::string& bytes) { return test::WriteAll(m_fd, bytes, 20s); }
    std::string Read(std::size_t n) { return test::ReadUpTo(m_fd, n, 20s); }
    // True once the line has hung up (within a generous deadline).
    bool WaitHangUp() {
        pollfd p{m_fd, POLLIN, 0};
        for (int i = 0; i < 200; ++i) {
            if (::poll(&p, 1, 100) > 0 && (p.revents & POLLHUP) != 0) {
                return true;
            }
            char c;
            if (::read(m_fd, &c, 1) < 0 && errno == EIO) {
                return true;
            }
        }
        return false;
    }

private:
    int m_fd = -1;
};

std::string Pattern(std::size_t n) {
    std::string s(n, '\0');
    for (std::size_t i = 0; i < n; ++i) {
        s[i] = static_cast<char>((i * 7 + i / 256) & 0xFF);
    }
    return s;
}

TEST(LineSimulator, CarriesBytesInOrderBothWaysPacedOrNot) {
    for (const unsigned baud : {0u, 1000000u}) {
        LineConfig config;
        config.baud = baud;
        CLineSimulator simulator(config);
        ASSERT_TRUE(simulator.Open()) << simulator.Error();
        simulator.Start();
        End a(simulator.PathA());
        End b(simulator.PathB());
        ASSERT_TRUE(a.Ok() && b.Ok());
        const std::string there = Pattern(20000);
        const std::string back = Pattern(3000).substr(7);
        ASSERT_TRUE(a.Write(there));
        ASSERT_TRUE(b.Write(back));
        EXPECT_TRUE(b.Read(there.size()) == there);
        EXPECT_TRUE(a.Read(back.size()) == back);
        // The count grows just after the bytes reach the far end, so a reader
        // that has them all may still see it a little behind.
        EXPECT_TRUE(test::Eventually([&] { return simulator.Carried(0) == there.size(); }))
            << simulator.Carried(0);
        EXPECT_TRUE(test::Eventually([&] { return simulator.Carried(1) == back.size(); }))
            << simulator.Carried(1);
    }
}

TEST(LineSimulator, FaultsChangeWhatTheySay) {
    LineConfig config;
    config.aToB.flipAt = {10};
    config.aToB.dropAt = {20};
    config.aToB.stallAt = {30};
    config.aToB.stallMs = 50;
    config.bToA.bitFlipRate = 0.01;
    CLineSimulator simulator(config);
    ASSERT_TRUE(simulator.Open());
    simulator.Start();
    End a(simulator.PathA());
    End b(simulator.PathB());
    const std::string sent = Pattern(100);
    ASSERT_TRUE(a.Write(sent));
    std::string expected = sent;
    expected[10] = static_cast<char>(expected[10] ^ 0x04);
    expected.erase(20, 1);
    EXPECT_EQ(b.Read(99), expected);

    const std::string many = Pattern(10000);
    ASSERT_TRUE(b.Write(many));
    const std::string got = a.Read(many.size());
    ASSERT_EQ(got.size(), many.size()); // flips keep the length
    int flipped = 0;
    for (std::size_t i = 0; i < many.size(); ++i) {
        flipped += __builtin_popcount(static_cast<unsigned char>(got[i] ^ many[i]));
    }
    EXPECT_GT(flipped, 400); // about 800 of 80000 bits
    EXPECT_LT(flipped, 1600);
}

TEST(LineSimulator, HangsBothEndsUpAfterTheGivenBytes) {
    LineConfig config;
    config.aToB.hangupAfter = 500;
    CLineSimulator simulator(config);
    ASSERT_TRUE(simulator.Open());
    simulator.Start();
    End a(simulator.PathA());
    End b(simulator.PathB());
    ASSERT_TRUE(a.Write(Pattern(400)));
    EXPECT_EQ(b.Read(400).size(), 400u);
    a.Write(Pattern(400));
    EXPECT_LE(b.Read(400).size(), 100u); // nothing beyond the 500th byte
    EXPECT_TRUE(b.WaitHangUp());
    EXPECT_TRUE(a.WaitHangUp());
    EXPECT_TRUE(simulator.HungUp());
}

// Reads one line of the program's output (within the deadline).
std::string ReadLine(int fd) {
    std::string line;
    for (int i = 0; i < 1000; ++i) {
        const std::string c = test::ReadUpTo(fd, 1, 20s);
        if (c.empty() || c == "\n") {
            break;
        }
        line += c;
    }
    return line;
}

TEST(LineSimulatorProgram, PrintsItsDevicesAndCarriesBytes) {
    int out[2];
    ASSERT_EQ(::pipe(out), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    const std::string program = RUVO_LINESIM_PROGRAM;
    char* argv[] = {const_cast<char*>(program.c_str()), const_cast<char*>("--baud"),
                    const_cast<char*>("115200"), nullptr};
    pid_t pid = 0;
    ASSERT_EQ(::posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    const std::string lineA = ReadLine(out[0]);
    const std::string lineB = ReadLine(out[0]);
    ASSERT_EQ(lineA.rfind("A: ", 0), 0u) << lineA;
    ASSERT_EQ(lineB.rfind("B: ", 0), 0u) << lineB;
    {
        End a(lineA.substr(3));
        End b(lineB.substr(3));
        ASSERT_TRUE(a.Ok() && b.Ok());
        ASSERT_TRUE(a.Write("hello over the cable"));
        EXPECT_EQ(b.Read(20), "hello over the cable");
    }
    ::kill(pid, SIGTERM);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    ::close(out[0]);
}

} // namespace
} // namespace ruvo::tools
