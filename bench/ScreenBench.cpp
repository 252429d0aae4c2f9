// What Ruvo costs a user watching a line at the rates real lines run: the real
// program (its main frame, default window) on a real X server, fed through a
// pseudo-terminal. Prints one line per figure, "name: value unit":
//   idle_cpu_percent                  program with its port open, no data, 30 s
//   steady_text_1KBps_cpu_percent     paced text, after the pane has filled, 20 s
//   steady_text_12KBps_cpu_percent    the same at 12 KB/s (a 115200-baud line)
//   steady_text_100KBps_cpu_percent   the same at 100 KB/s
//   steady_hex_12KBps_cpu_percent     random bytes at 12 KB/s in the HEX display
//   steady_max_latency_ms             12 KB/s text case: longest time from a
//                                     step's write to the next paint on screen
//   history_bytes_after_1GiB          growth of the program's resident memory
//                                     from 10 MiB received to 1 GiB received
//   floor_text_1KBps_cpu_percent      bench_scroll_floor (ScrollFloor.cpp), a
//   floor_text_12KBps_cpu_percent     bare Qt widget doing the least a pane
//   floor_hex_12KBps_cpu_percent      must, fed the same data: what any pane on
//                                     Qt widgets costs here at least
// CPU figures are the program's and the X server's together, in percent of one
// core (processor time of all their threads from /proc, nanoseconds, threads
// that end meanwhile included).
//
// The benchmark starts its own Xvfb and runs the program on it with the xcb
// platform whatever QT_QPA_PLATFORM says, so painting and the display server
// are real; it needs no desktop. The program is started in a directory of its
// own whose Ruvo.ini maps COM1 to the pseudo-terminal (and picks the display
// mode). Paced feeds write every 10 ms. A paint is seen as a damage event of
// the X server's root window (the DAMAGE extension), so the latency is the
// time from a write until the screen next changed; a paint that had begun just
// before the write can make it read a little short, never long.
//
// Usage: bench_screen [path of the ruvo program] (default: beside this program).
// Build without sanitizers (Release) to measure. Not run by the tests.

#include <xcb/damage.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <map>
#include <poll.h>
#include <pty.h>
#include <random>
#include <string>
#include <sys/wait.h>
#include <termios.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

[[noreturn]] void Fail(const std::string& what) {
    std::fprintf(stderr, "bench_screen: %s\n", what.c_str());
    std::exit(1);
}

// ---------------------------------------------------------------- processes

pid_t Spawn(const std::vector<std::string>& args, const std::string& dir,
            const std::vector<std::string>& env, int keepFd = -1) {
    const pid_t pid = ::fork();
    if (pid < 0) {
        Fail("fork");
    }
    if (pid == 0) {
        if (!dir.empty() && ::chdir(dir.c_str()) != 0) {
            _exit(127);
        }
        for (const std::string& e : env) {
            ::putenv(const_cast<char*>(e.c_str()));
        }
        const int null = ::open("/dev/null", O_RDWR);
        ::dup2(null, 0);
        ::dup2(null, 1);
        if (std::getenv("BENCH_SCREEN_VERBOSE") == nullptr) {
            ::dup2(null, 2);
        }
        for (int fd = 3; fd < 1024; ++fd) {
            if (fd != keepFd) {
                ::close(fd);
            }
        }
        std::vector<char*> argv;
        for (const std::string& a : args) {
            argv.push_back(const_cast<char*>(a.c_str()));
        }
        argv.push_back(nullptr);
        ::execvp(argv[0], argv.data());
        _exit(127);
    }
    return pid;
}

void Stop(pid_t pid) {
    ::kill(pid, SIGTERM);
    const auto deadline = Clock::now() + 5s;
    while (Clock::now() < deadline) {
        if (::waitpid(pid, nullptr, WNOHANG) == pid) {
            return;
        }
        std::this_thread::sleep_for(20ms);
    }
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
}

// Processor time of every thread a process has had, in nanoseconds: each
// thread's time as last seen, so a thread that ends (a pool thread expiring)
// keeps what it used. Sample often enough that an ending thread is seen late
// in its life.
class CpuTime {
public:
    explicit CpuTime(pid_t pid) : m_pid(pid) {}
    double Ns() {
        const std::string dir = "/proc/" + std::to_string(m_pid) + "/task";
        if (DIR* tasks = ::opendir(dir.c_str())) {
            while (dirent* entry = ::readdir(tasks)) {
                if (entry->d_name[0] == '.') {
                    continue;
                }
                std::ifstream stat(dir + "/" + entry->d_name + "/schedstat");
                double ns = 0;
                if (stat >> ns) {
                    m_threads[std::atol(entry->d_name)] = ns;
                }
            }
            ::closedir(tasks);
        }
        double total = 0;
        for (const auto& [tid, ns] : m_threads) {
            total += ns;
        }
        return total;
    }

private:
    pid_t m_pid;
    std::map<long, double> m_threads;
};

