// ruvo-linesim: a simulated serial cable between two programs (see
// LineSimulator.h). Prints the two device paths, then carries bytes until it
// is interrupted or the simulated cable hangs up. The links it was asked for
// are removed on every way out but SIGKILL.

#include "LineSimulator.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

// Set before the signals are caught; lock-free, so the handler may read it.
std::atomic<ruvo::tools::LineSimulator*> g_simulator = nullptr;
static_assert(std::atomic<ruvo::tools::LineSimulator*>::is_always_lock_free);

void OnSignal(int) {
    // Stop only sets a flag and writes the wake-up descriptor: signal safe.
    if (ruvo::tools::LineSimulator* simulator = g_simulator.load()) {
        simulator->Stop();
    }
}

// To stdout when asked for (--help), to stderr after a wrong option.
void Usage(std::FILE* out = stderr) {
    std::fprintf(
        out, "usage: ruvo-linesim [options]\n"
             "  --baud N           line rate (bytes at N/10 per second; 0: unpaced; default 9600)\n"
             "  --dir both|a2b|b2a direction the faults below apply to (default both)\n"
             "  --flip-rate P      probability of a flipped bit\n"
             "  --drop-rate P      probability of a lost byte\n"
             "  --stall-rate P     probability of a stall before a byte\n"
             "  --stall-ms M       length of a stall (default 500)\n"
             "  --hangup-after N   hang both lines up after N bytes in a faulty direction\n"
             "  --seed S           seed of the fault generator (default 1)\n"
             "  --link-a PATH      also make PATH a symbolic link to device A\n"
             "  --link-b PATH      likewise for device B\n"
             "  --help             print these options and exit\n");
}

bool Number(const char* text, double& value) {
    char* end = nullptr;
    value = std::strtod(text, &end);
    // The whole text must be a number: an empty string leaves end at text, and "96x" stops at the
    // x. The comparison rejects negative values and also NaN, while "1e3" passes as 1000.
    return end != text && *end == '\0' && value >= 0;
}

// Makes each wanted link (link, device; an empty link is not wanted) and
// notes it in made. False, with the reason on stderr, at the first that
// cannot be made.
bool MakeLinks(const std::vector<std::pair<std::string, std::string>>& wanted,
               std::vector<std::string>& made) {
    for (const auto& [link, device] : wanted) {
        if (link.empty()) {
            continue;
        }
        ::unlink(link.c_str());
        if (::symlink(device.c_str(), link.c_str()) != 0) {
            std::fprintf(stderr, "ruvo-linesim: %s: %s\n", link.c_str(), std::strerror(errno));
            return false;
        }
        made.push_back(link);
    }
    return true;
}

void RemoveLinks(const std::vector<std::string>& made) {
    for (const std::string& link : made) {
        ::unlink(link.c_str());
    }
}

} // namespace

int main(int argc, char** argv) {
    ruvo::tools::LineConfig config;
    config.baud = 9600;
    ruvo::tools::LineFaults faults;
    faults.stallMs = 500;
    std::string dir = "both";
    std::string linkA;
    std::string linkB;
    for (int i = 1; i < argc; ++i) {
        const std::string option = argv[i];
        if (option == "--help") {
            Usage(stdout);
            return 0;
        }
        if (i + 1 >= argc) {
            Usage();
            return 2;
        }
        const char* value = argv[++i];
        double number = 0;
        const bool isNumber = Number(value, number);
        if (option == "--dir") {
            dir = value;
        } else if (option == "--link-a") {
            linkA = value;
        } else if (option == "--link-b") {
            linkB = value;
        } else if (!isNumber) {
            Usage();
            return 2;
        } else if (option == "--baud") {
            config.baud = static_cast<unsigned>(number);
        } else if (option == "--flip-rate") {
            faults.bitFlipRate = number;
        } else if (option == "--drop-rate") {
            faults.dropRate = number;
        } else if (option == "--stall-rate") {
            faults.stallRate = number;
        } else if (option == "--stall-ms") {
            faults.stallMs = static_cast<int>(number);
        } else if (option == "--hangup-after") {
            faults.hangupAfter = static_cast<std::uint64_t>(number);
        } else if (option == "--seed") {
            config.seed = static_cast<std::uint64_t>(number);
        } else {
            Usage();
            return 2;
        }
    }
    if (dir != "both" && dir != "a2b" && dir != "b2a") {
        Usage();
        return 2;
    }
    if (dir != "b2a") {
        config.aToB = faults;
    }
    if (dir != "a2b") {
        config.bToA = faults;
    }
    ruvo::tools::LineSimulator simulator(config);
    if (!simulator.Open()) {
        std::fprintf(stderr, "ruvo-linesim: %s\n", simulator.Error().c_str());
        return 1;
    }
    // Before the links: a signal from now on ends the run, and with it the
    // links go.
    g_simulator.store(&simulator);
    for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
        std::signal(signal, OnSignal);
    }
    std::vector<std::string> made;
    if (!MakeLinks({{linkA, simulator.PathA()}, {linkB, simulator.PathB()}}, made)) {
        RemoveLinks(made);
        return 1;
    }
    std::printf("A: %s\nB: %s\n", simulator.PathA().c_str(), simulator.PathB().c_str());
    std::fflush(stdout);
    simulator.Run();
    g_simulator.store(nullptr);
    RemoveLinks(made);
    if (simulator.HungUp()) {
        std::printf("hung up\n");
    }
    return 0;
}
