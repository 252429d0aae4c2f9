// Remote ports and returning devices. Prints one line per figure,
// "name: value unit":
//   local_rx_MBps     the communication thread receiving from a pseudo-terminal
//                     into a sink that discards (the reference of the next one)
//   remote_rx_MBps    the same through a real ser2net serving that
//                     pseudo-terminal over RFC 2217 on 127.0.0.1
//   remote_rx_ratio   remote_rx_MBps / local_rx_MBps of the same run
//   reopen_ms         a pulled device (a pseudo-terminal behind a link, hung up
//                     and its link removed) made again: from the link's return
//                     to the first byte received again, median of 5 rounds in
//                     which the device stays away from 0 to 4 s
//   reopen_max_ms     the longest of those 5
//   remote_reopen_ms  the ser2net of remote_rx_MBps stopped and started again
//                     after the same absences: from the restarted server
//                     accepting connections to the first byte its device sends
//                     after that arriving in the pane, median of 5
//   remote_reopen_max_ms  the longest of those 5
//   revival_close_ms  Close of a server's port while its revival waits for the
//                     answer of a server that accepted and says nothing (the
//                     receive thread running), median of 5
// Build without sanitizers (Release) to measure; needs /usr/sbin/ser2net.

#include "BenchSupport.h"
#include "HostileServer.h"
#include "PtyPair.h"
#include "Ser2Net.h"

#include "base/MessageBoxService.h"
#include "port/ComPort.h"
#include "port/PortEvents.h"
#include "port/PortMap.h"
#include "receive/CommChannel.h"
#include "receive/DispMode.h"
#include "receive/DisplaySink.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using namespace ruvo;
using bench::CountingSink;
using bench::Pattern;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

// Waits for the port layer's word that a device is gone, or back.
class LossWatch : public PortEventSink {
public:
    LossWatch() { SetPortEventSink(this); }
    ~LossWatch() override { SetPortEventSink(nullptr); }
    void PortLost(WORD, const std::string&, const std::string&) override {
        std::lock_guard lock(m_mutex);
        ++m_lost;
        m_changed.notify_all();
    }
    void PortBack(WORD, const std::string&) override {
        std::lock_guard lock(m_mutex);
        ++m_back;
        m_changed.notify_all();
    }
    bool WaitLost(int count) {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, 20s, [&] { return m_lost >= count; });
    }
    bool WaitBack(int count) {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, 20s, [&] { return m_back >= count; });
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    int m_lost = 0;
    int m_back = 0;
};

void Fail(const char* what) {
    std::fprintf(stderr, "%s\n", what);
    std::exit(1);
}

// How long the device or server stays away in each round: a revival's pause
// grows while it is away, so late returns are measured as well.
constexpr int kAbsenceMs[] = {0, 400, 1200, 2500, 4000};

struct Reopen {
    double medianMs;
    double maxMs;
};

Reopen Summary(std::vector<double> times) {
    std::sort(times.begin(), times.end());
    return {times[times.size() / 2], times.back()};
}

void StayAway(int round) {
    std::this_thread::sleep_for(std::chrono::milliseconds(kAbsenceMs[round - 1]));
}

double MsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Receives total bytes on COM1 from the far end of pty; seconds taken.
double ReceiveSeconds(test::PtyPair& pty, CountingSink& sink, std::size_t total) {
    CCommChannel& channel = GetMainChannel();
    sink.Reset();
    channel.ClearRxText();
    channel.StartCommThread();
    const std::string block = Pattern(1 << 16);
    const auto start = Clock::now();
    std::thread writer([&] {
        for (std::size_t left = total; left > 0;) {
            const std::size_t n = std::min(left, block.size());
            pty.WriteMaster(std::string_view(block).substr(0, n), 600s);
            left -= n;
        }
    });
    const bool all = sink.WaitFor(total);
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    writer.join();
    channel.SetRun(0);
    channel.WaitCommThread();
    if (!all) {
        std::fprintf(stderr, "not every byte arrived\n");
        std::exit(1);
    }
    return seconds;
}

double ReceiveMBps(const std::string& device, test::PtyPair& pty, CountingSink& sink) {
    GetPortMap().SetEntry(1, device);
    if (!GetComPort(1).Open(1)) {
        std::fprintf(stderr, "cannot open %s: %s\n", device.c_str(),
                     GetComPort(1).LastError().message.c_str());
        std::exit(1);
    }
    ReceiveSeconds(pty, sink, 1u << 20); // warm-up
    constexpr std::size_t kBytes = 64u << 20;
    const double seconds = ReceiveSeconds(pty, sink, kBytes);
    GetComPort(1).Close();
    return kBytes / seconds / 1e6;
}