long ResidentBytes(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string key;
    while (status >> key) {
        if (key == "VmRSS:") {
            long kb = 0;
            status >> kb;
            return kb * 1024;
        }
        status.ignore(1 << 12, '\n');
    }
    return 0;
}

// True once the process holds path open.
bool HoldsOpen(pid_t pid, const std::string& path) {
    const std::string dir = "/proc/" + std::to_string(pid) + "/fd";
    DIR* fds = ::opendir(dir.c_str());
    if (fds == nullptr) {
        return false;
    }
    bool found = false;
    while (dirent* entry = ::readdir(fds)) {
        char target[512] = {};
        const std::string link = dir + "/" + entry->d_name;
        const ssize_t n = ::readlink(link.c_str(), target, sizeof target - 1);
        if (n > 0 && path == target) {
            found = true;
        }
    }
    ::closedir(fds);
    return found;
}

// ---------------------------------------------------------------- X server

struct XServer {
    pid_t pid = -1;
    std::string display;
    xcb_connection_t* connection = nullptr;
    xcb_damage_damage_t damage = 0;
    int damageEvent = 0;

    void Start() {
        int fds[2];
        if (::pipe(fds) != 0) {
            Fail("pipe");
        }
        pid = Spawn({"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", "1280x1024x24",
                     "-nolisten", "tcp", "-noreset"},
                    "", {}, fds[1]);
        ::close(fds[1]);
        std::string number;
        char c = 0;
        pollfd p{fds[0], POLLIN, 0};
        while (::poll(&p, 1, 20000) > 0 && ::read(fds[0], &c, 1) == 1 && c != '\n') {
            number += c;
        }
        ::close(fds[0]);
        if (number.empty()) {
            Fail("Xvfb did not start");
        }
        display = ":" + number;
        connection = xcb_connect(display.c_str(), nullptr);
        if (xcb_connection_has_error(connection)) {
            Fail("cannot connect to " + display);
        }
        const xcb_query_extension_reply_t* ext = xcb_get_extension_data(connection, &xcb_damage_id);
        if (ext == nullptr || !ext->present) {
            Fail("the X server has no DAMAGE extension");
        }
        damageEvent = ext->first_event + XCB_DAMAGE_NOTIFY;
        xcb_damage_query_version_reply_t* version = xcb_damage_query_version_reply(
            connection, xcb_damage_query_version(connection, 1, 1), nullptr);
        std::free(version);
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
        damage = xcb_generate_id(connection);
        xcb_damage_create(connection, damage, screen->root, XCB_DAMAGE_REPORT_LEVEL_NON_EMPTY);
        xcb_flush(connection);
    }

    // Waits until the deadline for the screen to change; true if it did.
    // Re-arms the report for the next change.
    bool WaitPaint(Clock::time_point deadline) {
        for (;;) {
            while (xcb_generic_event_t* event = xcb_poll_for_event(connection)) {
                const bool painted = (event->response_type & 0x7F) == damageEvent;
                std::free(event);
                if (painted) {
                    xcb_damage_subtract(connection, damage, XCB_NONE, XCB_NONE);
                    xcb_flush(connection);
                    return true;
                }
            }
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
            if (left <= 0ms) {
                return false;
            }
            pollfd p{xcb_get_file_descriptor(connection), POLLIN, 0};
            ::poll(&p, 1, static_cast<int>(left.count()) + 1);
        }
    }

    // Drops the changes reported so far.
    void Settle(std::chrono::milliseconds quiet, std::chrono::milliseconds most) {
        const auto end = Clock::now() + most;
        while (Clock::now() < end && WaitPaint(std::min(end, Clock::now() + quiet))) {
        }
    }

    void Stop() {
        if (connection != nullptr) {
            xcb_disconnect(connection);
        }
        ::Stop(pid);
    }
};

// ---------------------------------------------------------------- the line

struct Line {
    int master = -1;
    std::string slave;

    Line() {
        int s = -1;
        char name[256] = {};
        if (::openpty(&master, &s, name, nullptr, nullptr) != 0) {
            Fail("openpty");
        }
        termios raw{};
        ::tcgetattr(s, &raw);
        ::cfmakeraw(&raw);
        ::tcsetattr(s, TCSANOW, &raw);
        ::close(s);
        slave = name;
    }
    ~Line() { ::close(master); }

