// The file transfer over the line simulator, as two Ruvo on a real line live
// with it. Prints one line per figure, "name: value unit":
//   transfer_efficiency_1M_percent      file bytes per second moving 1 MiB at
//                                       1,000,000 baud, as a share of the
//                                       line's rate (baud / 10 bytes per second)
//   transfer_efficiency_115200_percent  the same for 256 KiB at 115,200 baud
//   transfer_line_use_1M_percent,       the bytes the sender put on the line
//   transfer_line_use_115200_percent    (ENQ, header, every frame) per second
//                                       as a share of the line's rate: how
//                                       busy the protocol keeps the line. The
//                                       file figures stay below it by the
//                                       wire format's own cost: 4 bytes per
//                                       frame, the header and a last frame
//                                       of 2052 bytes even when it carries no
//                                       data (98.92 % at best for 256 KiB)
//   transfer_efficiency_115200_1MiB_percent  with --full: 1 MiB at 115,200
//   transfer_wait_cpu_percent           processor time of a receiver waiting
//                                       5 s for a silent peer
//   transfer_fault_runs                 transfers of random sizes over lines
//                                       with random faults (flipped, dropped,
//                                       stalled bytes, hang-ups) in either
//                                       direction
//   transfer_fault_bad_files            of these, final files that are not
//                                       byte-exact copies (must be 0)
//   transfer_fault_hung_runs            runs whose threads did not end within
//                                       the protocol's bounds after Stop (0)
//   transfer_fault_completed_runs       runs that delivered the file
// Build without sanitizers (Release) to measure.

#include "BenchSupport.h"

#include "LineSimulator.h"

#include "port/ComPort.h"
#include "port/PortMap.h"
#include "receive/CommChannel.h"
#include "transfer/FileTransfer.h"
#include "transfer/TransferObserver.h"

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <mutex>
#include <pty.h>
#include <random>
#include <string>
#include <sys/resource.h>
#include <termios.h>
#include <thread>
#include <unistd.h>

namespace {

using namespace ruvo;
using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

class EndObserver : public TransferObserver {
public:
    void SetProgress(int) override {}
    void ShowFileInfo(const std::string&, DWORD) override {}
    void PostStop() override {
        std::lock_guard lock(m_mutex);
        m_ended = true;
        m_at = Clock::now();
        m_changed.notify_all();
    }
    void Reset() {
        std::lock_guard lock(m_mutex);
        m_ended = false;
    }
    bool WaitUntil(Clock::time_point deadline) {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_until(lock, deadline, [this] { return m_ended; });
    }
    bool Ended() {
        std::lock_guard lock(m_mutex);
        return m_ended;
    }
    Clock::time_point EndedAt() {
        std::lock_guard lock(m_mutex);
        return m_at;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_ended = false;
    Clock::time_point m_at;
};

// One Ruvo's side of the transfer: its run flag, port and transfer record.
struct Side {
    WORD portNo;
    std::atomic<WORD> portRef;
    CCommChannel channel;
    CFileTransfer transfer;
    EndObserver observer;

