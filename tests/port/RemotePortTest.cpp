// Remote ports: the port map's names for serial servers, the COM-PORT-OPTION
// commands, and CComPort against a real ser2net serving a pseudo-terminal.

#include "MessageRecorder.h"
#include "PortReader.h"
#include "PtyPair.h"
#include "RecordingPortEvents.h"
#include "Ser2Net.h"

#include "port/ComPort.h"
#include "port/ComPortOption.h"
#include "port/PortMap.h"
#include "port/RemoteUrl.h"

#include <gtest/gtest.h>

#include <chrono>
#include <termios.h>
#include <thread>

namespace ruvo {
namespace {

using namespace std::chrono_literals;
using test::PtyPair;
using test::Ser2Net;

// ---- names ----

TEST(RemoteUrlTest, ParsesWhatThePortMapMayName) {
    struct Case {
        const char* name;
        bool ok;
        RemoteUrl::Scheme scheme;
        const char* host;
        const char* port;
    };
    const Case cases[] = {
        {"tcp://127.0.0.1:4001", true, RemoteUrl::Scheme::Tcp, "127.0.0.1", "4001"},
        {"rfc2217://rack-7:3001", true, RemoteUrl::Scheme::Rfc2217, "rack-7", "3001"},
        {"rfc2217://[::1]:3001", true, RemoteUrl::Scheme::Rfc2217, "::1", "3001"},
        {"tcp://host.example:65535", true, RemoteUrl::Scheme::Tcp, "host.example", "65535"},
        {"tcp://host:0", false, {}, "", ""},
        {"tcp://host:65536", false, {}, "", ""},
        {"tcp://host", false, {}, "", ""},
        {"tcp://:4001", false, {}, "", ""},
        {"tcp://user@host:4001", false, {}, "", ""},
        {"tcp://host:4001/path", false, {}, "", ""},
        {"tcp://ho st:4001", false, {}, "", ""},
        {"rfc2217://[::1:3001", false, {}, "", ""},
        // What stands in brackets is an IPv6 address, with a zone if any.
        {"tcp://[fe80::1%eth0]:8", true, RemoteUrl::Scheme::Tcp, "fe80::1%eth0", "8"},
        {"tcp://[::ffff:192.0.2.1]:80", true, RemoteUrl::Scheme::Tcp, "::ffff:192.0.2.1", "80"},
        {"tcp://[tQ%T]:8", false, {}, "", ""},
        {"tcp://[192.0.2.1]:8", false, {}, "", ""},
        {"tcp://[host]:8", false, {}, "", ""},
        {"tcp://[]:8", false, {}, "", ""},
        {"tcp://[::1%]:8", false, {}, "", ""},
        {"tcp://[::1%e/0]:8", false, {}, "", ""},
        {"tcp://host%x:8", false, {}, "", ""},
        // Leading zeros of the port do not make another server port.
        {"tcp://host:0080", true, RemoteUrl::Scheme::Tcp, "host", "80"},
        {"/dev/ttyUSB0", false, {}, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto url = RemoteUrl::Parse(c.name);
        ASSERT_EQ(url.has_value(), c.ok);
        if (c.ok) {
            EXPECT_EQ(url->scheme, c.scheme);
            EXPECT_EQ(url->host, c.host);
            EXPECT_EQ(url->port, c.port);
        }
    }
    EXPECT_TRUE(RemoteUrl::LooksRemote("tcp://broken"));
    EXPECT_FALSE(RemoteUrl::LooksRemote("loop"));
    EXPECT_EQ(RemoteUrl::Parse("rfc2217://[::1]:3001")->Endpoint(), "[::1]:3001");
    EXPECT_EQ(RemoteUrl::Parse("rfc2217://[::1]:03001")->Name(), "rfc2217://[::1]:3001");
}

TEST(RemoteUrlTest, MalformedNameFailsToOpenWithItsReason) {
    test::MessageRecorder recorder;
    GetPortMap().SetFoundDevices({});
    GetPortMap().SetEntry(5, "tcp://no-port-here");
    CComPort port;
    EXPECT_FALSE(port.Open(5));
    // The failure has to say what is wrong with the name, and not just that opening failed.
    EXPECT_NE(port.LastError().message.find("not a server port"), std::string::npos);
    GetPortMap().ClearEntries();
}

TEST(ComPortOptionTest, LineSettingsBecomeCommandsInOrder) {
    DCB dcb;
    dcb.BaudRate = 115200;
    dcb.ByteSize = 7;
    dcb.Parity = EVENPARITY;
    dcb.StopBits = TWOSTOPBITS;
    dcb.fOutxCtsFlow = 1;
    const auto commands = LineSettingCommands(dcb);
    ASSERT_EQ(commands.size(), 5u);
    // Each payload is a command code followed by its value. The baud rate takes four bytes,
    // highest first: 115200 is 0x0001C200. The explicit length keeps the zero bytes from ending
    // the string.
    EXPECT_EQ(commands[0].Payload(), std::string("\x01\x00\x01\xC2\x00", 5));
    EXPECT_EQ(commands[1].Payload(), std::string("\x02\x07"));
    // Parity on the wire is one above the DCB value: EVENPARITY is 2 and is sent as 3, SPACEPARITY
    // is 4 and is sent as 5.
    EXPECT_EQ(commands[2].Payload(), std::string("\x03\x03"));
    // Stop bits do not follow such a simple shift. TWOSTOPBITS is 2 in both places, while
    // ONE5STOPBITS is 1 in the DCB and 3 on the wire, as checked further down.
    EXPECT_EQ(commands[3].Payload(), std::string("\x04\x02"));
    // CTS flow control is sent as 3, and the XON/XOFF setting below as 2.
    EXPECT_EQ(commands[4].Payload(), std::string("\x05\x03"));

    dcb.fOutxCtsFlow = 0;
    dcb.fOutX = 1;
    dcb.StopBits = ONE5STOPBITS;
    dcb.Parity = SPACEPARITY;
    const auto other = LineSettingCommands(dcb);
    EXPECT_EQ(other[2].Payload(), std::string("\x03\x05"));
    EXPECT_EQ(other[3].Payload(), std::string("\x04\x03"));
    EXPECT_EQ(other[4].Payload(), std::string("\x05\x02"));
}

// The server answers with the command's code plus 100, so 5 comes back as 0x69 and 1 as 0x65.
// AnswerIsFor asks whether an answer belongs to a command, AnswerConfirms whether it also carries
// the value asked for.
TEST(ComPortOptionTest, AnswersAreMatchedByCodeAndControlGroup) {
    const ComPortCommand dtrOn = ModemLineCommand(false, true);
    const ComPortCommand rtsOff = ModemLineCommand(true, false);
    EXPECT_TRUE(AnswerConfirms(dtrOn, std::string("\x69\x08")));
    EXPECT_FALSE(AnswerIsFor(dtrOn, std::string("\x69\x0C"))); // an RTS answer
    EXPECT_TRUE(AnswerIsFor(rtsOff, std::string("\x69\x0B")));
    EXPECT_FALSE(AnswerConfirms(rtsOff, std::string("\x69\x0B"))); // the server kept RTS on
    const ComPortCommand baud = LineSettingCommands(DCB{})[0];
    // A default DCB asks for 9600 baud, which is 0x2580. The next answer carries 0x4B00, or 19200,
    // so it is no confirmation.
    EXPECT_TRUE(AnswerConfirms(baud, std::string("\x65\x00\x00\x25\x80", 5)));
    EXPECT_FALSE(AnswerConfirms(baud, std::string("\x65\x00\x00\x4B\x00", 5)));
    // Code 0x01 is the command itself and not the answer 0x65, so the right value behind it does
    // not help.
    EXPECT_FALSE(AnswerIsFor(baud, std::string("\x01\x00\x00\x25\x80", 5)));
}

// ---- against a real server ----

class RemotePortTest : public ::testing::TestWithParam<Ser2Net::Mode> {
protected:
    static constexpr WORD kPort = 6;

    void SetUp() override {
        if (!Ser2Net::Available()) {
            // Skips the test body, but TearDown still runs, with a port that was never opened.
            GTEST_SKIP() << "ser2net is not installed";
        }
        ASSERT_TRUE(m_pty.Ok());
        m_server = std::make_unique<Ser2Net>(m_pty.SlavePath(), GetParam());
        ASSERT_TRUE(m_server->Start());
        GetPortMap().SetFoundDevices({});
        GetPortMap().SetEntry(kPort, m_server->Url());
        // Up to five seconds in total for a read and for a write, whatever their length, and no
        // limit between bytes.
        m_port.GetTimeouts() = COMMTIMEOUTS{0, 0, 5000, 0, 5000};
        ASSERT_TRUE(m_port.Open(kPort)) << m_port.LastError().message;
        ASSERT_TRUE(ServerHasTheDevice());
    }
    void TearDown() override {
        m_port.Close();
        GetPortMap().ClearEntries();
    }

    // A server opens its device when a client connects, and a raw one says
    // nothing when it is ready (and discards what the device sent before): a
    // byte through it shows it has the device.
    bool ServerHasTheDevice() { return m_port.WriteBlock("!", 1) && Far(1) == "!"; }
    // What the far end (the pty master) receives, up to n bytes.
    std::string Far(size_t n) { return m_pty.ReadMaster(n, 5s); }
    // Returns what arrived within the read time-out, up to n bytes. The result of ReadBlock is not
    // needed, since a short string already shows that bytes are missing.
    std::string Near(size_t n) {
        std::string got(n, '\0');
        size_t done = 0;
        m_port.ReadBlock(got.data(), n, &done);
        got.resize(done);
        return got;
    }

    // Members are destroyed in reverse order: first the port, then the server, then the terminal
    // it serves, and last the sinks. The event sink so outlives the port that reports to it.
    test::MessageRecorder m_recorder;
    test::RecordingPortEvents m_events;
    PtyPair m_pty;
    std::unique_ptr<Ser2Net> m_server;
    CComPort m_port;
};

// Each round adds the 256 values in order, so 16 rounds make 4096 bytes.
std::string EveryByteValue(int rounds) {
    std::string bytes;
    for (int r = 0; r < rounds; ++r) {
        for (int b = 0; b < 256; ++b) {
            bytes.push_back(static_cast<char>(b));
        }
    }
    return bytes;
}

TEST_P(RemotePortTest, EveryByteValueCrossesUnchangedBothWays) {
    const std::string bytes = EveryByteValue(16); // 0xFF included: Telnet's IAC
    ASSERT_TRUE(m_port.WriteBlock(bytes.data(), bytes.size()));
    EXPECT_EQ(Far(bytes.size()), bytes);
    ASSERT_TRUE(m_pty.WriteMaster(bytes, 5s));
    EXPECT_EQ(Near(bytes.size()), bytes);
}

TEST_P(RemotePortTest, ReadEndsByItsTimeOutWhenTheLineIsQuiet) {
    // The 50 ms do not grow with the ten bytes asked for, because the multiplier is 0. The second
    // half of the test shows that a read ended by time leaves the connection working.
    m_port.GetTimeouts() = COMMTIMEOUTS{0, 0, 50, 0, 5000};
    ASSERT_TRUE(m_port.SetTimeouts());
    EXPECT_EQ(Near(10), "");
    ASSERT_TRUE(m_pty.WriteMaster("abc", 5s));
    EXPECT_EQ(Near(3), "abc");
}

TEST_P(RemotePortTest, DroppedConnectionIsMadeAgainWhenTheServerIsBack) {
    m_server->Stop();
    char c = 0;
    size_t done = 0;
    EXPECT_FALSE(m_port.ReadBlock(&c, 1, &done));
    EXPECT_EQ(m_port.LastError().err, EIO);
    EXPECT_FALSE(m_port.WaitForData(20)); // gone: not readable, and no spin
    ASSERT_EQ(m_events.WaitFor(1).size(), 1u);
    // Losing the connection does not close the port; it stays open while the connection is being
    // made again.
    EXPECT_TRUE(m_port.IsOpen());

    ASSERT_TRUE(m_server->Start());
    const auto events = m_events.WaitFor(2);
    // Stops here on a missing event, because the next line reads the second one.
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[1], "back COM6 " + m_server->Url());
    // Waits until the server has opened its device again. Bytes written to the terminal before
    // that could be discarded, and the read below would miss them.
    ASSERT_TRUE(ServerHasTheDevice());
    ASSERT_TRUE(m_pty.WriteMaster("back", 5s));
    EXPECT_EQ(Near(4), "back");
}

// The receiver waits without a time limit, as the communication thread does;
// the port comes back to it, data flows again and the port closes at once.
TEST_P(RemotePortTest, DroppedPortComesBackToAReceiverThatOnlyWaits) {
    test::PortReader reader(m_port);
    ASSERT_TRUE(m_pty.WriteMaster("one", 5s));
    ASSERT_EQ(reader.WaitFor(3), "one");

    m_server->Stop();
    ASSERT_EQ(m_events.WaitFor(1).size(), 1u);
    ASSERT_TRUE(m_server->Start());
    const auto events = m_events.WaitFor(2);
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[1], "back COM6 " + m_server->Url());
    ASSERT_TRUE(ServerHasTheDevice());
    ASSERT_TRUE(m_pty.WriteMaster("two", 5s));
    EXPECT_EQ(reader.WaitFor(6), "onetwo");
    EXPECT_TRUE(m_port.Close());
    reader.Stop();
}

TEST_P(RemotePortTest, LongStreamFromTheDeviceArrivesWhole) {
    const std::string block = EveryByteValue(256); // 64 KiB, each byte value 256 times
    constexpr int kBlocks = 64;
    // The terminal holds far less than the 64 * 64 KiB = 4 MiB sent here, so writing has to run
    // beside reading; in a single thread the write would stall with nobody taking bytes out.
    std::thread writer([&] {
        for (int i = 0; i < kBlocks; ++i) {
            m_pty.WriteMaster(block, 60s);
        }
    });
    std::string got;
    std::string buffer(65536, '\0');
    while (got.size() < block.size() * kBlocks) {
        size_t done = 0;
        m_port.ReadBlock(buffer.data(), buffer.size(), &done);
        if (done == 0) {
            break; // nothing more within the read time-out
        }
        got.append(buffer, 0, done);
    }
    writer.join();
    // Has to hold before the comparison: compare throws when a block would start beyond the end of
    // the string.
    ASSERT_EQ(got.size(), block.size() * kBlocks);
    for (int i = 0; i < kBlocks; ++i) {
        // Comparing block by block names the first one that differs and spares the log from
        // megabytes of bytes.
        ASSERT_EQ(got.compare(block.size() * i, block.size(), block), 0) << "block " << i;
    }
}

TEST_P(RemotePortTest, OneOpenPerServerPortInTheProgram) {
    // The same server under a second COM number. The claim goes by server port and not by COM
    // number, so this open fails as busy.
    GetPortMap().SetEntry(kPort + 1, m_server->Url());
    CComPort second;
    EXPECT_FALSE(second.Open(kPort + 1));
    EXPECT_EQ(second.LastError().err, EBUSY);
}

INSTANTIATE_TEST_SUITE_P(Modes, RemotePortTest,
                         ::testing::Values(Ser2Net::Mode::Raw, Ser2Net::Mode::Rfc2217),
                         [](const auto& info) {
                             // The returned text becomes the end of each test's name, which tells
                             // the two runs apart.
                             return info.param == Ser2Net::Mode::Raw ? "Tcp" : "Rfc2217";
                         });

// Line settings reach the server's device. A pseudo-terminal keeps 8 data
// bits and no parity whatever it is told (the kernel forces CS8 and clears
// PARENB), so of data size and parity only the odd/even choice can be seen
// there; baud rate and stop bits arrive whole.
class Rfc2217Test : public RemotePortTest {};

// Changes the settings on one open port, case after case, and reads them back through the slave
// descriptor the test keeps. The read follows at once, so SetState must not return before the
// server has applied them.
TEST_P(Rfc2217Test, LineSettingsReachTheDevice) {
    struct Case {
        DWORD baud;
        BYTE size;
        BYTE parity;
        BYTE stop;
        speed_t speed;
        bool odd;
        bool twoStop;
    };
    const Case cases[] = {
        {19200, 8, NOPARITY, ONESTOPBIT, B19200, false, false},
        {115200, 7, EVENPARITY, TWOSTOPBITS, B115200, false, true},
        {1200, 7, ODDPARITY, ONESTOPBIT, B1200, true, false},
        {230400, 8, NOPARITY, TWOSTOPBITS, B230400, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.baud);
        DCB& dcb = m_port.GetDcb();
        dcb.BaudRate = c.baud;
        dcb.ByteSize = c.size;
        dcb.Parity = c.parity;
        dcb.StopBits = c.stop;
        ASSERT_TRUE(m_port.SetState()) << m_port.LastError().message;
        termios t{};
        ASSERT_EQ(::tcgetattr(m_pty.Slave(), &t), 0);
        EXPECT_EQ(::cfgetospeed(&t), c.speed);
        // Without parity the odd/even flag has no meaning, so it is compared just for the two
        // cases that use parity.
        if (c.parity != NOPARITY) {
            EXPECT_EQ((t.c_cflag & PARODD) != 0, c.odd);
        }
        EXPECT_EQ((t.c_cflag & CSTOPB) != 0, c.twoStop);
    }
}

TEST_P(Rfc2217Test, ModemLineCommandsNeedTheServersConfirmation) {
    // The served pseudo-terminal has no modem lines, so the server never
    // confirms a level: the call fails as it does on a local pseudo-terminal,
    // and the line settings still work afterwards.
    EXPECT_FALSE(m_port.SetRts(1));
    EXPECT_NE(m_port.LastError().message.find("did not confirm"), std::string::npos);
    m_port.GetDcb().BaudRate = 4800;
    EXPECT_TRUE(m_port.SetState()) << m_port.LastError().message;
}

// A suite of its own, with one mode: a raw connection has no way to carry line settings. The modes
// given to the base fixture above do not apply to it.
INSTANTIATE_TEST_SUITE_P(Server, Rfc2217Test, ::testing::Values(Ser2Net::Mode::Rfc2217),
                         [](const auto&) { return "Rfc2217"; });

} // namespace
} // namespace ruvo
