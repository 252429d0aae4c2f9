// Remote ports whose server misbehaves or goes away: a real ser2net killed and
// started again, and small servers of the tests' own that accept and close,
// flood Telnet negotiation without reading, or never end a subnegotiation.

#include "HostileServer.h"
#include "MessageRecorder.h"
#include "PtyPair.h"
#include "RecordingPortEvents.h"
#include "Ser2Net.h"

#include "base/Wakeup.h"
#include "port/ComPort.h"
#include "port/PortMap.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <thread>

namespace ruvo {
namespace {

using namespace std::chrono_literals;
using test::HostileServer;
using test::Ser2Net;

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

} // namespace
} // namespace ruvo
