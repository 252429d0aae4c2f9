#pragma once
// One command of ruvo-cli ("dump", "transfer send", ...): its options on the
// command line, and what it does once they are parsed. A command reports
// what went wrong itself, on standard error, and answers the program's exit
// code: CLI_EXIT_OK, CLI_EXIT_FAILED (the line, a port or a file failed) or
// CLI_EXIT_USAGE (what was asked cannot be done as asked).

namespace CLI {
class App;
}

namespace ruvo {

class CliContext;

inline constexpr int CLI_EXIT_OK = 0;
inline constexpr int CLI_EXIT_FAILED = 1;
inline constexpr int CLI_EXIT_USAGE = 2;

class CliCommand {
public:
    virtual ~CliCommand() = default;
    // Adds the command with its options under parent (the program, or a
    // group such as "transfer").
    virtual void AddTo(CLI::App& parent) = 0;
    // Whether the parsed command line chose this command.
    virtual bool Chosen() const = 0;
    virtual int Run(CliContext& context) = 0;
};

} // namespace ruvo
