// Line monitor mode through the whole program (the real main window on the
// offscreen platform), between two pseudo-terminal pairs whose masters play
// the two devices. Prints one line per figure, "name: value unit":
//   monitor_display_MBps      bytes passed on and shown, both directions at once
//                             and summed, until every byte has arrived at the
//                             far ends and in the panes (the panes' sinks have
//                             nothing pending)
//   monitor_stopped_ratio     the same with the display stopped (until every
//                             byte has arrived at the far ends), divided by a
//                             bare poll/read/write relay between the same pairs
//                             measured before the program starts; the best of
//                             three runs of each
//   monitor_latency_us_p50    one-byte messages through the monitor with the
//   monitor_latency_us_p99    display on, alternating directions, each less the
//                             time of a message sent right after it through the
//                             bare relay between two other pairs (the two pty
//                             hops and the relay's own poll/read/write)
//   monitor_max_stall_ms      the longest the UI thread stayed away from its
//                             event loop during the display-on run
//   monitor_idle_cpu_percent  the whole process in line monitor mode with the
//                             signal status bar shown, ports idle, for 10 s
// and, to read them against, the relay's own figures:
//   monitor_relay_MBps, monitor_relay_latency_us_p50.
// Build without sanitizers (Release) to measure. Not part of the tests.

#include "BenchSupport.h"
#include "PtyRelay.h"
#include "ServeUntil.h"
#include "StallMeter.h"

#include "app/RuvoApp.h"
#include "base/MessageBoxService.h"
#include "frame/MainFrame.h"
#include "port/ComPort.h"
#include "receive/CommChannel.h"
#include "receive/PaneDisplaySink.h"
#include "receive/RxComView.h"
#include "resources/CommandIds.h"
#include "send/TxComView.h"
#include "ui/QtThreadWaiter.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/resource.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace ruvo;
using Clock = std::chrono::steady_clock;

constexpr std::size_t kBytesEachWay = 16u << 20;
constexpr int kLatencySamples = 2000;
constexpr int kIdleSeconds = 10;
// The relay and the stopped monitor are each run this often and the best run
// counts, so that the other work of a shared machine weighs on neither.
constexpr int kRateRuns = 3;

using bench::BothWaysSeconds;
using bench::Drain;
using bench::Pty;
using bench::WriteAll;
using Relay = bench::PtyRelay;

double Seconds(Clock::time_point from) {
    return std::chrono::duration<double>(Clock::now() - from).count();
}

// One one-byte message from the far end `from` to the far end `to`:
// microseconds from the write to the byte read.
double MessageUs(int from, int to, char byte) {
    const auto start = Clock::now();
    WriteAll(from, &byte, 1);
    Drain(to, 1);
    return Seconds(start) * 1e6;
}

// One-byte messages, alternating directions, each through the monitor (a to b
// or back) and at once the same through the bare relay between c and d, so
// that both meet the same state of the machine. Fills the times of both.
void PairedLatenciesUs(const Pty& a, const Pty& b, const Pty& c, const Pty& d, int samples,
                       std::vector<double>& monitorUs, std::vector<double>& relayUs) {
    for (int i = 0; i < samples; ++i) {
        const bool forth = i % 2 == 0;
        const char byte = static_cast<char>(i);
        monitorUs.push_back(
            MessageUs(forth ? a.master : b.master, forth ? b.master : a.master, byte));
        relayUs.push_back(
            MessageUs(forth ? c.master : d.master, forth ? d.master : c.master, byte));
    }
}

double Percentile(std::vector<double> values, double p) {
    std::sort(values.begin(), values.end());
    const auto index = static_cast<std::size_t>(p * static_cast<double>(values.size() - 1));
    return values[index];
}

class AnswerOk : public MessageBoxService {
public:
    MsgResult Show(const MessageRequest&) override { return MsgResult::Ok; }
};

// Runs work on a thread of its own while the UI thread serves its event loop;
// returns the longest gap between the ticks of a 1 ms timer meanwhile.
double RunServing(const std::function<void()>& work) {
    bench::StallMeter stalls;
    stalls.Start();
    std::atomic<bool> done{false};
    std::thread worker([&] {
        work();
        done = true;
    });
    // A loop of its own: quitting the application's would close the window.
    QEventLoop loop;
    QTimer watcher;
    QObject::connect(&watcher, &QTimer::timeout, [&] {
        if (done.load()) {
            loop.quit();
        }
    });
    watcher.start(5);
    loop.exec();
    worker.join();
    stalls.Stop();
    return stalls.MaxGapMs();
}

