// What a capture costs and whether it keeps up, with the real communication
// thread reading a pseudo-terminal and both files (pcap and log) written to
// the disk. Prints one line per figure, "name: value unit":
//   capture_lost_bytes_1MBps        bytes recorded as lost in 30 s at 1 MB/s
//                                   (RUVO_BENCH_CAPTURE_SECONDS shortens it)
//   capture_accounting_ok           at full pseudo-terminal speed, the bytes in
//                                   the pcap files plus the bytes their lost
//                                   records count equal the bytes received: 1
//   capture_accounting_lost_percent the share lost in that run (the log cannot
//                                   be written that fast)
//   capture_writer_pcap_MBps        the writer alone, 1 KiB records, pcap only
//   capture_writer_both_MBps        the same into pcap and log
//   capture_core_rx_ratio           full-speed reception with a capture of both
//                                   files divided by the same without (the
//                                   thread and a counting sink, no pane), the
//                                   median of five rounds
//   capture_core_cpu_12KBps_percent the extra processor time of the process
//                                   with a capture at 12 KB/s, in percent of
//                                   one core (alternating spells; a busy
//                                   machine makes it noisy)
//   capture_writer_cpu_12KBps_percent the writer thread's own share of it,
//                                   from the scheduler's exact count
// The files go into a scratch folder under RUVO_BENCH_CAPTURE_DIR (default:
// the system's temporary folder), removed at the end. Build without
// sanitizers (Release) to measure.

#include "BenchSupport.h"

#include "capture/Capture.h"
#include "capture/CaptureLog.h"
#include "capture/CaptureWriter.h"
#include "capture/PcapFile.h"
#include "port/ComPort.h"
#include "port/PortMap.h"
#include "receive/CommChannel.h"
#include "receive/DisplaySink.h"

#include <pcap/pcap.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace ruvo;
using bench::CountingSink;
using bench::Pattern;
using bench::Pty;
using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point from) {
    return std::chrono::duration<double>(Clock::now() - from).count();
}

[[noreturn]] void Fail(const std::string& what) {
    std::fprintf(stderr, "%s\n", what.c_str());
    std::exit(1);
}

int EnvInt(const char* name, int fallback) {
    const char* text = std::getenv(name);
    return text != nullptr && *text != '\0' ? std::atoi(text) : fallback;
}

// A capture of both files into a folder of its own under scratch.
class BenchCapture {
public:
    BenchCapture(const std::string& scratch, const std::string& name)
        : m_folder(scratch + "/" + name) {
        std::filesystem::create_directories(m_folder);
        CaptureSettings settings;
        settings.folder = m_folder;
        CaptureFailure failure;
        if (!m_capture.Start(settings, nullptr, failure)) {
            Fail("capture: " + failure.file + ": " + failure.reason);
        }
    }
    ~BenchCapture() {
        m_capture.Stop();
        std::filesystem::remove_all(m_folder);
    }
    Capture& Get() { return m_capture; }
    const std::string& Folder() const { return m_folder; }

private:
    std::string m_folder;
    Capture m_capture;
};

// The RX bytes and the lost bytes that the pcap files of folder hold.
void ReadBack(const std::string& folder, std::uint64_t& rx, std::uint64_t& lost) {
    rx = 0;
    lost = 0;
    for (const auto& item : std::filesystem::directory_iterator(folder)) {
        if (item.path().extension() != ".pcap") {
            continue;
        }
        char error[PCAP_ERRBUF_SIZE];
        pcap_t* file = ::pcap_open_offline(item.path().c_str(), error);
        if (file == nullptr) {
            Fail(std::string("pcap: ") + error);
        }
        pcap_pkthdr* header = nullptr;
        const u_char* data = nullptr;
        while (::pcap_next_ex(file, &header, &data) == 1) {
            if (header->caplen < PcapFile::kHeaderBytes) {
                continue;
            }
            const std::size_t payload = header->caplen - PcapFile::kHeaderBytes;
            if (data[8] == PcapFile::kDataRxStart) {
                rx += payload;
            } else if (data[8] == PcapFile::kCaptureDataLost) {
                // "COM1 <bytes> bytes in ..."
                const std::string text(reinterpret_cast<const char*>(data) + PcapFile::kHeaderBytes,
                                       payload);
                lost += std::strtoull(text.c_str() + text.find(' ') + 1, nullptr, 10);
            }
        }
        ::pcap_close(file);
    }
}

