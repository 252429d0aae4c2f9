// Throughput, latency, idle cost and memory of the communication thread over
// real pseudo-terminals. Prints one line per figure, "name: value unit":
//   rx_MBps                   one thread reading a pty, converting, handing to
//                             a sink that discards
//   forward_MBps              line monitor forwarding from one pty pair to another
//   forward_latency_us_p50    one-byte message from the far end of the main port
//                             to the far end of the sub port (two pty hops
//                             included), median
//   idle_cpu_percent          both line-monitor threads on idle ports for 5 s
//   rx_memory_bytes_per_byte  growth of resident memory per received byte over
//                             64 MiB received
//   history_bytes_after_1GiB  growth of resident memory from 10 MiB received
//                             to 1 GiB received (the history kept for the pane)
// and two figures of the machine itself, to read the others against:
//   baseline_copy_MBps        a plain poll/read/write loop copying between the
//                             same two pty pairs, passes of at most 10000 bytes
//   baseline_idle_cpu_percent two threads doing nothing but 10 ms polls on idle
//                             ptys for 5 s (the floor of idle_cpu_percent)
// Build without sanitizers (Release) to measure.

#include "BenchSupport.h"

#include "base/MessageBoxService.h"
#include "port/ComPort.h"
#include "port/PortMap.h"
#include "receive/CommChannel.h"
#include "receive/DisplaySink.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <poll.h>
#include <pty.h>
#include <string>
#include <sys/resource.h>
#include <termios.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using namespace ruvo;
using bench::CountingSink;
using bench::CpuSeconds;
using bench::Pattern;
using bench::Pty;
using bench::ResidentBytes;
using Clock = std::chrono::steady_clock;

// Writes total bytes to the far end in big writes from a thread of its own.
void Feed(const Pty& pty, std::size_t total) {
    static const std::string block = Pattern(1 << 16);
    while (total > 0) {
        const std::size_t n = std::min(total, block.size());
        bench::WriteAll(pty.master, block.data(), n);
        total -= n;
    }
}

double Seconds(Clock::time_point from) {
    return std::chrono::duration<double>(Clock::now() - from).count();
}

void Stop(CCommChannel& channel) {
    channel.SetRun(0);
    channel.WaitCommThread();
}

// Normal reception in DISP_TEXT: the sink sees one byte per received byte.
double ReceiveRun(const Pty& main, CountingSink& sink, std::size_t total) {
    CCommChannel& channel = GetMainChannel();
    sink.Reset();
    channel.StartCommThread();
    const auto start = Clock::now();
    std::thread writer([&] { Feed(main, total); });
    sink.WaitFor(total);
    const double seconds = Seconds(start);
    writer.join();
    Stop(channel);
    return seconds;
}

int OpenSlave(const Pty& pty) {
    const int fd = ::open(pty.slavePath.c_str(), O_RDWR | O_NOCTTY);
    if (fd < 0) {
        std::perror("open");
        std::exit(1);
    }
    return fd;
}

// What the line monitor's forwarding costs without any of Ruvo: poll, read at
// most one pass's worth, write it on.
double BaselineCopySeconds(const Pty& a, const Pty& b, std::size_t total) {
    const int from = OpenSlave(a);
    const int to = OpenSlave(b);
    std::thread copier([&] {
        std::vector<char> buffer(10000);
        std::size_t left = total;
        while (left > 0) {
            pollfd fd{from, POLLIN, 0};
            if (::poll(&fd, 1, 10) <= 0) {
                continue;
            }
            const ssize_t r = ::read(from, buffer.data(), buffer.size());
            if (r < 0 && errno != EINTR && errno != EAGAIN) {
                std::perror("read"); // a hung-up line must end the run, not spin it
                std::exit(1);
            }
            for (ssize_t done = 0; done < r;) {
                const ssize_t w = ::write(to, buffer.data() + done, r - done);
                if (w <= 0) {
                    std::perror("write");
                    std::exit(1);
                }
                done += w;
            }
            left -= r > 0 ? static_cast<std::size_t>(r) : 0;
        }
    });
    const auto start = Clock::now();
    std::thread writer([&] { Feed(a, total); });
    bench::Drain(b.master, total);
    const double seconds = Seconds(start);
    writer.join();
    copier.join();
    ::close(from);
    ::close(to);
    return seconds;
}

// The processor time of two threads that only wait 10 ms at a time on idle ptys.
double BaselineIdlePercent(const Pty& a, const Pty& b) {
    const int fds[2] = {OpenSlave(a), OpenSlave(b)};
    std::atomic<bool> stop{false};
    auto waiter = [&stop](int fd) {
        while (!stop.load(std::memory_order_relaxed)) {
            pollfd p{fd, POLLIN, 0};
            ::poll(&p, 1, 10);
        }
    };
    const double cpuBefore = CpuSeconds();
    const auto start = Clock::now();
    std::thread first(waiter, fds[0]);
    std::thread second(waiter, fds[1]);
    std::this_thread::sleep_for(std::chrono::seconds(5));
    stop = true;
    first.join();
    second.join();
    const double percent = 100.0 * (CpuSeconds() - cpuBefore) / Seconds(start);
    ::close(fds[0]);
    ::close(fds[1]);
    return percent;
}

} // namespace

