#pragma once
// ruvo-cli, the command-line program on Ruvo's core libraries: the same port
// layer (COM numbers, remote ports, devices that come back), display forms,
// control-code tokens, file transfer, communication test and capture as the
// desktop program, for scripts, test rigs and a small board between two
// devices. No window system is needed or linked.
//
// Run parses the command line (CLI11), reads Ruvo.ini and runs the command
// chosen, answering its exit code: 0, 1 (the line, a port or a file failed;
// the system's reason on standard error), 2 (a usage error). Ctrl+C, SIGTERM
// and SIGHUP end a command cleanly: its threads end, capture files are
// completed, a receive leaves no unfinished file, and the ports are closed
// with their lines as they were found.

#include "cli/CliCommand.h"

#include <memory>
#include <vector>

namespace ruvo {

class CRuvoCli {
public:
    int Run(int argc, char** argv);

private:
    // Every command, under the program or its group.
    void AddCommands(CLI::App& app);

    std::vector<std::unique_ptr<CliCommand>> m_commands;
};

} // namespace ruvo