// The communication thread of the main channel reads port 1; the far end is fed
// total bytes as fast as it takes them.
double ReceiveFullSpeed(const Pty& pty, CountingSink& sink, std::size_t total) {
    static const std::string block = Pattern(1 << 16);
    CCommChannel& channel = GetMainChannel();
    sink.Reset();
    channel.StartCommThread();
    const auto start = Clock::now();
    std::thread feeder([&] {
        for (std::size_t left = total; left > 0;) {
            const std::size_t n = std::min(left, block.size());
            bench::WriteAll(pty.master, block.data(), n);
            left -= n;
        }
    });
    if (!sink.WaitFor(total)) {
        Fail("reception stalled");
    }
    const double seconds = Seconds(start);
    feeder.join();
    channel.SetRun(0);
    channel.WaitCommThread();
    channel.ClearRxText();
    return seconds;
}

// Feeds rate bytes a second in 10 ms steps for seconds; returns the process's
// processor time meanwhile.
double ReceivePaced(const Pty& pty, CountingSink& sink, double rate, int seconds) {
    static const std::string block = Pattern(1 << 20);
    CCommChannel& channel = GetMainChannel();
    sink.Reset();
    channel.StartCommThread();
    const double cpuBefore = bench::CpuSeconds();
    const auto start = Clock::now();
    const auto step = std::chrono::milliseconds(10);
    const std::size_t perStep = static_cast<std::size_t>(rate / 100);
    const int steps = seconds * 100;
    for (int i = 0; i < steps; ++i) {
        bench::WriteAll(pty.master, block.data() + (i * perStep) % (block.size() - perStep),
                        perStep);
        std::this_thread::sleep_until(start + (i + 1) * step);
    }
    if (!sink.WaitFor(perStep * steps)) {
        Fail("paced reception stalled");
    }
    const double cpu = bench::CpuSeconds() - cpuBefore;
    channel.SetRun(0);
    channel.WaitCommThread();
    channel.ClearRxText();
    return cpu;
}

// The writer thread alone: total bytes in 1 KiB data records through a queue
// that holds them all, into the outputs; bytes a second.
double WriterRate(const std::string& scratch, bool log, std::size_t total) {
    const std::string folder = scratch + (log ? "/writer-both" : "/writer-pcap");
    std::filesystem::create_directories(folder);
    const CaptureFileNames names(folder, "COM1");
    std::vector<std::unique_ptr<CaptureOutput>> outputs;
    outputs.push_back(std::make_unique<PcapFile>(names, CaptureSettings::kDefaultRotateBytes));
    if (log) {
        outputs.push_back(
            std::make_unique<CaptureLog>(names, CaptureSettings::kDefaultRotateBytes, 0));
    }
    CaptureFailure failure;
    for (const auto& output : outputs) {
        if (!output->Open(CaptureNowNs(), failure)) {
            Fail("writer: " + failure.file + ": " + failure.reason);
        }
    }
    CaptureQueueLimits limits;
    limits.bytes = total * 2;
    limits.records = total;
    CaptureQueue queue(limits);
    const std::string bytes = Pattern(1024);
    std::vector<CaptureRecord> records(total / bytes.size());
    for (std::size_t i = 0; i < records.size(); ++i) {
        records[i].portNo = 1;
        records[i].direction = i % 3 == 0 ? CaptureDirection::Tx : CaptureDirection::Rx;
        records[i].bytes = bytes;
    }
    CaptureWriter writer(queue, std::move(outputs), [](const CaptureFailure& f) {
        Fail("writer: " + f.file + ": " + f.reason);
    });
    const auto start = Clock::now();
    writer.Start();
    for (CaptureRecord& record : records) {
        queue.Push(std::move(record));
    }
    queue.Close();
    writer.Join();
    const double seconds = Seconds(start);
    std::filesystem::remove_all(folder);
    return static_cast<double>(total) / seconds;
}

} // namespace

