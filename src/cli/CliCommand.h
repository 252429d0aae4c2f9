#pragma once
// One command of ruvo-cli ("dump", "transfer send", ...): its options on the
// command line, and what it does once they are parsed. A command reports
// what went wrong itself, on standard error, and answers the program's exit
// code: CLI_EXIT_OK, CLI_EXIT_FAILED (the line, a port or a file failed) or
// CLI_EXIT_USAGE (what was asked cannot be done as asked).

#include "cli/CliForward.h"

namespace ruvo {

class CliContext;

inline constexpr int CLI_EXIT_OK = 0;
inline constexpr int CLI_EXIT_FAILED = 1;
inline constexpr int CLI_EXIT_USAGE = 2;

class CliCommand {
public:
    virtual ~CliCommand() = default;
    CliCommand(const CliCommand&) = delete;
    CliCommand& operator=(const CliCommand&) = delete;

    // Whether the parsed command line chose this command.
    bool Chosen() const;
    virtual int Run(CliContext& context) = 0;

protected:
    // Adds the command under parent (the program, or a group such as
    // "transfer"); the derived command adds its options to Command().
    CliCommand(CLI::App& parent, const char* name, const char* description);
    CLI::App& Command() const { return *m_command; }

private:
    CLI::App* m_command;
};

} // namespace ruvo
