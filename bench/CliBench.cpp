// ruvo-cli measured as a user runs it: the real program as a child process.
// Prints one line per figure, "name: value unit":
//   cli_transfer_efficiency_115200_percent  file bytes per second moving 1 MiB
//                             from ruvo-cli transfer send to ruvo-cli
//                             transfer recv over the line simulator at
//                             115,200 baud, as a share of the line's rate
//                             (baud / 10 bytes per second), from the
//                             sender's start to the receiver's end
//   cli_monitor_MBps          ruvo-cli monitor --quiet between two
//                             pseudo-terminal pairs, both directions at once
//                             and summed; the best of three runs
//   monitor_relay_MBps        the bare poll/read/write relay of
//                             bench_line_monitor between the same pairs in
//                             the same run, the best of three
//   cli_monitor_relay_ratio   the two divided
//   cli_idle_cpu_percent      processor time of ruvo-cli monitor with its
//                             log on standard output and both capture files,
//                             no traffic, for 10 s
//   load_average_1min         the machine's load when the run ended, to read
//                             the figures against
// Build without sanitizers (Release) to measure.

#include "BenchSupport.h"
#include "CliProcess.h"
#include "LineSimulator.h"
#include "PtyRelay.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <unistd.h>

namespace {

using namespace ruvo;
using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

constexpr std::size_t kBytesEachWay = 16u << 20;
constexpr int kRuns = 3;
constexpr int kIdleSeconds = 10;

[[noreturn]] void Fail(const std::string& what) {
    std::fprintf(stderr, "%s\n", what.c_str());
    std::exit(1);
}

void Print(const char* name, double value, const char* unit) {
    std::printf("%s: %.*f %s\n", name, value < 10 ? 2 : 1, value, unit);
    std::fflush(stdout);
}

// A scratch folder (bench::MakeScratchFolder), removed at the end.
struct Scratch {
    Scratch() : path(bench::MakeScratchFolder("RUVO_BENCH_CLI_DIR", "ruvo-bench-cli")) {}
    ~Scratch() {
        std::error_code ec;
        fs::remove_all(path, ec);
    }
    std::string path;
};

double TransferEfficiency(const Scratch& scratch) {
    constexpr unsigned kBaud = 115200;
    const std::size_t size = 1u << 20;
    const std::string file = scratch.path + "/mebibyte.bin";
    {
        std::ofstream out(file, std::ios::binary);
        out << bench::Pattern(size);
    }
    const std::string folder = scratch.path + "/in";
    fs::create_directory(folder);
    tools::LineConfig config;
    config.baud = kBaud;
    tools::LineSimulator line(config);
    if (!line.Open()) {
        Fail(line.Error());
    }
    line.Start();
    test::CliProcess::Options options;
    options.dir = scratch.path;
    test::CliProcess receiver({"transfer", "recv", line.PathA(), folder}, options);
    if (!receiver.WaitForError(": waiting for files")) {
        Fail("the receiver did not start: " + receiver.Error());
    }
    const auto start = Clock::now();
    test::CliProcess sender({"transfer", "send", line.PathB(), file}, options);
    if (receiver.Wait(std::chrono::seconds(600)) != 0 || sender.Wait() != 0) {
        Fail("the transfer failed: " + receiver.Error() + sender.Error());
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    if (fs::file_size(folder + "/mebibyte.bin") != size) {
        Fail("the file did not arrive whole");
    }
    return 100.0 * static_cast<double>(size) / seconds / (kBaud / 10.0);
}

double MonitorMBps(const bench::Pty& a, const bench::Pty& b, const Scratch& scratch) {
    test::CliProcess::Options options;
    options.dir = scratch.path;
    test::CliProcess monitor({"monitor", a.slavePath, b.slavePath, "--quiet"}, options);
    if (!monitor.WaitForError("monitoring")) {
        Fail("the monitor did not start: " + monitor.Error());
    }
    double best = 1e9;
    for (int run = 0; run < kRuns; ++run) {
        best = std::min(best, bench::BothWaysSeconds(a, b, kBytesEachWay));
    }
    monitor.Signal(SIGINT);
    if (monitor.Wait() != 0) {
        Fail("the monitor failed: " + monitor.Error());
    }
    return 2.0 * kBytesEachWay / 1e6 / best;
}

double RelayMBps(const bench::Pty& a, const bench::Pty& b) {
    bench::PtyRelay relay(a, b);
    double best = 1e9;
    for (int run = 0; run < kRuns; ++run) {
        best = std::min(best, bench::BothWaysSeconds(a, b, kBytesEachWay));
    }
    return 2.0 * kBytesEachWay / 1e6 / best;
}

// The processor time of all threads of a process so far, in seconds, to the
// nanosecond (the scheduler's own account; the tick counts of /proc/PID/stat
// are too coarse for a process that hardly runs).
double ProcessCpuSeconds(pid_t pid) {
    double seconds = 0;
    std::error_code ec;
    const fs::path tasks = "/proc/" + std::to_string(pid) + "/task";
    for (const auto& task : fs::directory_iterator(tasks, ec)) {
        std::ifstream schedstat(task.path() / "schedstat");
        unsigned long long ns = 0;
        if (schedstat >> ns) {
            seconds += static_cast<double>(ns) / 1e9;
        }
    }
    return seconds;
}

double IdleCpuPercent(const bench::Pty& a, const bench::Pty& b, const Scratch& scratch) {
    test::CliProcess::Options options;
    options.dir = scratch.path;
    test::CliProcess monitor({"monitor", a.slavePath, b.slavePath, "--pcap",
                              scratch.path + "/idle.pcap", "--log", scratch.path + "/idle.log"},
                             options);
    if (!monitor.WaitForError("capturing into")) {
        Fail("the monitor did not start: " + monitor.Error());
    }
    // Past its start-up, then idle.
    std::this_thread::sleep_for(std::chrono::seconds(1));
    const double before = ProcessCpuSeconds(monitor.Pid());
    const auto start = Clock::now();
    std::this_thread::sleep_for(std::chrono::seconds(kIdleSeconds));
    const double cpu = ProcessCpuSeconds(monitor.Pid()) - before;
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    monitor.Signal(SIGINT);
    monitor.Wait();
    return 100.0 * cpu / seconds;
}

double LoadAverage() {
    double load[1] = {0};
    return ::getloadavg(load, 1) == 1 ? load[0] : -1;
}

} // namespace

int main() {
    Scratch scratch;
    bench::Pty a;
    bench::Pty b;
    const double relay = RelayMBps(a, b);
    const double monitor = MonitorMBps(a, b, scratch);
    const double idle = IdleCpuPercent(a, b, scratch);
    const double efficiency = TransferEfficiency(scratch);
    Print("cli_transfer_efficiency_115200_percent", efficiency, "%");
    Print("cli_monitor_MBps", monitor, "MB/s");
    Print("monitor_relay_MBps", relay, "MB/s");
    Print("cli_monitor_relay_ratio", monitor / relay, "x");
    std::printf("cli_idle_cpu_percent: %.4f %%\n", idle);
    Print("load_average_1min", LoadAverage(), "");
    return 0;
}