int main() {
    const int seconds = std::max(1, EnvInt("RUVO_BENCH_CAPTURE_SECONDS", 30));
    const std::string scratch =
        bench::MakeScratchFolder("RUVO_BENCH_CAPTURE_DIR", "ruvo-capture-bench");
    Pty pty;
    GetPortMap().SetEntry(1, pty.slavePath);
    SetMainComNo(1);
    if (!GetComPort(1).Open(1)) {
        Fail("cannot open the pseudo-terminal");
    }
    CountingSink sink;
    SetDisplaySink(DisplayPane::Receive, &sink);
    GetMainChannel().SetDispMode(DISP_TEXT);

    // 1 MB/s for the whole spell, both files on the disk.
    std::uint64_t lost1MBps = 0;
    {
        BenchCapture capture(scratch, "paced");
        ReceivePaced(pty, sink, 1e6, seconds);
        capture.Get().Stop();
        lost1MBps = capture.Get().Stats().counts.lostBytes;
    }

    // As fast as the line goes: what the files hold plus what they count as
    // lost is what was received.
    constexpr std::size_t kFullBytes = 64u << 20;
    int accountingOk = 0;
    double lostPercent = 0;
    {
        BenchCapture capture(scratch, "full");
        ReceiveFullSpeed(pty, sink, kFullBytes);
        capture.Get().Stop();
        std::uint64_t rx = 0;
        std::uint64_t lost = 0;
        ReadBack(capture.Folder(), rx, lost);
        const CaptureCounts counts = capture.Get().Stats().counts;
        accountingOk =
            rx + lost == kFullBytes && counts.pushedBytes == kFullBytes && counts.lostBytes == lost;
        lostPercent = 100.0 * static_cast<double>(lost) / kFullBytes;
    }

    // Reception with and without a capture, alternated so the machine's
    // moods touch both alike; the median of the rounds' ratios.
    constexpr std::size_t kRatioBytes = 128u << 20;
    std::vector<double> ratios;
    for (int round = 0; round < 5; ++round) {
        const double without = ReceiveFullSpeed(pty, sink, kRatioBytes);
        BenchCapture capture(scratch, "ratio");
        ratios.push_back(without / ReceiveFullSpeed(pty, sink, kRatioBytes));
    }
    std::sort(ratios.begin(), ratios.end());
    const double rxRatio = ratios[ratios.size() / 2];

    // 12 KB/s, a fast real line: the extra processor time of a capture, in
    // alternating spells so that a drift of the machine touches both alike,
    // and the writer thread's own time.
    constexpr int kCpuRounds = 4;
    const int spell = std::max(1, seconds / 12);
    double cpuWithout = 0;
    double cpuWith = 0;
    double cpuWriter = 0;
    for (int round = 0; round < kCpuRounds; ++round) {
        cpuWithout += ReceivePaced(pty, sink, 12000, spell);
        BenchCapture capture(scratch, "cpu");
        const double writerBefore = bench::ThreadCpuSeconds("ruvo-capture");
        cpuWith += ReceivePaced(pty, sink, 12000, spell);
        cpuWriter += bench::ThreadCpuSeconds("ruvo-capture") - writerBefore;
    }
    const int cpuSeconds = kCpuRounds * spell;

    constexpr std::size_t kWriterBytes = 64u << 20;
    const double pcapRate = WriterRate(scratch, false, kWriterBytes);
    const double bothRate = WriterRate(scratch, true, kWriterBytes);

    SetDisplaySink(DisplayPane::Receive, nullptr);
    GetComPort(1).Close();
    std::filesystem::remove_all(scratch);

    std::printf("capture_lost_bytes_1MBps: %llu bytes\n",
                static_cast<unsigned long long>(lost1MBps));
    std::printf("capture_accounting_ok: %d\n", accountingOk);
    std::printf("capture_accounting_lost_percent: %.1f %%\n", lostPercent);
    std::printf("capture_writer_pcap_MBps: %.1f MB/s\n", pcapRate / 1e6);
    std::printf("capture_writer_both_MBps: %.1f MB/s\n", bothRate / 1e6);
    std::printf("capture_core_rx_ratio: %.2f\n", rxRatio);
    std::printf("capture_core_cpu_12KBps_percent: %.3f %%\n",
                100.0 * (cpuWith - cpuWithout) / cpuSeconds);
    std::printf("capture_writer_cpu_12KBps_percent: %.3f %%\n", 100.0 * cpuWriter / cpuSeconds);
    return 0;
}