    void Write(const char* p, std::size_t n) const {
        while (n > 0) {
            const ssize_t w = ::write(master, p, n);
            if (w > 0) {
                p += w;
                n -= static_cast<std::size_t>(w);
            } else if (w < 0 && errno != EINTR && errno != EAGAIN) {
                Fail("write to the line");
            }
        }
    }
    // What the program sends back (nothing, normally) must not fill the pty.
    void DrainInput() const {
        char buffer[4096];
        pollfd p{master, POLLIN, 0};
        while (::poll(&p, 1, 0) > 0 && (p.revents & POLLIN) != 0 &&
               ::read(master, buffer, sizeof buffer) > 0) {
        }
    }
};

// The feeds: text lines as a device prints them, or random bytes.
class Feed {
public:
    explicit Feed(bool text) : m_text(text), m_random(20261222) {}
    std::string Next(std::size_t n) {
        std::string out;
        out.reserve(n);
        while (out.size() < n) {
            if (m_text) {
                if (m_pending.empty()) {
                    char line[96];
                    std::snprintf(line, sizeof line,
                                  "%08lu T=%5.1f V=%6.3f status OK the quick brown fox jumps\r\n",
                                  m_count, static_cast<double>(m_count % 1000) / 10.0,
                                  static_cast<double>(m_count % 7919) / 1000.0);
                    ++m_count;
                    m_pending = line;
                }
                const std::size_t take = std::min(n - out.size(), m_pending.size());
                out.append(m_pending, 0, take);
                m_pending.erase(0, take);
            } else {
                out += static_cast<char>(m_random() & 0xFF);
            }
        }
        return out;
    }

private:
    bool m_text;
    std::mt19937 m_random;
    std::string m_pending;
    unsigned long m_count = 0;
};

struct Program {
    pid_t pid = -1;
    std::string dir;
};

// Waits until the started program holds the line open.
void AwaitOpen(const Program& program, const Line& line, const char* failure) {
    const auto deadline = Clock::now() + 30s;
    while (!HoldsOpen(program.pid, line.slave)) {
        if (Clock::now() > deadline || ::waitpid(program.pid, nullptr, WNOHANG) == program.pid) {
            Fail(failure);
        }
        std::this_thread::sleep_for(50ms);
    }
}

Program StartProgram(const std::string& binary, const XServer& x, const Line& line, int dispMode) {
    Program program;
    char pattern[] = "/tmp/bench_screen.XXXXXX";
    if (::mkdtemp(pattern) == nullptr) {
        Fail("mkdtemp");
    }
    program.dir = pattern;
    std::ofstream ini(program.dir + "/Ruvo.ini");
    ini << "[Com Settings]\nMainPort=1\nSubPort=2\nBaudRate=115200\nParity=0\nByteSize=8\n"
           "StopBits=0\n\n[Main Settings]\nScreen=0\nDispMode="
        << dispMode << "\n\n[Port Map]\nCOM1=" << line.slave << "\n";
    ini.close();
    program.pid =
        Spawn({binary}, program.dir,
              {"QT_QPA_PLATFORM=xcb", "DISPLAY=" + x.display, "XDG_RUNTIME_DIR=" + program.dir});
    AwaitOpen(program, line, "the program did not open its port");
    return program;
}

// The floor widget beside this program, reading the line itself.
Program StartFloor(const std::string& floorBinary, const XServer& x, const Line& line, bool hex) {
    Program program;
    std::vector<std::string> args{floorBinary, line.slave};
    if (hex) {
        args.insert(args.begin() + 1, "--hex");
    }
    program.pid =
        Spawn(args, "", {"QT_QPA_PLATFORM=xcb", "DISPLAY=" + x.display, "XDG_RUNTIME_DIR=/tmp"});
    AwaitOpen(program, line, "bench_scroll_floor did not open the line");
    return program;
}

void StopProgram(const Program& program) {
    Stop(program.pid);
    if (!program.dir.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(program.dir, ignored);
    }
}

struct Usage {
    double cpuPercent = 0;
    double maxLatencyMs = 0;
};