Reopen ReopenMs(CountingSink& sink) {
    const fs::path dir = fs::temp_directory_path() / ("ruvo-reopen-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const fs::path link = dir / "adapter";
    LossWatch losses;
    std::vector<double> times;
    auto pty = std::make_unique<test::PtyPair>();
    fs::create_symlink(pty->SlavePath(), link);
    GetPortMap().SetEntry(1, link.string());
    GetComPort(1).Open(1);
    CCommChannel& channel = GetMainChannel();
    channel.StartCommThread();
    for (int round = 1; round <= 5; ++round) {
        pty->CloseMaster();
        fs::remove(link);
        if (!losses.WaitLost(round)) {
            Fail("the loss was not noticed");
        }
        sink.Reset();
        StayAway(round);
        // The device has a byte for the port the moment it is back.
        pty = std::make_unique<test::PtyPair>();
        pty->WriteMaster("!");
        const auto back = Clock::now();
        fs::create_symlink(pty->SlavePath(), link);
        if (!sink.WaitFor(1, 20s)) {
            Fail("no byte after the device came back");
        }
        times.push_back(MsSince(back));
    }
    channel.SetRun(0);
    channel.WaitCommThread();
    GetComPort(1).Close();
    fs::remove_all(dir);
    return Summary(times);
}

Reopen RemoteReopenMs(test::Ser2Net& server, test::PtyPair& pty, CountingSink& sink) {
    LossWatch events;
    std::vector<double> times;
    GetPortMap().SetEntry(1, server.Url());
    if (!GetComPort(1).Open(1)) {
        Fail("cannot open the server's port");
    }
    CCommChannel& channel = GetMainChannel();
    channel.StartCommThread();
    for (int round = 1; round <= 5; ++round) {
        server.Stop();
        if (!events.WaitLost(round)) {
            Fail("the server's loss was not noticed");
        }
        sink.Reset();
        StayAway(round);
        if (!server.Start()) {
            Fail("ser2net did not start again");
        }
        const auto back = Clock::now();
        // A server drops what its device sent before a client has it, so the
        // byte goes once the port is back (its line settings confirmed).
        if (!events.WaitBack(round)) {
            Fail("the port did not come back");
        }
        pty.WriteMaster("!");
        if (!sink.WaitFor(1, 20s)) {
            Fail("no byte after the server came back");
        }
        times.push_back(MsSince(back));
    }
    channel.SetRun(0);
    channel.WaitCommThread();
    GetComPort(1).Close();
    return Summary(times);
}

double RevivalCloseMs() {
    std::vector<double> times;
    for (int round = 1; round <= 5; ++round) {
        LossWatch events;
        // The first connection is closed at once, every later one held silent.
        test::HostileServer server(test::HostileServer::Behaviour::AcceptAndClose,
                                   test::HostileServer::Behaviour::Silent);
        GetPortMap().SetEntry(1, server.Url("rfc2217"));
        GetComPort(1).Open(1);
        CCommChannel& channel = GetMainChannel();
        channel.StartCommThread();
        if (!events.WaitLost(1) || !server.WaitAccepted(2)) {
            Fail("the revival did not try the server again");
        }
        const auto start = Clock::now();
        GetComPort(1).Close();
        times.push_back(MsSince(start));
        channel.SetRun(0);
        channel.WaitCommThread();
    }
    return Summary(times).medianMs;
}

} // namespace

int main() {
    if (!test::Ser2Net::Available()) {
        std::fprintf(stderr, "ser2net is not installed\n");
        return 1;
    }
    GetPortMap().SetFoundDevices({});
    SetMainComNo(1);
    CountingSink sink;
    SetDisplaySink(DisplayPane::Receive, &sink);
    GetMainChannel().SetDispMode(DISP_TEXT);

    test::PtyPair pty;
    const double local = ReceiveMBps(pty.SlavePath(), pty, sink);
    test::Ser2Net server(pty.SlavePath(), test::Ser2Net::Mode::Rfc2217);
    if (!server.Start()) {
        std::fprintf(stderr, "ser2net did not start\n");
        return 1;
    }
    const double remote = ReceiveMBps(server.Url(), pty, sink);
    const Reopen remoteReopen = RemoteReopenMs(server, pty, sink);
    server.Stop();
    const Reopen reopen = ReopenMs(sink);
    const double revivalClose = RevivalCloseMs();
    SetDisplaySink(DisplayPane::Receive, nullptr);

    std::printf("local_rx_MBps: %.1f MB/s\n", local);
    std::printf("remote_rx_MBps: %.1f MB/s\n", remote);
    std::printf("remote_rx_ratio: %.3f\n", remote / local);
    std::printf("reopen_ms: %.1f ms\n", reopen.medianMs);
    std::printf("reopen_max_ms: %.1f ms\n", reopen.maxMs);
    std::printf("remote_reopen_ms: %.1f ms\n", remoteReopen.medianMs);
    std::printf("remote_reopen_max_ms: %.1f ms\n", remoteReopen.maxMs);
    std::printf("revival_close_ms: %.1f ms\n", revivalClose);
    return 0;
}
