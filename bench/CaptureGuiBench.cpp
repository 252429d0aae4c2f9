// A capture started from the main window (the real program on the offscreen
// platform), with received data going into the real panes. Prints one line per
// figure, "name: value unit":
//   capture_rx_ratio            full-speed reception from a pseudo-terminal
//                               into the receive pane with a capture of both
//                               files running, divided by the same without,
//                               alternating rounds in one run; the median of
//                               the rounds' ratios (which of the two goes first
//                               alternates as well)
//   capture_rx_MBps             that reception with the capture (median round)
//   capture_rx_lost_percent     the share the capture recorded as lost in
//                               those rounds (the text log cannot be written
//                               as fast as a pseudo-terminal delivers)
//   capture_cpu_12KBps_percent  the extra processor time of the whole process
//                               with a capture at 12 KB/s into the pane, in
//                               percent of one core, from alternating spells
//                               with and without (a busy machine makes it noisy)
//   capture_writer_cpu_12KBps_percent  the writer thread's own share of it,
//                               from the scheduler's exact count
//   capture_monitor_MBps        line monitor mode, both directions at once and
//                               summed, shown in both panes, with a capture
//                               of both files running (median of the runs)
//   capture_monitor_ratio       that divided by the same without a capture
//   capture_monitor_lost_percent  the share recorded as lost meanwhile
// RUVO_BENCH_CAPTURE_SECONDS (default 40) is the length of the processor
// spells together; the files go into a scratch folder under
// RUVO_BENCH_CAPTURE_DIR (default: the system's temporary folder), removed
// at the end. Build without sanitizers (Release) to measure.

#include "BenchSupport.h"
#include "ServeUntil.h"

#include "app/RuvoApp.h"
#include "base/MessageBoxService.h"
#include "frame/CaptureControl.h"
#include "frame/MainFrame.h"
#include "receive/CommChannel.h"
#include "receive/PaneDisplaySink.h"
#include "receive/RxComView.h"
#include "resources/CommandIds.h"
#include "send/TxComView.h"
#include "settings/CaptureSection.h"
#include "ui/QtThreadWaiter.h"

#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace ruvo;
using bench::Drain;
using bench::Pattern;
using bench::Pty;
using bench::WriteAll;
using Clock = std::chrono::steady_clock;

constexpr std::size_t kRxBytes = 64u << 20;
constexpr int kRxRounds = 5;
constexpr std::size_t kMonitorBytesEachWay = 16u << 20;
constexpr int kMonitorRuns = 3;
constexpr int kCpuRounds = 4;
constexpr double kPacedRate = 12000;

[[noreturn]] void Fail(const std::string& what) {
    std::fprintf(stderr, "%s\n", what.c_str());
    std::exit(1);
}