// Feeds bytesPerSecond in 10 ms steps for the given time (0: no data) and
// measures the processor time of the program and the X server, and for each
// step the time to the next paint.
Usage Measure(XServer& x, const Program& program, const Line& line, Feed& feed,
              double bytesPerSecond, std::chrono::seconds length) {
    CpuTime programCpu(program.pid);
    CpuTime serverCpu(x.pid);
    const double cpuBefore = programCpu.Ns() + serverCpu.Ns();
    const auto start = Clock::now();
    const auto end = start + length;
    double owed = 0;
    std::deque<Clock::time_point> unpainted; // writes not yet followed by a paint
    double maxLatency = 0;
    auto next = start;
    int steps = 0;
    while (Clock::now() < end) {
        next += 10ms;
        if (++steps % 10 == 0) {
            programCpu.Ns(); // see threads before they end
            serverCpu.Ns();
        }
        if (bytesPerSecond > 0) {
            owed += bytesPerSecond / 100.0;
            const auto n = static_cast<std::size_t>(owed);
            owed -= static_cast<double>(n);
            const std::string bytes = feed.Next(n);
            line.Write(bytes.data(), bytes.size());
            unpainted.push_back(Clock::now());
        }
        line.DrainInput();
        while (Clock::now() < next) {
            if (x.WaitPaint(next)) {
                const auto painted = Clock::now();
                for (const auto& written : unpainted) {
                    maxLatency = std::max(
                        maxLatency,
                        std::chrono::duration<double, std::milli>(painted - written).count());
                }
                unpainted.clear();
            }
        }
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    const double cpu = programCpu.Ns() + serverCpu.Ns() - cpuBefore;
    return {100.0 * cpu / 1e9 / seconds, maxLatency};
}

// Fills the pane well past its limit at once, then lets the program catch up.
void Fill(XServer& x, const Line& line, Feed& feed) {
    const std::string bytes = feed.Next(300000);
    line.Write(bytes.data(), bytes.size());
    x.Settle(500ms, 10s);
}

void Print(const char* name, double value, const char* unit) {
    std::printf("%s: %.3f %s\n", name, value, unit);
    std::fflush(stdout);
}

void FeedFast(const Line& line, Feed& feed, std::size_t total) {
    const std::string block = feed.Next(1 << 16);
    while (total > 0) {
        const std::size_t n = std::min(total, block.size());
        line.Write(block.data(), n);
        total -= n;
    }
}

} // namespace

int main(int argc, char** argv) {
    std::signal(SIGPIPE, SIG_IGN);
    const std::filesystem::path here = std::filesystem::canonical("/proc/self/exe").parent_path();
    const std::string floorBinary = (here / "bench_scroll_floor").string();
    std::string binary = argc > 1 ? argv[1] : "";
    if (binary.empty()) {
        binary = (here / "ruvo").string();
    }
    binary = std::filesystem::absolute(binary).string(); // it runs in a directory of its own
    XServer x;
    x.Start();

    {
        Line line;
        Program program = StartProgram(binary, x, line, 2); // DISP_TEXT
        x.Settle(1s, 20s);                                  // the window is up and drawn
        Feed text(true);
        Print("idle_cpu_percent", Measure(x, program, line, text, 0, 30s).cpuPercent, "%");
        Fill(x, line, text);
        Print("steady_text_1KBps_cpu_percent",
              Measure(x, program, line, text, 1000, 20s).cpuPercent, "%");
        const Usage u12 = Measure(x, program, line, text, 12000, 20s);
        Print("steady_text_12KBps_cpu_percent", u12.cpuPercent, "%");
        Print("steady_max_latency_ms", u12.maxLatencyMs, "ms");
        Print("steady_text_100KBps_cpu_percent",
              Measure(x, program, line, text, 100000, 20s).cpuPercent, "%");

        // Memory after a long reception, fed as fast as the program takes it.
        FeedFast(line, text, 10u << 20);
        x.Settle(500ms, 10s);
        const long after10MiB = ResidentBytes(program.pid);
        FeedFast(line, text, (1u << 30) - (10u << 20));
        x.Settle(500ms, 20s);
        std::printf("history_bytes_after_1GiB: %ld bytes\n",
                    ResidentBytes(program.pid) - after10MiB);
        StopProgram(program);
    }
    {
        Line line;
        Program program = StartProgram(binary, x, line, 0); // DISP_HEX
        x.Settle(1s, 20s);
        Feed random(false);
        Fill(x, line, random);
        Print("steady_hex_12KBps_cpu_percent",
              Measure(x, program, line, random, 12000, 20s).cpuPercent, "%");
        StopProgram(program);
    }
    // The floor on the same feeds: text at two rates, then random bytes as hex.
    struct FloorCase {
        const char* name;
        bool hex;
        double rate;
    };
    const FloorCase floors[] = {{"floor_text_1KBps_cpu_percent", false, 1000},
                                {"floor_text_12KBps_cpu_percent", false, 12000},
                                {"floor_hex_12KBps_cpu_percent", true, 12000}};
    for (const FloorCase& c : floors) {
        Line line;
        Program floor = StartFloor(floorBinary, x, line, c.hex);
        x.Settle(1s, 20s);
        Feed feed(!c.hex);
        Fill(x, line, feed);
        Print(c.name, Measure(x, floor, line, feed, c.rate, 20s).cpuPercent, "%");
        StopProgram(floor);
    }
    x.Stop();
    return 0;
}
