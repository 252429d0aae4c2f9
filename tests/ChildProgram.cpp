/*
 * Spawns a program with its standard output and error on two pipes, reads them and collects its
 * exit status. The constructor leaves the pid and both read ends in members that the other methods
 * share; a pid of -1 means there is nothing to signal or wait for. Read the output before calling
 * Wait: it drains nothing and has no deadline, so a child stuck on a full pipe would hold it up
 * for good.
 */
#include "ChildProgram.h"

#include "PtyPair.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace ruvo::test {

namespace {

constexpr std::chrono::seconds kDeadline{60};

// The result points into texts, which must outlive it and stay unchanged; hence the named vectors
// in the constructor. The null at the end is how posix_spawn finds the length.
std::vector<char*> Pointers(const std::vector<std::string>& texts) {
    std::vector<char*> pointers;
    for (const std::string& text : texts) {
        pointers.push_back(const_cast<char*>(text.c_str()));
    }
    pointers.push_back(nullptr);
    return pointers;
}

std::string ReadLine(int fd) {
    std::string line;
    const auto end = std::chrono::steady_clock::now() + kDeadline;
    while (std::chrono::steady_clock::now() < end) {
        // One byte at a time, so that nothing after the newline is taken from the pipe: it stays
        // there for the next line read or ReadToEnd.
        const std::string c = ReadUpTo(fd, 1, kDeadline);
        if (c.empty() || c == "\n") {
            break;
        }
        line += c;
    }
    return line;
}

} // namespace

ChildProgram::ChildProgram(const std::string& path, const std::vector<std::string>& args,
                           const std::vector<std::string>& environment) {
    int out[2];
    int err[2];
    if (::pipe(out) != 0) {
        return;
    }
    if (::pipe(err) != 0) {
        ::close(out[0]);
        ::close(out[1]);
        return;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_adddup2(&actions, err[1], 2);
    // Of the pipes, the child keeps just the copies at 1 and 2; a leftover write end would delay
    // the end of file for the reader.
    for (int fd : {out[0], out[1], err[0], err[1]}) {
        posix_spawn_file_actions_addclose(&actions, fd);
    }
    std::vector<std::string> argv = {path};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<char*> argp = Pointers(argv);
    std::vector<char*> envp = Pointers(environment);
    if (::posix_spawn(&m_pid, path.c_str(), &actions, nullptr, argp.data(), envp.data()) != 0) {
        // A failed posix_spawn leaves the pid unspecified, and Started() relies on it.
        m_pid = -1;
    }
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    ::close(err[1]);
    m_out = out[0];
    m_err = err[0];
}

ChildProgram::~ChildProgram() {
    if (m_pid > 0) {
        ::kill(m_pid, SIGKILL);
        Wait();
    }
    for (int fd : {m_out, m_err}) {
        if (fd >= 0) {
            ::close(fd);
        }
    }
}

std::vector<std::string> ChildProgram::TestEnvironment(const std::vector<std::string>& without) {
    std::vector<std::string> kept;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string text = *entry;
        // The first '=' ends the name: "A=b=c" is the variable A.
        const std::string name = text.substr(0, text.find('='));
        if (std::find(without.begin(), without.end(), name) == without.end()) {
            kept.push_back(text);
        }
    }
    return kept;
}

std::string ChildProgram::OutLine() {
    return ReadLine(m_out);
}

std::string ChildProgram::ErrLine() {
    return ReadLine(m_err);
}

void ChildProgram::ReadToEnd() {
    pollfd fds[2] = {{m_out, POLLIN, 0}, {m_err, POLLIN, 0}};
    std::string* texts[2] = {&m_outText, &m_errText};
    int open = (m_out >= 0) + (m_err >= 0);
    // 60000 ms, counted anew by each poll, so it limits a silence and not the whole read.
    const int timeoutMs = static_cast<int>(std::chrono::milliseconds(kDeadline).count());
    while (open > 0) {
        const int ready = ::poll(fds, 2, timeoutMs);
        if (ready < 0 && errno == EINTR) {
            continue;
        }
        if (ready <= 0) {
            break;
        }
        for (int i = 0; i < 2; ++i) {
            // A hang-up counts as well as data: read then returns what is left in the pipe, and 0
            // after that.
            if (fds[i].fd < 0 || fds[i].revents == 0) {
                continue;
            }
            char buffer[4096];
            const ssize_t n = ::read(fds[i].fd, buffer, sizeof buffer);
            if (n > 0) {
                texts[i]->append(buffer, static_cast<std::size_t>(n));
            } else if (n == 0 || errno != EINTR) {
                fds[i].fd = -1; // poll passes over it from now on
                --open;
            }
        }
    }
}

void ChildProgram::Signal(int signal) const {
    if (m_pid > 0) {
        ::kill(m_pid, signal);
    }
}

int ChildProgram::Wait() {
    int status = 0;
    if (m_pid <= 0 || ::waitpid(m_pid, &status, 0) != m_pid) {
        return -1;
    }
    // Once reaped, the pid may be given to another process, so it is forgotten here: Signal and
    // the destructor then do nothing, and a second Wait returns -1.
    m_pid = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace ruvo::test