int main() {
    Pty a;
    Pty b;
    GetPortMap().SetEntry(1, a.slavePath);
    GetPortMap().SetEntry(2, b.slavePath);
    SetMainComNo(1);
    SetSubComNo(2);
    if (!GetComPort(1).Open(1) || !GetComPort(2).Open(2)) {
        std::fprintf(stderr, "cannot open the pseudo-terminals\n");
        return 1;
    }
    CountingSink receiveSink;
    CountingSink sendSink;
    SetDisplaySink(DisplayPane::Receive, &receiveSink);
    SetDisplaySink(DisplayPane::Send, &sendSink);
    CCommChannel& main = GetMainChannel();
    CCommChannel& sub = GetSubChannel();
    main.SetDispMode(DISP_TEXT);
    sub.SetDispMode(DISP_TEXT);

    // Memory first, while the heap is fresh: 64 MiB received and kept.
    constexpr std::size_t kMemoryBytes = 64u << 20;
    ReceiveRun(a, receiveSink, 1u << 20); // warm-up: threads, buffers, tables
    main.ClearRxText();
    const long residentBefore = ResidentBytes();
    ReceiveRun(a, receiveSink, kMemoryBytes);
    const long residentAfter = ResidentBytes();
    main.ClearRxText();

    // The history held after a long reception: 10 MiB first, then up to 1 GiB.
    ReceiveRun(a, receiveSink, 10u << 20);
    const long residentAfter10MiB = ResidentBytes();
    ReceiveRun(a, receiveSink, (1u << 30) - (10u << 20));
    const long residentAfter1GiB = ResidentBytes();
    main.ClearRxText();

    constexpr std::size_t kRxBytes = 256u << 20;
    const double rxSeconds = ReceiveRun(a, receiveSink, kRxBytes);
    main.ClearRxText();

    // Line monitor: main port a forwards to sub port b, and back.
    main.StartLineMonitorMain();
    sub.StartLineMonitorSub();
    constexpr std::size_t kForwardBytes = 256u << 20;
    auto start = Clock::now();
    std::thread writer([&] { Feed(a, kForwardBytes); });
    bench::Drain(b.master, kForwardBytes);
    const double forwardSeconds = Seconds(start);
    writer.join();
    main.ClearRxText();

    std::vector<double> latencies;
    const char one = 'L';
    for (int i = 0; i < 2000; ++i) {
        start = Clock::now();
        bench::WriteAll(a.master, &one, 1);
        bench::Drain(b.master, 1);
        latencies.push_back(
            std::chrono::duration<double, std::micro>(Clock::now() - start).count());
    }
    std::nth_element(latencies.begin(), latencies.begin() + latencies.size() / 2, latencies.end());
    const double latencyP50 = latencies[latencies.size() / 2];

    const double cpuBefore = CpuSeconds();
    start = Clock::now();
    std::this_thread::sleep_for(std::chrono::seconds(5));
    const double idlePercent = 100.0 * (CpuSeconds() - cpuBefore) / Seconds(start);

    Stop(main);
    Stop(sub);
    SetDisplaySink(DisplayPane::Receive, nullptr);
    SetDisplaySink(DisplayPane::Send, nullptr);
    GetComPort(1).Close();
    GetComPort(2).Close();

    const double baselineCopySeconds = BaselineCopySeconds(a, b, kForwardBytes);
    const double baselineIdlePercent = BaselineIdlePercent(a, b);

    std::printf("rx_MBps: %.1f MB/s\n", kRxBytes / rxSeconds / 1e6);
    std::printf("forward_MBps: %.1f MB/s\n", kForwardBytes / forwardSeconds / 1e6);
    std::printf("forward_latency_us_p50: %.1f us\n", latencyP50);
    std::printf("idle_cpu_percent: %.3f %%\n", idlePercent);
    std::printf("rx_memory_bytes_per_byte: %.3f bytes/byte\n",
                static_cast<double>(residentAfter - residentBefore) / kMemoryBytes);
    std::printf("history_bytes_after_1GiB: %ld bytes\n", residentAfter1GiB - residentAfter10MiB);
    std::printf("baseline_copy_MBps: %.1f MB/s\n", kForwardBytes / baselineCopySeconds / 1e6);
    std::printf("baseline_idle_cpu_percent: %.3f %%\n", baselineIdlePercent);
    return 0;
}
