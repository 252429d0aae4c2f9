/*
 * Gives the benchmarks their meters, their test bytes and both ends of the traffic. Pty opens a
 * pseudo-terminal and keeps its master; Feed sends a fixed byte sequence into a master through
 * WriteAll, Drain takes bytes back out, and FeedBothWays runs both on two masters at once.
 * CountingSink totals under a mutex what it is handed, and its WaitFor sleeps on a condition until
 * the total is reached. A terminal that cannot be opened, read or written ends the process with
 * status 1, so callers get no error code.
 */
#include "BenchSupport.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <poll.h>
#include <pty.h>
#include <sys/resource.h>
#include <termios.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace ruvo::bench {

double CpuSeconds() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

double ThreadCpuSeconds(const std::string& name) {
    double seconds = 0;
    // The kernel cuts comm to 15 characters, so a longer name matches nothing. An ended thread has
    // no entry here, so both readings of a difference must be taken while the thread lives.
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

long ResidentBytes(pid_t pid) {
    const std::string path =
        pid == 0 ? std::string("/proc/self/statm") : "/proc/" + std::to_string(pid) + "/statm";
    long pages = 0;
    long resident = 0;
    if (FILE* f = std::fopen(path.c_str(), "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) {
            resident = 0;
        }
        std::fclose(f);
    }
    return resident * ::sysconf(_SC_PAGESIZE);
}

std::string Pattern(std::size_t n) {
    std::string data(n, '\0');
    for (std::size_t i = 0; i < n; ++i) {
        // 7 and 95 share no factor, so 95 characters in a row all differ: i = 13 gives 0x20 + 91,
        // '{', and i = 14 wraps from 98 to 3, '#'.
        data[i] = static_cast<char>(0x20 + (i * 7) % 95);
    }
    return data;
}

namespace {

[[noreturn]] void Fail(const char* what) {
    std::perror(what);
    std::exit(1);
}

void WaitFor(int fd, short events) {
    pollfd p{fd, events, 0};
    while (::poll(&p, 1, -1) < 0 && errno == EINTR) {
    }
}

} // namespace

std::string MakeScratchFolder(const char* envVar, const std::string& stem) {
    const char* base = std::getenv(envVar);
    std::string pattern =
        ((base != nullptr && *base != '\0') ? std::filesystem::path(base)
                                            : std::filesystem::temp_directory_path()) /
        (stem + "-XXXXXX");
    // mkdtemp overwrites the X's in place, so pattern then holds the real folder name.
    if (::mkdtemp(pattern.data()) == nullptr) {
        Fail("mkdtemp");
    }
    return pattern;
}

Pty::Pty() {
    int slave = -1;
    char name[256] = {};
    if (::openpty(&master, &slave, name, nullptr, nullptr) != 0) {
        Fail("openpty");
    }
    // Without raw mode the terminal would echo and translate bytes, and the byte counts at the two
    // ends would differ.
    termios raw{};
    ::tcgetattr(slave, &raw);
    ::cfmakeraw(&raw);
    ::tcsetattr(slave, TCSANOW, &raw);
    ::close(slave);
    slavePath = name;
}

Pty::~Pty() {
    ::close(master);
}

void WriteMonitorSettings(const std::string& mainPath, const std::string& subPath) {
    std::ofstream ini("Ruvo.ini");
    ini << "[Port Map]\nCOM3=" << mainPath << "\nCOM4=" << subPath
        << "\n[Com Settings]\nMainPort=3\nSubPort=4\n";
    if (!ini) {
        Fail("Ruvo.ini");
    }
}

void WriteAll(int fd, const char* p, std::size_t n) {
    while (n > 0) {
        const ssize_t w = ::write(fd, p, n);
        if (w > 0) {
            p += w;
            n -= static_cast<std::size_t>(w);
        } else if (w < 0 && errno == EAGAIN) {
            WaitFor(fd, POLLOUT);
        } else if (w < 0 && errno != EINTR) {
            Fail("write");
        }
    }
}

void Drain(int fd, std::size_t n) {
    // One buffer per thread, because FeedBothWays drains on two threads at once.
    static thread_local std::vector<char> buffer(1 << 16);
    while (n > 0) {
        // The cap at n leaves later bytes in the terminal for the next reader.
        const ssize_t r = ::read(fd, buffer.data(), std::min(n, buffer.size()));
        if (r > 0) {
            n -= static_cast<std::size_t>(r);
        } else if (r < 0 && errno == EAGAIN) {
            WaitFor(fd, POLLIN);
        } else if (r == 0 || errno != EINTR) {
            Fail("read");
        }
    }
}

void Feed(int fd, std::size_t total) {
    static const std::vector<char> block = [] {
        std::vector<char> bytes(8192);
        for (std::size_t i = 0; i < bytes.size(); ++i) {
            // 131 is odd, so each run of 256 bytes holds every value once (7, 138, 13, ...); 8192
            // is a multiple of 256, so blocks join seamlessly.
            bytes[i] = static_cast<char>((i * 131 + 7) & 0xFF);
        }
        return bytes;
    }();
    for (std::size_t sent = 0; sent < total;) {
        const std::size_t n = std::min(block.size(), total - sent);
        WriteAll(fd, block.data(), n);
        sent += n;
    }
}

void FeedBothWays(const Pty& a, const Pty& b, std::size_t total) {
    // Feeding and draining must overlap: the terminals buffer little, and a feeder would stall
    // with nobody reading the other end.
    std::thread feedA([&] { Feed(a.master, total); });
    std::thread feedB([&] { Feed(b.master, total); });
    std::thread drainA([&] { Drain(a.master, total); });
    Drain(b.master, total);
    drainA.join();
    feedA.join();
    feedB.join();
}

bool CountingSink::WaitFor(std::size_t total, std::chrono::seconds bound) {
    std::unique_lock lock(m_mutex);
    // The predicate is tested before sleeping, so bytes that came before the call count too.
    const bool all = m_changed.wait_for(lock, bound, [&] { return m_total >= total; });
    if (!all) {
        std::fprintf(stderr, "%zu of %zu bytes arrived\n", m_total, total);
    }
    return all;
}

void CountingSink::Reset() {
    std::lock_guard lock(m_mutex);
    m_total = 0;
}

void CountingSink::Add(std::size_t n) {
    std::lock_guard lock(m_mutex);
    m_total += n;
    m_changed.notify_all();
}

} // namespace ruvo::bench
