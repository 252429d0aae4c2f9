/*
 * Starts the program with a pipe on each of its three standard streams and gathers what it says
 * while the test goes on. The constructor forks, writes the given input and then starts a thread
 * running Collect, which fills m_output and m_error. Those strings and m_closed are guarded by
 * m_mutex, and m_changed wakes whoever waits for them. Wait takes the end of both outputs as the
 * sign that the program is done, kills it at the deadline and collects its exit status.
 */
#include "CliProcess.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <linux/capability.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace ruvo::test {

namespace {

// Resetting fd to -1 makes a second call do nothing, so CloseInput may be called by a test and
// again by the destructor.
void CloseFd(int& fd) {
    if (fd >= 0) {
        ::close(fd);
        fd = -1;
    }
}

// The environment of the child: the test's, with the locale set to C.UTF-8.
std::vector<std::string> ChildEnvironment() {
    std::vector<std::string> env;
    for (char** e = environ; *e != nullptr; ++e) {
        const std::string entry = *e;
        // Dropping the inherited settings leaves LC_ALL in the list once. "LANG=" does not match
        // LANGUAGE, which therefore has its own test.
        if (!entry.starts_with("LC_") && !entry.starts_with("LANG=") &&
            !entry.starts_with("LANGUAGE=")) {
            env.push_back(entry);
        }
    }
    env.push_back("LC_ALL=C.UTF-8");
    return env;
}

// The pointers lead into texts, which must stay alive and unchanged until the exec. The closing
// nullptr is the end mark that execve needs.
std::vector<char*> Pointers(std::vector<std::string>& texts) {
    std::vector<char*> pointers;
    for (std::string& text : texts) {
        pointers.push_back(text.data());
    }
    pointers.push_back(nullptr);
    return pointers;
}

// In the child, between fork and exec: only calls that are safe there.
[[noreturn]] void StartChild(int in, int out, int err, const CliProcess::Options& options,
                             char* const* argv, char* const* envp) {
    ::dup2(in, STDIN_FILENO);
    ::dup2(out, STDOUT_FILENO);
    ::dup2(err, STDERR_FILENO);
    // Nothing of the test's (the far ends of its lines above all) goes along.
    ::close_range(3, ~0U, 0);
    if (!options.dir.empty() && ::chdir(options.dir.c_str()) != 0) {
        ::_exit(126);
    }
    // Blocked and ignored signals both survive an exec. The mask is emptied and the defaults are
    // restored so that the program starts the same whatever the test has set.
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    struct sigaction fallback {};
    fallback.sa_handler = SIG_DFL;
    for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGPIPE}) {
        ::sigaction(signal, &fallback, nullptr);
    }
    if (options.heldToPermissions) {
        // Out of the bounding set, they do not come back with the exec.
        for (const int cap : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_FOWNER}) {
            ::prctl(PR_CAPBSET_DROP, cap, 0, 0, 0);
        }
    }
    ::execve(argv[0], argv, envp);
    ::_exit(127);
}

} // namespace

std::string CliProcess::Program() {
    return RUVO_CLI_PROGRAM;
}

CliProcess::CliProcess(std::vector<std::string> args) : CliProcess(std::move(args), Options{}) {}

CliProcess::CliProcess(std::vector<std::string> args, Options options) {
    args.insert(args.begin(), Program());
    // The strings and pointer lists are built before the fork, because the child of a threaded
    // process must not allocate memory.
    std::vector<std::string> env = ChildEnvironment();
    const std::vector<char*> argv = Pointers(args);
    const std::vector<char*> envp = Pointers(env);
    int in[2] = {-1, -1};
    int out[2] = {-1, -1};
    int err[2] = {-1, -1};
    // O_CLOEXEC keeps these ends out of programs started elsewhere in the test; the copies dup2
    // makes in the child do not carry the flag.
    if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0 ||
        ::pipe2(err, O_CLOEXEC) != 0) {
        // Pipes not yet made still hold -1, which CloseFd passes over. m_pid is still -1, so
        // Started() is false.
        for (int* p : {in, out, err}) {
            CloseFd(p[0]);
            CloseFd(p[1]);
        }
        return;
    }
    m_pid = ::fork();
    if (m_pid == 0) {
        StartChild(in[0], out[1], err[1], options, argv.data(), envp.data());
    }
    // The parent must give up the child's ends: while it held out[1] or err[1] open, Collect would
    // never see the end of that output.
    CloseFd(in[0]);
    CloseFd(out[1]);
    CloseFd(err[1]);
    m_inputFd = in[1];
    if (m_pid < 0) {
        CloseFd(out[0]);
        CloseFd(err[0]);
        CloseInput();
        return;
    }
    // A program that never reads its input must not hold the test up.
    ::fcntl(m_inputFd, F_SETFL, ::fcntl(m_inputFd, F_GETFL) | O_NONBLOCK);
    std::string_view input = options.input;
    while (!input.empty()) {
        // One write may take only part of the bytes, so the rest is offered again. A pipe that is
        // full or fails ends the loop.
        const ssize_t w = ::write(m_inputFd, input.data(), input.size());
        if (w <= 0) {
            break;
        }
        input.remove_prefix(static_cast<std::size_t>(w));
    }
    if (!options.keepInputOpen) {
        CloseInput();
    }
    // From here the two read ends belong to Collect, which closes them.
    m_reader = std::thread([this, o = out[0], e = err[0]] { Collect(o, e); });
}