void Print(const char* name, double value, const char* unit) {
    std::printf("%s: %.*f %s\n", name, value < 10 ? 2 : 1, value, unit);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    AnswerOk answers;
    SetMessageBoxService(&answers);
    QtThreadWaiter waiter;

    Pty a; // the device on the main port, COM3
    Pty b; // the device on the sub port, COM4

    // The bare relay first, before the program holds the lines.
    double relayMBps = 0;
    {
        Relay relay(a, b);
        double best = 1e9;
        for (int run = 0; run < kRateRuns; ++run) {
            best = std::min(best, BothWaysSeconds(a, b, kBytesEachWay));
        }
        relayMBps = 2.0 * kBytesEachWay / 1e6 / best;
    }

    QTemporaryDir dir;
    QDir::setCurrent(dir.path());
    bench::WriteMonitorSettings(a.slavePath, b.slavePath);
    CRuvoApp ruvo;
    if (!ruvo.InitInstance({QStringLiteral("ruvo")})) {
        std::fprintf(stderr, "start-up failed\n");
        return 1;
    }
    CMainFrame* frame = ruvo.MainFrame();
    // Entering toggles the signal status bar: hidden now, shown in the mode.
    frame->ToggleSignalBar();
    frame->Commands().Execute(ID_LINE_MONITOR);
    if (!frame->IsLineMonitor() || !GetComPort(4).IsOpen()) {
        std::fprintf(stderr, "line monitor mode did not start\n");
        return 1;
    }
    CCommChannel& mainChannel = GetMainChannel();
    CCommChannel& subChannel = GetSubChannel();
    PaneDisplaySink* txSink = frame->TxView()->Sink();
    PaneDisplaySink* rxSink = frame->RxView()->Sink();

    // Display on.
    double displaySeconds = 0;
    const double maxStallMs = RunServing([&] {
        const auto start = Clock::now();
        BothWaysSeconds(a, b, kBytesEachWay);
        while (mainChannel.GetRxDataSize() < kBytesEachWay ||
               subChannel.GetRxDataSize() < kBytesEachWay || txSink->HasPending() ||
               rxSink->HasPending()) {
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        displaySeconds = Seconds(start);
    });
    bench::ServeUntil([&] { return !txSink->HasPending() && !rxSink->HasPending(); }, 1);

    // Latency with the display on, beside the bare relay on two other pairs.
    std::vector<double> monitorUs;
    std::vector<double> relayUs;
    {
        Pty c;
        Pty d;
        Relay relay(c, d);
        RunServing([&] { PairedLatenciesUs(a, b, c, d, kLatencySamples, monitorUs, relayUs); });
    }
    std::vector<double> latencies;
    for (std::size_t i = 0; i < monitorUs.size(); ++i) {
        latencies.push_back(monitorUs[i] - relayUs[i]);
    }

    // Display stopped.
    frame->CommandAction(ID_DISP_STOP)->setChecked(true);
    frame->Commands().Execute(ID_DISP_STOP);
    double stoppedSeconds = 1e9;
    RunServing([&] {
        for (int run = 0; run < kRateRuns; ++run) {
            stoppedSeconds = std::min(stoppedSeconds, BothWaysSeconds(a, b, kBytesEachWay));
        }
    });
    frame->CommandAction(ID_DISP_STOP)->setChecked(false);
    frame->Commands().Execute(ID_DISP_STOP);

    // Idle, in the mode, with the signal status bar shown.
    const double cpuBefore = bench::CpuSeconds();
    const auto idleStart = Clock::now();
    QEventLoop idle;
    QTimer::singleShot(kIdleSeconds * 1000, &idle, &QEventLoop::quit);
    idle.exec();
    const double idlePercent = 100.0 * (bench::CpuSeconds() - cpuBefore) / Seconds(idleStart);
    const bool signalBarShown = frame->IsSignalBarShown();

    frame->close();

    const double displayMBps = 2.0 * kBytesEachWay / 1e6 / displaySeconds;
    const double stoppedMBps = 2.0 * kBytesEachWay / 1e6 / stoppedSeconds;
    Print("monitor_display_MBps", displayMBps, "MB/s");
    Print("monitor_stopped_ratio", stoppedMBps / relayMBps, "x");
    Print("monitor_latency_us_p50", Percentile(latencies, 0.5), "us");
    Print("monitor_latency_us_p99", Percentile(latencies, 0.99), "us");
    Print("monitor_max_stall_ms", maxStallMs, "ms");
    Print("monitor_idle_cpu_percent", idlePercent, "%");
    Print("monitor_relay_MBps", relayMBps, "MB/s");
    Print("monitor_relay_latency_us_p50", Percentile(relayUs, 0.5), "us");
    if (!signalBarShown) {
        std::fprintf(stderr, "the signal status bar was not shown while idle\n");
        return 1;
    }
    SetMessageBoxService(nullptr);
    return 0;
}