    Side(WORD n, const std::string& path) : portNo(n), portRef(n) {
        transfer.m_pObserver = &observer;
        channel.SetRun(0);
        GetPortMap().SetEntry(n, path);
        if (!GetComPort(n).Open(n)) {
            std::fprintf(stderr, "cannot open %s\n", path.c_str());
            std::exit(1);
        }
    }
    ~Side() {
        channel.SetRun(0);
        Join();
        GetComPort(portNo).Close();
        GetPortMap().ClearEntry(portNo);
    }
    void Join() {
        channel.m_pFileSendThread.Wait();
        channel.m_pFileRecvThread.Wait();
    }
    bool Send(const std::string& path) {
        transfer.m_strSendFile = path;
        std::string error;
        if (!PrepareSendFile(transfer, error)) {
            return false;
        }
        BuildHeaderFrame(transfer);
        observer.Reset();
        return StartFileSendThread(channel, transfer, portRef);
    }
    void Receive(const std::string& folder) {
        transfer.m_strRecvFolder = folder;
        observer.Reset();
        StartFileRecvThread(channel, transfer, portRef);
    }
};

std::string Pattern(std::size_t size, std::mt19937_64& random) {
    std::string bytes(size, '\0');
    for (char& c : bytes) {
        c = static_cast<char>(random() & 0xFF);
    }
    return bytes;
}

void WriteFile(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(bytes.data(), static_cast<long>(bytes.size()));
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

struct Scratch {
    fs::path root;
    Scratch() {
        std::string pattern = (fs::temp_directory_path() / "ruvo-bench-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr) {
            std::perror("mkdtemp");
            std::exit(1);
        }
        root = pattern;
    }
    ~Scratch() {
        std::error_code ec;
        fs::remove_all(root, ec);
    }
};

struct Efficiency {
    double filePercent = 0; // file bytes per second / line rate
    double linePercent = 0; // bytes the sender put on the line per second / line rate
};

Efficiency Measure(unsigned baud, std::size_t size, const Scratch& scratch) {
    tools::LineConfig config;
    config.baud = baud;
    tools::LineSimulator line(config);
    if (!line.Open()) {
        std::fprintf(stderr, "%s\n", line.Error().c_str());
        std::exit(1);
    }
    line.Start();
    Side sender(1, line.PathA());
    Side receiver(2, line.PathB());
    std::mt19937_64 random(size);
    const std::string source = (scratch.root / ("eff" + std::to_string(baud))).string();
    const std::string content = Pattern(size, random);
    WriteFile(source, content);
    const fs::path folder = scratch.root / ("in" + std::to_string(baud));
    fs::create_directory(folder);
    receiver.Receive(folder.string());
    const Clock::time_point start = Clock::now();
    sender.Send(source);
    const double bound = static_cast<double>(size) / (baud / 10.0) * 3 + 30;
    if (!receiver.observer.WaitUntil(start + std::chrono::duration_cast<Clock::duration>(
                                                 std::chrono::duration<double>(bound)))) {
        std::fprintf(stderr, "transfer at %u baud did not end\n", baud);
        std::exit(1);
    }
    const double seconds =
        std::chrono::duration<double>(receiver.observer.EndedAt() - start).count();
    sender.observer.WaitUntil(Clock::now() + std::chrono::seconds(30));
    if (ReadFile((folder / fs::path(source).filename()).string()) != content) {
        std::fprintf(stderr, "transfer at %u baud did not deliver the file\n", baud);
        std::exit(1);
    }
    const double rate = baud / 10.0;
    // ENQ, the header, the full frames and the last frame.
    const double wire =
        1.0 + 292 + fs::path(source).filename().string().size() + 2052.0 * (size / 2048 + 1);
    return {static_cast<double>(size) / seconds / rate * 100.0, wire / seconds / rate * 100.0};
}

double WaitCpu(const Scratch& scratch) {
    const bench::Pty line; // a silent peer: nobody writes to the master
    Side receiver(3, line.slavePath);
    receiver.Receive(scratch.root.string());
    std::this_thread::sleep_for(std::chrono::milliseconds(200)); // past the start
    const double cpu0 = bench::CpuSeconds();
    const Clock::time_point t0 = Clock::now();
    std::this_thread::sleep_for(std::chrono::seconds(5));
    const double cpu = bench::CpuSeconds() - cpu0;
    const double wall = std::chrono::duration<double>(Clock::now() - t0).count();
    return cpu / wall * 100.0;
}

struct FaultTotals {
    int runs = 0;
    int badFiles = 0;
    int hung = 0;
    int completed = 0;
};

tools::LineFaults RandomFaults(std::mt19937_64& random, std::uint64_t bytes) {
    tools::LineFaults faults;
    std::uniform_real_distribution<double> unit(0, 1);
    const auto pick = [&](double p) { return unit(random) < p; };
    const auto logRate = [&](double lo, double hi) {
        return std::exp(std::log(lo) + unit(random) * (std::log(hi) - std::log(lo)));
    };
    if (pick(0.4)) {
        faults.bitFlipRate = logRate(1e-7, 3e-5);
    }
    if (pick(0.3)) {
        faults.dropRate = logRate(1e-6, 1e-4);
    }
    if (pick(0.3)) {
        faults.stallRate = logRate(1e-6, 1e-4);
        faults.stallMs = 50 + static_cast<int>(unit(random) * 350);
    }
    if (pick(0.15) && bytes > 0) {
        faults.hangupAfter = 1 + static_cast<std::uint64_t>(unit(random) * bytes);
    }
    return faults;
}

// One transfer over a faulty line; every outcome but a wrong final file and a
// thread that does not end is allowed.
void FaultRun(int run, std::mt19937_64& random, const Scratch& scratch, FaultTotals& totals) {
    std::uniform_int_distribution<std::size_t> sizes(0, 48 * 1024);
    std::size_t size = sizes(random);
    if (run % 10 == 0) {
        size = (run / 10 % 4) * 2048; // whole frames, the empty file among them
    }
    tools::LineConfig config;
    config.baud = 1000000;
    config.seed = random();
    config.aToB = RandomFaults(random, size + 400);
    config.bToA = RandomFaults(random, size / 2048 + 4);
    tools::LineSimulator line(config);
    if (!line.Open()) {
        std::fprintf(stderr, "%s\n", line.Error().c_str());
        std::exit(1);
    }
    line.Start();
    const std::string name = "run" + std::to_string(run) + ".bin";
    const std::string source = (scratch.root / name).string();
    const std::string content = Pattern(size, random);
    WriteFile(source, content);
    const fs::path folder = scratch.root / ("fault" + std::to_string(run));
    fs::create_directory(folder);
    {
        Side sender(4, line.PathA());
        Side receiver(5, line.PathB());
        receiver.Receive(folder.string());
        sender.Send(source);
        // Each side ends by itself, or its operator stops it a little after
        // the other side has ended or when the transfer is long overdue.
        const Clock::time_point overdue =
            Clock::now() + std::chrono::milliseconds(static_cast<long>(size / 100 * 3) + 3000);
        for (EndObserver* first : {&sender.observer, &receiver.observer}) {
            first->WaitUntil(overdue);
        }
        const Clock::time_point grace = Clock::now() + std::chrono::milliseconds(500);
        sender.observer.WaitUntil(grace);
        receiver.observer.WaitUntil(grace);
        sender.channel.SetRun(0);
        receiver.channel.SetRun(0);
        // The protocol's bound after Stop: a frame read of 20.52 s at most.
        const Clock::time_point bound = Clock::now() + std::chrono::seconds(22);
        const bool ended = sender.observer.WaitUntil(bound) && receiver.observer.WaitUntil(bound);
        if (!ended) {
            ++totals.hung;
            std::fprintf(stderr, "run %d did not end after Stop\n", run);
        }
    }
    const fs::path final = folder / name;
    if (fs::exists(fs::symlink_status(final))) {
        if (ReadFile(final.string()) == content) {
            ++totals.completed;
        } else {
            ++totals.badFiles;
            std::fprintf(stderr, "run %d: a final file that differs (%zu bytes sent)\n", run, size);
        }
    }
    ++totals.runs;
}

} // namespace

int main(int argc, char** argv) {
    GetPortMap().SetFoundDevices({});
    Scratch scratch;
    if (argc == 4 && std::string(argv[1]) == "efficiency") {
        // One efficiency figure for a chosen rate and size.
        const Efficiency e = Measure(static_cast<unsigned>(std::atoi(argv[2])),
                                     static_cast<std::size_t>(std::atol(argv[3])), scratch);
        std::printf("transfer_efficiency_percent: %.2f %%\n", e.filePercent);
        std::printf("transfer_line_use_percent: %.2f %%\n", e.linePercent);
        return 0;
    }
    // "bench_transfer [runs] [--full]": --full adds 1 MiB at 115,200 baud (91 s).
    int runs = 200;
    bool full = false;
    for (int i = 1; i < argc; ++i) {
        if (std::string(argv[i]) == "--full") {
            full = true;
        } else {
            runs = std::atoi(argv[i]);
        }
    }
    const Efficiency fast = Measure(1000000, 1 << 20, scratch);
    std::printf("transfer_efficiency_1M_percent: %.2f %%\n", fast.filePercent);
    std::printf("transfer_line_use_1M_percent: %.2f %%\n", fast.linePercent);
    const Efficiency slow = Measure(115200, 256 * 1024, scratch);
    std::printf("transfer_efficiency_115200_percent: %.2f %%\n", slow.filePercent);
    std::printf("transfer_line_use_115200_percent: %.2f %%\n", slow.linePercent);
    std::fflush(stdout);
    if (full) {
        const Efficiency slowLarge = Measure(115200, 1 << 20, scratch);
        std::printf("transfer_efficiency_115200_1MiB_percent: %.2f %%\n", slowLarge.filePercent);
    }
    std::printf("transfer_wait_cpu_percent: %.3f %%\n", WaitCpu(scratch));
    std::fflush(stdout);
    FaultTotals totals;
    std::mt19937_64 random(20261222);
    for (int run = 0; run < runs; ++run) {
        FaultRun(run, random, scratch, totals);
    }
    std::printf("transfer_fault_runs: %d runs\n", totals.runs);
    std::printf("transfer_fault_bad_files: %d files\n", totals.badFiles);
    std::printf("transfer_fault_hung_runs: %d runs\n", totals.hung);
    std::printf("transfer_fault_completed_runs: %d runs\n", totals.completed);
    return totals.badFiles == 0 && totals.hung == 0 ? 0 : 1;
}
