#pragma once
// The real ruvo-cli run as a child process, as a user or a script runs it:
// its arguments, a current directory of the test's choosing, the locale
// C.UTF-8 (the encoding of the text forms), standard input given by the test
// (or closed), standard output and standard error collected as they come.
//
// A test waits for what the program says (a text on either output) or for
// its end, each with a generous deadline, and can send it a signal. Held to
// permissions, the program runs without the capabilities by which root
// passes file permissions by, so a folder it may not write stays so also
// for a test run as root.
//
// A program still running when the object goes is killed. Nothing here
// throws; Started() tells whether the program could be started.

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <sys/types.h>
#include <thread>
#include <vector>

namespace ruvo::test {

class CliProcess {
public:
    struct Options {
        std::string dir;            // the current directory ("" : the test's)
        std::string input;          // standard input: these bytes, then its end
        bool keepInputOpen = false; // no end of input until CloseInput
        bool heldToPermissions = false;
    };

    explicit CliProcess(std::vector<std::string> args, Options options);
    explicit CliProcess(std::vector<std::string> args);
    ~CliProcess();
    CliProcess(const CliProcess&) = delete;
    CliProcess& operator=(const CliProcess&) = delete;

    bool Started() const { return m_pid > 0; }
    pid_t Pid() const { return m_pid; }

    // The exit code once the program has ended; -1 when it did not end
    // within the deadline (it is killed then) or ended by a signal.
    int Wait(std::chrono::seconds deadline = std::chrono::seconds(120));
    void Signal(int signal) const;
    void CloseInput();

    // True once done(output, error) holds, within the deadline.
    bool WaitUntil(const std::function<bool(const std::string&, const std::string&)>& done,
                   std::chrono::seconds deadline = std::chrono::seconds(60)) const;
    // True once standard error holds text (the line a command starts with).
    bool WaitForError(const std::string& text,
                      std::chrono::seconds deadline = std::chrono::seconds(60)) const;
    std::string Output() const;
    std::string Error() const;

    // The path of ruvo-cli.
    static std::string Program();

private:
    void Collect(int outFd, int errFd);

    pid_t m_pid = -1;
    int m_inputFd = -1;
    mutable std::mutex m_mutex;
    mutable std::condition_variable m_changed;
    std::string m_output;
    std::string m_error;
    bool m_closed = false; // both outputs reached their end
    std::thread m_reader;
};

// Runs ruvo-cli to its end; the exit code, with standard output and error.
struct CliResult {
    int code = -1;
    std::string output;
    std::string error;
};
CliResult RunCli(std::vector<std::string> args, CliProcess::Options options = {});

} // namespace ruvo::test
