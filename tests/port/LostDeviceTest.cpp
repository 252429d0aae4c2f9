// A local device that goes away while the port only reads from it, as a socat
// cable whose socat ends: a pseudo-terminal behind a link, its far end closed
// and its link removed, then a new one made under the same link.

#include "MessageRecorder.h"
#include "PortReader.h"
#include "PtyPair.h"
#include "RecordingPortEvents.h"

#include "port/ComPort.h"
#include "port/PortMap.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <unistd.h>

namespace ruvo {
namespace {

namespace fs = std::filesystem;

TEST(LostDeviceTest, DeviceThatGoesAwayWhileOnlyReadIsReportedAndRevived) {
    constexpr WORD kPort = 14;
    test::MessageRecorder recorder;
    test::RecordingPortEvents events;
    const fs::path dir = fs::temp_directory_path() / ("ruvo-lost-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const std::string link = (dir / "cable").string();
    auto first = std::make_unique<test::PtyPair>();
    ASSERT_TRUE(first->Ok());
    fs::create_symlink(first->SlavePath(), link);
    GetPortMap().SetFoundDevices({});
    GetPortMap().SetEntry(kPort, link);
    CComPort port;
    ASSERT_TRUE(port.Open(kPort)) << port.LastError().message;
    test::PortReader reader(port);
    ASSERT_TRUE(first->WriteMaster("one"));
    ASSERT_EQ(reader.WaitFor(3), "one");

    first->CloseMaster();
    fs::remove(link);
    const auto lost = events.WaitFor(1);
    ASSERT_EQ(lost.size(), 1u) << "the loss is not reported";
    EXPECT_EQ(lost[0], "lost COM14 " + link);

    test::PtyPair second;
    ASSERT_TRUE(second.Ok());
    fs::create_symlink(second.SlavePath(), link);
    const auto back = events.WaitFor(2);
    ASSERT_EQ(back.size(), 2u);
    EXPECT_EQ(back[1], "back COM14 " + link);
    ASSERT_TRUE(second.WriteMaster("two"));
    EXPECT_EQ(reader.WaitFor(6), "onetwo");
    EXPECT_TRUE(port.Close());
    reader.Stop();
    GetPortMap().ClearEntries();
    fs::remove_all(dir);
}

} // namespace
} // namespace ruvo