double Seconds(Clock::time_point from) {
    return std::chrono::duration<double>(Clock::now() - from).count();
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

void Print(const char* name, double value, const char* unit) {
    std::printf("%s: %.*f %s\n", name, value < 1 ? 3 : (value < 10 ? 2 : 1), value, unit);
    std::fflush(stdout);
}

class AnswerOk : public MessageBoxService {
public:
    MsgResult Show(const MessageRequest& request) override {
        // A capture that fails says so; the figures would mean nothing.
        if (request.text.find("\x83\x4c\x83\x83\x83\x76") != std::string::npos) {
            Fail("the capture failed");
        }
        return MsgResult::Ok;
    }
};

// Runs work on a thread of its own while the UI thread serves its event loop
// (no timer of the loop's own: the processor figures count every wake-up).
void RunServing(const std::function<void()>& work) {
    QEventLoop loop;
    std::thread worker([&] {
        work();
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    loop.exec();
    worker.join();
}

// The rounds of one measure with and without a capture.
struct Figures {
    std::vector<double> ratios;      // without / with, each round
    std::vector<double> withSeconds; // with, each round
    std::uint64_t pushed = 0;        // data bytes the captures were handed
    std::uint64_t lost = 0;          // of those, recorded as lost
    double LostPercent() const { return pushed == 0 ? 0.0 : 100.0 * lost / pushed; }
};

class Bench {
public:
    Bench(CMainFrame& frame, const Pty& main, const Pty& sub, std::string scratch)
        : m_frame(frame), m_main(main), m_sub(sub), m_scratch(std::move(scratch)) {}

    // Starts a capture of both files from the main window, into a fresh folder.
    void StartCapture() {
        m_folder = m_scratch + "/capture-" + std::to_string(m_captures++);
        std::filesystem::create_directories(m_folder);
        if (!m_frame.Capturing().Start(CaptureSection{}, QString::fromStdString(m_folder))) {
            Fail("the capture did not start");
        }
    }
    // Stops it; adds its counts to *pushed and *lost.
    void StopCapture(std::uint64_t* pushed = nullptr, std::uint64_t* lost = nullptr) {
        m_frame.Capturing().Stop();
        const CaptureCounts counts = m_frame.Capturing().GetCapture().Stats().counts;
        if (pushed != nullptr) {
            *pushed += counts.pushedBytes;
            *lost += counts.lostBytes;
        }
        std::filesystem::remove_all(m_folder);
    }

    // One round of measure (seconds) without and with a capture; which goes
    // first alternates with the round, so that neither always meets the
    // machine as the other left it.
    void Round(int round, const std::function<double()>& measure, Figures& figures) {
        double without = round % 2 == 0 ? measure() : 0;
        StartCapture();
        const double with = measure();
        StopCapture(&figures.pushed, &figures.lost);
        if (round % 2 != 0) {
            without = measure();
        }
        figures.ratios.push_back(without / with);
        figures.withSeconds.push_back(with);
    }

    // Full speed into the receive pane: seconds until every byte is in the
    // channel and the pane has nothing pending.
    double ReceiveFullSpeed(std::size_t total) {
        CCommChannel& channel = GetMainChannel();
        PaneDisplaySink* sink = m_frame.RxView()->Sink();
        const std::size_t before = channel.GetRxDataSize();
        double seconds = 0;
        RunServing([&] {
            const auto start = Clock::now();
            bench::Feed(m_main.master, total);
            while (channel.GetRxDataSize() < before + total) {
                std::this_thread::sleep_for(std::chrono::microseconds(200));
            }
            seconds = Seconds(start);
        });
        bench::ServeUntil([&] { return !sink->HasPending(); }, 5);
        return seconds;
    }

    // rate bytes a second in 10 ms steps for seconds into the receive pane;
    // the process's processor time meanwhile.
    double ReceivePaced(double rate, int seconds) {
        static const std::string block = Pattern(1 << 20);
        CCommChannel& channel = GetMainChannel();
        const std::size_t perStep = static_cast<std::size_t>(rate / 100);
        const int steps = seconds * 100;
        const std::size_t before = channel.GetRxDataSize();
        const double cpuBefore = bench::CpuSeconds();
        RunServing([&] {
            const auto start = Clock::now();
            for (int i = 0; i < steps; ++i) {
                WriteAll(m_main.master, block.data() + (i * perStep) % (block.size() - perStep),
                         perStep);
                std::this_thread::sleep_until(start + (i + 1) * std::chrono::milliseconds(10));
            }
            while (channel.GetRxDataSize() < before + perStep * steps) {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        });
        return bench::CpuSeconds() - cpuBefore;
    }

    // Line monitor mode, both ways at once: seconds until every byte has
    // reached both far ends and both panes have nothing pending.
    double MonitorBothWays(std::size_t total) {
        CCommChannel& mainChannel = GetMainChannel();
        CCommChannel& subChannel = GetSubChannel();
        PaneDisplaySink* txSink = m_frame.TxView()->Sink();
        PaneDisplaySink* rxSink = m_frame.RxView()->Sink();
        const std::size_t mainBefore = mainChannel.GetRxDataSize();
        const std::size_t subBefore = subChannel.GetRxDataSize();
        double seconds = 0;
        RunServing([&] {
            const auto start = Clock::now();
            bench::FeedBothWays(m_main, m_sub, total);
            while (mainChannel.GetRxDataSize() < mainBefore + total ||
                   subChannel.GetRxDataSize() < subBefore + total || txSink->HasPending() ||
                   rxSink->HasPending()) {
                std::this_thread::sleep_for(std::chrono::microseconds(200));
            }
            seconds = Seconds(start);
        });
        bench::ServeUntil([&] { return !txSink->HasPending() && !rxSink->HasPending(); }, 5);
        return seconds;
    }

private:
    CMainFrame& m_frame;
    const Pty& m_main;
    const Pty& m_sub;
    std::string m_scratch;
    std::string m_folder;
    int m_captures = 0;
};

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    AnswerOk answers;
    SetMessageBoxService(&answers);
    QtThreadWaiter waiter;
    const char* secondsText = std::getenv("RUVO_BENCH_CAPTURE_SECONDS");
    const int cpuSeconds =
        std::max(kCpuRounds, secondsText != nullptr ? std::atoi(secondsText) : 40);
    const std::string scratch =
        bench::MakeScratchFolder("RUVO_BENCH_CAPTURE_DIR", "ruvo-capture-gui-bench");

    Pty main; // COM3
    Pty sub;  // COM4
    QTemporaryDir dir;
    QDir::setCurrent(dir.path());
    bench::WriteMonitorSettings(main.slavePath, sub.slavePath);
    CRuvoApp ruvo;
    if (!ruvo.InitInstance({QStringLiteral("ruvo")})) {
        Fail("start-up failed");
    }
    CMainFrame* frame = ruvo.MainFrame();
    Bench bench(*frame, main, sub, scratch);

    // Full speed into the receive pane, with and without, alternating.
    Figures rx;
    for (int round = 0; round < kRxRounds; ++round) {
        bench.Round(
            round, [&] { return bench.ReceiveFullSpeed(kRxBytes); }, rx);
        GetMainChannel().ClearRxText();
    }

    // 12 KB/s into the pane, alternating spells.
    const int spell = std::max(1, cpuSeconds / (2 * kCpuRounds));
    double cpuWithout = 0;
    double cpuWith = 0;
    double cpuWriter = 0;
    for (int round = 0; round < kCpuRounds; ++round) {
        cpuWithout += bench.ReceivePaced(kPacedRate, spell);
        bench.StartCapture();
        const double writerBefore = bench::ThreadCpuSeconds("ruvo-capture");
        cpuWith += bench.ReceivePaced(kPacedRate, spell);
        cpuWriter += bench::ThreadCpuSeconds("ruvo-capture") - writerBefore;
        bench.StopCapture();
    }
    const double spellSeconds = static_cast<double>(kCpuRounds * spell);

    // Line monitor mode, both ways, with and without.
    frame->Commands().Execute(ID_LINE_MONITOR);
    if (!frame->IsLineMonitor()) {
        Fail("line monitor mode did not start");
    }
    Figures monitor;
    for (int run = 0; run < kMonitorRuns; ++run) {
        bench.Round(
            run, [&] { return bench.MonitorBothWays(kMonitorBytesEachWay); }, monitor);
    }
    frame->close();
    std::filesystem::remove_all(scratch);

    Print("capture_rx_ratio", Median(rx.ratios), "");
    Print("capture_rx_MBps", kRxBytes / 1e6 / Median(rx.withSeconds), "MB/s");
    Print("capture_rx_lost_percent", rx.LostPercent(), "%");
    Print("capture_cpu_12KBps_percent", 100.0 * (cpuWith - cpuWithout) / spellSeconds, "%");
    Print("capture_writer_cpu_12KBps_percent", 100.0 * cpuWriter / spellSeconds, "%");
    Print("capture_monitor_MBps", 2.0 * kMonitorBytesEachWay / 1e6 / Median(monitor.withSeconds),
          "MB/s");
    Print("capture_monitor_ratio", Median(monitor.ratios), "");
    Print("capture_monitor_lost_percent", monitor.LostPercent(), "%");
    SetMessageBoxService(nullptr);
    return 0;
}