CliProcess::~CliProcess() {
    // With a deadline of zero, a program whose outputs are still open is killed at once. This has
    // to come before the join, as the reader ends only when both outputs do.
    if (m_pid > 0 && Wait(std::chrono::seconds(0)) < 0) {
        // Wait killed it.
    }
    CloseInput();
    if (m_reader.joinable()) {
        m_reader.join();
    }
}

void CliProcess::Collect(int outFd, int errFd) {
    pollfd fds[2] = {{outFd, POLLIN, 0}, {errFd, POLLIN, 0}};
    int open = 2;
    char buffer[65536];
    while (open > 0) {
        // A poll broken off by a signal is simply repeated.
        if (::poll(fds, 2, -1) < 0) {
            continue;
        }
        for (int i = 0; i < 2; ++i) {
            // A negative fd is ignored by poll, which is how a finished output drops out. A
            // hang-up is reported even though only POLLIN was asked for, and the read then returns
            // 0.
            if (fds[i].fd < 0 || fds[i].revents == 0) {
                continue;
            }
            const ssize_t r = ::read(fds[i].fd, buffer, sizeof buffer);
            if (r > 0) {
                std::lock_guard lock(m_mutex);
                (i == 0 ? m_output : m_error).append(buffer, static_cast<std::size_t>(r));
                m_changed.notify_all();
            } else {
                ::close(fds[i].fd);
                fds[i].fd = -1;
                --open;
            }
        }
    }
    std::lock_guard lock(m_mutex);
    m_closed = true;
    m_changed.notify_all();
}

int CliProcess::Wait(std::chrono::seconds deadline) {
    if (m_pid <= 0) {
        return -1;
    }
    bool ended = false;
    {
        // The lock is released before waitpid, so the reader can still store output meanwhile.
        std::unique_lock lock(m_mutex);
        ended = m_changed.wait_for(lock, deadline, [this] { return m_closed; });
    }
    if (!ended) {
        ::kill(m_pid, SIGKILL);
    }
    int status = 0;
    while (::waitpid(m_pid, &status, 0) < 0 && errno == EINTR) {
    }
    // Once the process is collected its pid may be used again by the system. With -1 here Signal
    // does nothing, and a second Wait returns -1 instead of the exit code.
    m_pid = -1;
    return ended && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void CliProcess::Signal(int signal) const {
    if (m_pid > 0) {
        ::kill(m_pid, signal);
    }
}

void CliProcess::CloseInput() {
    CloseFd(m_inputFd);
}

// done runs with m_mutex held, so it must look only at its two arguments; calling Output() or
// Error() from it would lock the mutex twice.
bool CliProcess::WaitUntil(const std::function<bool(const std::string&, const std::string&)>& done,
                           std::chrono::seconds deadline) const {
    std::unique_lock lock(m_mutex);
    return m_changed.wait_for(lock, deadline, [&] { return done(m_output, m_error); });
}

bool CliProcess::WaitForError(const std::string& text, std::chrono::seconds deadline) const {
    return WaitUntil(
        [&](const std::string&, const std::string& error) {
            return error.find(text) != std::string::npos;
        },
        deadline);
}

std::string CliProcess::Output() const {
    std::lock_guard lock(m_mutex);
    return m_output;
}

std::string CliProcess::Error() const {
    std::lock_guard lock(m_mutex);
    return m_error;
}

CliResult RunCli(std::vector<std::string> args, CliProcess::Options options) {
    CliProcess process(std::move(args), std::move(options));
    CliResult result;
    // When Wait returns an exit code, both outputs have been read to their end, so the texts taken
    // next are complete. After a kill they hold what had come so far.
    result.code = process.Wait();
    result.output = process.Output();
    result.error = process.Error();
    return result;
}

} // namespace ruvo::test
