// The line simulator as a cable: what one end writes arrives at the other in
// order, both ways, faults change exactly what they say, a hang-up reaches
// both ends, and the program prints its two devices, carries bytes and
// removes the links it made however it ends.

#include "LineSimulator.h"
#include "ChildProgram.h"
#include "Eventually.h"
#include "PtyPair.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>
#include <vector>

namespace ruvo::tools {
namespace {

using namespace std::chrono_literals;

// One end of the cable as a program opens it: the slave device, raw.
class End {
public:
    // O_NOCTTY keeps the device from becoming the test's controlling terminal. A failed open
    // leaves m_fd negative, so tests ask Ok() before they use the end.
    explicit End(const std::string& path) {
        m_fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
        termios raw{};
        // Raw mode matters because Pattern() runs through all byte values: a cooked terminal would
        // echo input, translate line ends and act on control characters such as 0x03.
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
        // Up to 200 rounds of 100 ms make about 20 s on a quiet line. Each round may also read and
        // throw away one byte, so take the data you want to check before calling this.
        pollfd p{m_fd, POLLIN, 0};
        for (int i = 0; i < 200; ++i) {
            if (::poll(&p, 1, 100) > 0 && (p.revents & POLLHUP) != 0) {
                return true;
            }
            char c;
            // The descriptor is non-blocking, so a quiet line fails with EAGAIN, which only leads
            // to the next round; EIO alone counts as the hang-up here.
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
        // Multiplying by 7 visits all 256 values in each block, and i / 256 shifts each block by
        // one: byte 0 is 0 while byte 256 is 1793 & 0xFF = 1. A lost or repeated block of 256
        // bytes therefore shows up in a comparison.
        s[i] = static_cast<char>((i * 7 + i / 256) & 0xFF);
    }
    return s;
}

TEST(LineSimulator, CarriesBytesInOrderBothWaysPacedOrNot) {
    for (const unsigned baud : {0u, 1000000u}) {
        LineConfig config;
        config.baud = baud;
        LineSimulator simulator(config);
        ASSERT_TRUE(simulator.Open()) << simulator.Error();
        simulator.Start();
        End a(simulator.PathA());
        End b(simulator.PathB());
        ASSERT_TRUE(a.Ok() && b.Ok());
        const std::string there = Pattern(20000);
        // Starting at the eighth byte gives 2993 bytes beginning with 49 instead of 0, so bytes
        // that turn up in the wrong direction do not match.
        const std::string back = Pattern(3000).substr(7);
        // Both directions are written before either is read, so traffic is under way both ways at
        // once.
        ASSERT_TRUE(a.Write(there));
        ASSERT_TRUE(b.Write(back));
        // Comparing inside EXPECT_TRUE keeps a failure from printing 20000 raw bytes.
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
    // The stall may delay bytes but must not change them, so the expected string below has no
    // entry for it.
    config.aToB.stallAt = {30};
    config.aToB.stallMs = 50;
    config.bToA.bitFlipRate = 0.01;
    LineSimulator simulator(config);
    ASSERT_TRUE(simulator.Open());
    simulator.Start();
    End a(simulator.PathA());
    End b(simulator.PathB());
    const std::string sent = Pattern(100);
    ASSERT_TRUE(a.Write(sent));
    std::string expected = sent;
    // Positions count from 0 in the bytes as sent: byte 10 is 70, or 0x46, and arrives as 0x42.
    // Dropping byte 20 then leaves 99 bytes.
    expected[10] = static_cast<char>(expected[10] ^ 0x04);
    expected.erase(20, 1);
    EXPECT_EQ(b.Read(99), expected);

    const std::string many = Pattern(10000);
    ASSERT_TRUE(b.Write(many));
    const std::string got = a.Read(many.size());
    ASSERT_EQ(got.size(), many.size()); // flips keep the length
    int flipped = 0;
    for (std::size_t i = 0; i < many.size(); ++i) {
        // The XOR leaves one set bit per flipped bit. Without the cast a negative result would be
        // sign-extended: 0x80 against 0x00 would count 25 bits instead of 1.
        flipped += __builtin_popcount(static_cast<unsigned char>(got[i] ^ many[i]));
    }
    // The flips are random, so the bounds are half and double the expected 10000 * 8 * 0.01 = 800,
    // far outside the usual spread of about 28.
    EXPECT_GT(flipped, 400); // about 800 of 80000 bits
    EXPECT_LT(flipped, 1600);
}

TEST(LineSimulator, HangsBothEndsUpAfterTheGivenBytes) {
    LineConfig config;
    config.aToB.hangupAfter = 500;
    LineSimulator simulator(config);
    ASSERT_TRUE(simulator.Open());
    simulator.Start();
    End a(simulator.PathA());
    End b(simulator.PathB());
    ASSERT_TRUE(a.Write(Pattern(400)));
    EXPECT_EQ(b.Read(400).size(), 400u);
    // The result is ignored because the line may hang up in the middle of this write.
    a.Write(Pattern(400));
    // Asking for 400 lets any surplus show. Fewer than 100 is accepted, since a hang-up may
    // discard bytes still on their way.
    EXPECT_LE(b.Read(400).size(), 100u); // nothing beyond the 500th byte
    EXPECT_TRUE(b.WaitHangUp());
    EXPECT_TRUE(a.WaitHangUp());
    EXPECT_TRUE(simulator.HungUp());
}

TEST(LineSimulatorProgram, PrintsItsDevicesAndCarriesBytes) {
    test::ChildProgram program(RUVO_LINESIM_PROGRAM, {"--baud", "115200"});
    ASSERT_TRUE(program.Started());
    const std::string lineA = program.OutLine();
    const std::string lineB = program.OutLine();
    // rfind with position 0 tests only for the prefix; substr(3) below then cuts "A: " off and
    // leaves the device path.
    ASSERT_EQ(lineA.rfind("A: ", 0), 0u) << lineA;
    ASSERT_EQ(lineB.rfind("B: ", 0), 0u) << lineB;
    {
        // The inner block closes both ends before the program is told to stop.
        End a(lineA.substr(3));
        End b(lineB.substr(3));
        ASSERT_TRUE(a.Ok() && b.Ok());
        ASSERT_TRUE(a.Write("hello over the cable"));
        EXPECT_EQ(b.Read(20), "hello over the cable");
    }
    program.Signal(SIGTERM);
    EXPECT_EQ(program.Wait(), 0);
}

// A folder of its own for the links of one run.
class LinkFolder {
public:
    LinkFolder() {
        // mkdtemp writes the chosen name over the X's, so this must be a writable array. If it
        // fails, Path() stays empty, which the tests assert against.
        char name[] = "/tmp/ruvo-linesim-test-XXXXXX";
        if (::mkdtemp(name) != nullptr) {
            m_path = name;
        }
    }
    ~LinkFolder() {
        // rmdir removes only an empty folder, so links left by a failed test have to go first.
        for (const char* link : {"/a", "/b"}) {
            ::unlink((m_path + link).c_str());
        }
        ::rmdir(m_path.c_str());
    }
    const std::string& Path() const { return m_path; }

private:
    std::string m_path;
};

bool Exists(const std::string& path) {
    struct stat st {};
    // lstat looks at the link itself. With stat, a link left behind would seem gone as soon as its
    // device had vanished.
    return ::lstat(path.c_str(), &st) == 0;
}

std::string LinkTarget(const std::string& path) {
    char target[4096];
    const ssize_t n = ::readlink(path.c_str(), target, sizeof target);
    // readlink adds no terminating zero, so the length comes from its result; a failure gives an
    // empty string.
    return n < 0 ? std::string() : std::string(target, static_cast<std::size_t>(n));
}

TEST(LineSimulatorProgram, LeavesNoLinkWhenALinkCannotBeMade) {
    LinkFolder folder;
    ASSERT_FALSE(folder.Path().empty());
    const std::string linkA = folder.Path() + "/a";
    // The parent folder does not exist, so the second link must fail while the first one can be
    // made, which is the case where a link could be left behind.
    const std::string linkB = folder.Path() + "/no-such-folder/b";
    test::ChildProgram program(RUVO_LINESIM_PROGRAM, {"--link-a", linkA, "--link-b", linkB});
    ASSERT_TRUE(program.Started());
    const std::string error = program.ErrLine();
    EXPECT_EQ(program.Wait(), 1);
    EXPECT_NE(error.find(linkB), std::string::npos) << error;
    EXPECT_FALSE(Exists(linkA));
}

// How a run with both links ends: a signal, or the cable hanging up.
struct LinkEnd {
    const char* name;
    int signal; // 0: the hang-up after the bytes the test sends
};

class LinksOfARun : public testing::TestWithParam<LinkEnd> {};

TEST_P(LinksOfARun, AreRemovedWhenItEnds) {
    const LinkEnd& end = GetParam();
    LinkFolder folder;
    ASSERT_FALSE(folder.Path().empty());
    const std::string linkA = folder.Path() + "/a";
    const std::string linkB = folder.Path() + "/b";
    // Every run gets the 10-byte limit, but the signal runs send nothing, so only the signal ends
    // them.
    test::ChildProgram program(RUVO_LINESIM_PROGRAM, {"--baud", "0", "--hangup-after", "10",
                                                      "--link-a", linkA, "--link-b", linkB});
    ASSERT_TRUE(program.Started());
    const std::string lineA = program.OutLine();
    const std::string lineB = program.OutLine();
    ASSERT_EQ(lineA.rfind("A: ", 0), 0u) << lineA;
    ASSERT_EQ(lineB.rfind("B: ", 0), 0u) << lineB;
    EXPECT_EQ(LinkTarget(linkA), lineA.substr(3));
    EXPECT_EQ(LinkTarget(linkB), lineB.substr(3));
    if (end.signal != 0) {
        program.Signal(end.signal);
    } else {
        // Opening through the link shows that it leads to a usable device; the 20 bytes then pass
        // the limit of 10.
        End a(linkA);
        ASSERT_TRUE(a.Ok());
        ASSERT_TRUE(a.Write(Pattern(20)));
        EXPECT_EQ(program.OutLine(), "hung up");
    }
    EXPECT_EQ(program.Wait(), 0);
    // Checked only after Wait(), when the program has had its chance to clean up.
    EXPECT_FALSE(Exists(linkA));
    EXPECT_FALSE(Exists(linkB));
}

INSTANTIATE_TEST_SUITE_P(Ends, LinksOfARun,
                         testing::Values(LinkEnd{"Interrupt", SIGINT}, LinkEnd{"Term", SIGTERM},
                                         LinkEnd{"HangUpSignal", SIGHUP},
                                         LinkEnd{"CableHungUp", 0}),
                         [](const testing::TestParamInfo<LinkEnd>& info) {
                             // The name becomes the end of the test's name, so it must be unique
                             // and hold only letters, digits or underscores.
                             return std::string(info.param.name);
                         });

} // namespace
} // namespace ruvo::tools
