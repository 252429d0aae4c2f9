#pragma once
// What the benchmarks share: the cost of this process, a display sink that
// counts and throws away, and a printable test pattern. Each benchmark prints
// its figures itself, one line "name: value unit" per figure.

#include "receive/DisplaySink.h"

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <string>
#include <sys/types.h>

namespace ruvo::bench {

// User plus system time of this process so far, in seconds.
double CpuSeconds();
// Processor time of this process's threads named name so far, in seconds
// (the scheduler's count, to the nanosecond).
double ThreadCpuSeconds(const std::string& name);
// A fresh folder <base>/<stem>-XXXXXX, base being the folder the environment
// variable envVar names (default: the system's temporary folder). Exits the
// benchmark when none can be made.
std::string MakeScratchFolder(const char* envVar, const std::string& stem);
// Resident memory of a process (0: this one), in bytes; 0 when unknown.
long ResidentBytes(pid_t pid = 0);
// n printable bytes in a repeating order.
std::string Pattern(std::size_t n);

// The far end of a pseudo-terminal: the port under measurement opens the
// slave by its path; the line is raw. Exits the benchmark when none can be had.
struct Pty {
    Pty();
    ~Pty();
    Pty(const Pty&) = delete;
    Pty& operator=(const Pty&) = delete;
    int master = -1;
    std::string slavePath;
};

// Writes ./Ruvo.ini for the program: COM3 the main port on mainPath, COM4 the
// sub port on subPath.
void WriteMonitorSettings(const std::string& mainPath, const std::string& subPath);

// Writes all n bytes to fd, waiting for room (blocking or not); exits on error.
void WriteAll(int fd, const char* p, std::size_t n);
// Reads and throws away n bytes from fd; exits on error or end of file.
void Drain(int fd, std::size_t n);
// Writes total bytes of every value, in a repeating order, to fd.
void Feed(int fd, std::size_t total);
// Both directions at once between two far ends: feeds total bytes into each
// master and returns once each master has received total bytes.
void FeedBothWays(const Pty& a, const Pty& b, std::size_t total);

// Counts the bytes it is handed (from any thread) and throws them away.
class CountingSink : public DisplaySink {
public:
    void SetTextLimit(std::size_t) override {}
    void ReplaceText(std::string_view) override {}
    void AppendText(std::string_view text) override { Add(text.size()); }
    void AppendTextKeeping(std::string_view text, std::size_t) override { Add(text.size()); }

    // True once total bytes have come, false after bound.
    bool WaitFor(std::size_t total, std::chrono::seconds bound = std::chrono::seconds(600));
    void Reset();

private:
    void Add(std::size_t n);

    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::size_t m_total = 0;
};

} // namespace ruvo::bench
