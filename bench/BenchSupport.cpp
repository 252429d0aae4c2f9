#include "BenchSupport.h"

#include <cstdio>
#include <sys/resource.h>
#include <unistd.h>

namespace ruvo::bench {

double CpuSeconds() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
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
        data[i] = static_cast<char>(0x20 + (i * 7) % 95);
    }
    return data;
}

bool CountingSink::WaitFor(std::size_t total, std::chrono::seconds bound) {
    std::unique_lock lock(m_mutex);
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
