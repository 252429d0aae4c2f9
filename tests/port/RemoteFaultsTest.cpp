// Remote ports whose server misbehaves or goes away: small servers of the
// tests' own that accept and close, flood Telnet negotiation without reading,
// never end a subnegotiation, or hold a connection without a word.

#include "HostileServer.h"
#include "MessageRecorder.h"
#include "PortReader.h"
#include "RecordingPortEvents.h"

#include "base/Wakeup.h"
#include "port/ComPort.h"
#include "port/PortMap.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <sys/resource.h>
#include <thread>

namespace ruvo {
namespace {

using namespace std::chrono_literals;
using test::HostileServer;
using test::PortReader;

// The processor time this process takes over one second, as a share of that
// second: a thread that spins takes a whole core, an idle process next to
// nothing. The bound leaves room for a loaded machine of two cores.
double ProcessorShareOverASecond() {
    const auto cpu = [] {
        rusage usage{};
        ::getrusage(RUSAGE_SELF, &usage);
        const auto us = [](const timeval& t) { return t.tv_sec * 1e6 + t.tv_usec; };
        return us(usage.ru_utime) + us(usage.ru_stime);
    };
    const double cpuBefore = cpu();
    const auto wallBefore = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(1s);
    const double wall =
        std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - wallBefore)
            .count();
    return (cpu() - cpuBefore) / wall;
}
constexpr double kIdleShare = 0.3;

// The program ends (static destruction included) while a remote port of the
// table is still open.
TEST(RemotePortExitTest, ProgramEndsCleanlyWithARemotePortOpen) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            // Built after the port table, so destroyed before it.
            static HostileServer server(HostileServer::Behaviour::Silent);
            GetPortMap().SetFoundDevices({});
            GetPortMap().SetEntry(9, server.Url("tcp"));
            test::MessageRecorder recorder;
            if (!GetComPort(9).Open(9)) {
                std::_Exit(3);
            }
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}

// ---- servers that misbehave ----

struct HostileCase {
    const char* name;
    HostileServer::Behaviour behaviour;
    const char* scheme;
    const char* reason; // part of the reason the loss is reported with
};

class HostileServerTest : public ::testing::TestWithParam<HostileCase> {
protected:
    static constexpr WORD kPort = 11;
    void SetUp() override {
        GetPortMap().SetFoundDevices({});
        m_port.GetTimeouts() = COMMTIMEOUTS{0, 0, 1000, 0, 1000};
    }
    void TearDown() override { GetPortMap().ClearEntries(); }

    test::MessageRecorder m_recorder;
    test::RecordingPortEvents m_events;
    CComPort m_port;
};

// The first connection misbehaves, every later one is held without a word: a
// revival of the port then neither churns nor takes the processor itself.
TEST_P(HostileServerTest, ConnectionIsDroppedWithItsReasonAndNothingSpins) {
    const HostileCase& c = GetParam();
    HostileServer server(c.behaviour, HostileServer::Behaviour::Silent, 4u << 20);
    ASSERT_TRUE(server.Ok());
    GetPortMap().SetEntry(kPort, server.Url(c.scheme));
    ASSERT_TRUE(m_port.Open(kPort)) << m_port.LastError().message;
    PortReader reader(m_port);

    ASSERT_EQ(m_events.WaitFor(1).size(), 1u) << "the loss is not reported";
    const std::string reason = m_events.Reasons().at(0);
    EXPECT_NE(reason.find(c.reason), std::string::npos) << reason;
    EXPECT_LT(ProcessorShareOverASecond(), kIdleShare);
    // Negotiation is never taken for data, however it ends.
    EXPECT_EQ(reader.Received(), "");
    EXPECT_TRUE(m_port.Close()); // while the receiver waits on the port
    reader.Stop();
}

INSTANTIATE_TEST_SUITE_P(Servers, HostileServerTest,
                         ::testing::Values(HostileCase{"AcceptsAndCloses",
                                                       HostileServer::Behaviour::AcceptAndClose,
                                                       "tcp", "closed by the server"},
                                           HostileCase{"AcceptsAndClosesTelnet",
                                                       HostileServer::Behaviour::AcceptAndClose,
                                                       "rfc2217", "closed by the server"},
                                           HostileCase{"FloodsNegotiationWithoutReading",
                                                       HostileServer::Behaviour::FloodNegotiation,
                                                       "rfc2217", "does not read"},
                                           HostileCase{"NeverEndsASubnegotiation",
                                                       HostileServer::Behaviour::UnterminatedSub,
                                                       "rfc2217", "subnegotiation"}),
                         [](const auto& info) { return std::string(info.param.name); });

// A Close that comes while the port's revival waits for a server's answer
// ends that attempt at once: the port does not come back behind the Close.
// (The receiver waits in short steps here, so that only the revival's own
// wait could hold the Close.)
TEST(RemotePortCloseTest, CloseEndsARevivalThatWaitsForTheServer) {
    constexpr WORD kPort = 12;
    test::MessageRecorder recorder;
    test::RecordingPortEvents events;
    HostileServer server(HostileServer::Behaviour::Silent);
    ASSERT_TRUE(server.Ok());
    GetPortMap().SetFoundDevices({});
    GetPortMap().SetEntry(kPort, server.Url("rfc2217"));
    CComPort port;
    ASSERT_TRUE(port.Open(kPort));
    PortReader reader(port, 50);
    server.CloseConnections();
    ASSERT_EQ(events.WaitFor(1).size(), 1u);
    ASSERT_TRUE(server.WaitAccepted(2)); // the revival's attempt, now waiting
    EXPECT_TRUE(port.Close());
    EXPECT_FALSE(port.IsOpen());
    reader.Stop();
    EXPECT_EQ(events.WaitFor(1).size(), 1u);
    GetPortMap().ClearEntries();
}

} // namespace
} // namespace ruvo
