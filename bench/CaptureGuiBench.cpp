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

// Serves the event loop until ready() holds (checked every 5 ms).
void ServeUntil(const std::function<bool()>& ready) {
    QEventLoop loop;
    QTimer check;
    QObject::connect(&check, &QTimer::timeout, [&] {
        if (ready()) {
            loop.quit();
        }
    });
    check.start(5);
    loop.exec();
}

void Feed(int fd, std::size_t total) {
    static const std::string block = Pattern(1 << 16);
    for (std::size_t sent = 0; sent < total;) {
        const std::size_t n = std::min(block.size(), total - sent);
        WriteAll(fd, block.data(), n);
        sent += n;
    }
}

// Processor time of this process's threads named name so far, in seconds.
double ThreadCpuSeconds(const std::string& name) {
    double seconds = 0;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
        std::ifstream comm(task.path() / "comm");
        std::string taskName;
        std::getline(comm, taskName);
        if (taskName != name) {
            continue;
        }
        std::ifstream schedstat(task.path() / "schedstat");
        unsigned long long ns = 0;
        schedstat >> ns;
        seconds += static_cast<double>(ns) / 1e9;
    }
    return seconds;
}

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

    // Full speed into the receive pane: seconds until every byte is in the
    // channel and the pane has nothing pending.
    double ReceiveFullSpeed(std::size_t total) {
        CCommChannel& channel = GetMainChannel();
        PaneDisplaySink* sink = m_frame.RxView()->Sink();
        const std::size_t before = channel.GetRxDataSize();
        double seconds = 0;
        RunServing([&] {
            const auto start = Clock::now();
            Feed(m_main.master, total);
            while (channel.GetRxDataSize() < before + total) {
                std::this_thread::sleep_for(std::chrono::microseconds(200));
            }
            seconds = Seconds(start);
        });
        ServeUntil([&] { return !sink->HasPending(); });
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
            std::thread feedA([&] { Feed(m_main.master, total); });
            std::thread feedB([&] { Feed(m_sub.master, total); });
            std::thread drainA([&] { Drain(m_main.master, total); });
            Drain(m_sub.master, total);
            drainA.join();
            feedA.join();
            feedB.join();
            while (mainChannel.GetRxDataSize() < mainBefore + total ||
                   subChannel.GetRxDataSize() < subBefore + total || txSink->HasPending() ||
                   rxSink->HasPending()) {
                std::this_thread::sleep_for(std::chrono::microseconds(200));
            }
            seconds = Seconds(start);
        });
        ServeUntil([&] { return !txSink->HasPending() && !rxSink->HasPending(); });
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

std::string MakeScratch() {
    const char* base = std::getenv("RUVO_BENCH_CAPTURE_DIR");
    std::string pattern =
        (base != nullptr && *base != '\0' ? std::filesystem::path(base)
                                          : std::filesystem::temp_directory_path()) /
        "ruvo-capture-gui-bench-XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr) {
        Fail("cannot make a scratch folder: " + pattern);
    }
    return pattern;
}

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
    const std::string scratch = MakeScratch();

    Pty main; // COM3
    Pty sub;  // COM4
    QTemporaryDir dir;
    QDir::setCurrent(dir.path());
    {
        std::ofstream ini("Ruvo.ini");
        ini << "[Port Map]\nCOM3=" << main.slavePath << "\nCOM4=" << sub.slavePath
            << "\n[Com Settings]\nMainPort=3\nSubPort=4\n";
    }
    CRuvoApp ruvo;
    if (!ruvo.InitInstance({QStringLiteral("ruvo")})) {
        Fail("start-up failed");
    }
    CMainFrame* frame = ruvo.MainFrame();
    Bench bench(*frame, main, sub, scratch);

    // Full speed into the receive pane, with and without, alternating.
    std::vector<double> ratios;
    std::vector<double> withSeconds;
    std::uint64_t pushed = 0;
    std::uint64_t lost = 0;
    for (int round = 0; round < kRxRounds; ++round) {
        // Which goes first alternates too, so that neither always meets the
        // machine as the other left it.
        double without = round % 2 == 0 ? bench.ReceiveFullSpeed(kRxBytes) : 0;
        bench.StartCapture();
        const double with = bench.ReceiveFullSpeed(kRxBytes);
        bench.StopCapture(&pushed, &lost);
        if (round % 2 != 0) {
            without = bench.ReceiveFullSpeed(kRxBytes);
        }
        ratios.push_back(without / with);
        withSeconds.push_back(with);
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
        const double writerBefore = ThreadCpuSeconds("ruvo-capture");
        cpuWith += bench.ReceivePaced(kPacedRate, spell);
        cpuWriter += ThreadCpuSeconds("ruvo-capture") - writerBefore;
        bench.StopCapture();
    }
    const double spellSeconds = static_cast<double>(kCpuRounds * spell);

    // Line monitor mode, both ways, with and without.
    frame->Commands().Execute(ID_LINE_MONITOR);
    if (!frame->IsLineMonitor()) {
        Fail("line monitor mode did not start");
    }
    std::vector<double> monitorWith;
    std::vector<double> monitorRatios;
    std::uint64_t monitorPushed = 0;
    std::uint64_t monitorLost = 0;
    for (int run = 0; run < kMonitorRuns; ++run) {
        double without = run % 2 == 0 ? bench.MonitorBothWays(kMonitorBytesEachWay) : 0;
        bench.StartCapture();
        const double with = bench.MonitorBothWays(kMonitorBytesEachWay);
        bench.StopCapture(&monitorPushed, &monitorLost);
        if (run % 2 != 0) {
            without = bench.MonitorBothWays(kMonitorBytesEachWay);
        }
        monitorWith.push_back(2.0 * kMonitorBytesEachWay / 1e6 / with);
        monitorRatios.push_back(without / with);
    }
    frame->close();
    std::filesystem::remove_all(scratch);

    Print("capture_rx_ratio", Median(ratios), "");
    Print("capture_rx_MBps", kRxBytes / 1e6 / Median(withSeconds), "MB/s");
    Print("capture_rx_lost_percent", pushed == 0 ? 0.0 : 100.0 * lost / pushed, "%");
    Print("capture_cpu_12KBps_percent", 100.0 * (cpuWith - cpuWithout) / spellSeconds, "%");
    Print("capture_writer_cpu_12KBps_percent", 100.0 * cpuWriter / spellSeconds, "%");
    Print("capture_monitor_MBps", Median(monitorWith), "MB/s");
    Print("capture_monitor_ratio", Median(monitorRatios), "");
    Print("capture_monitor_lost_percent",
          monitorPushed == 0 ? 0.0 : 100.0 * monitorLost / monitorPushed, "%");
    SetMessageBoxService(nullptr);
    return 0;
}
