#pragma once
// A program the test runs as its child, its standard output and error on
// pipes: the built program itself, where what counts is how it starts or
// ends. Reads wait in poll with a generous deadline, never on time alone;
// the destructor kills a child still running (SIGKILL) and reaps it. Nothing
// here fails loudly: Started() tells whether it runs, reads return what came.

#include <string>
#include <sys/types.h>
#include <vector>

namespace ruvo::test {

class ChildProgram {
public:
    // The test's environment without the variables named.
    static std::vector<std::string> TestEnvironment(const std::vector<std::string>& without = {});

    // environment: "NAME=value" entries; by default the test's own.
    ChildProgram(const std::string& path, const std::vector<std::string>& args,
                 const std::vector<std::string>& environment = TestEnvironment());
    ~ChildProgram();
    ChildProgram(const ChildProgram&) = delete;
    ChildProgram& operator=(const ChildProgram&) = delete;

    bool Started() const { return m_pid > 0; }
    // One line (without its end) of the output or the error output.
    std::string OutLine();
    std::string ErrLine();
    // Reads both outputs until the program has closed them; what came is in
    // Out() and Err() (the lines read before are not).
    void ReadToEnd();
    const std::string& Out() const { return m_outText; }
    const std::string& Err() const { return m_errText; }

    void Signal(int signal) const;
    // Waits for the end: the exit code, -1 when a signal ended it.
    int Wait();

private:
    pid_t m_pid = -1;
    int m_out = -1;
    int m_err = -1;
    std::string m_outText;
    std::string m_errText;
};

} // namespace ruvo::test
