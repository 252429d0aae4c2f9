#pragma once
// ruvo-cli transfer recv PORT FOLDER: files from a sender on the other end of
// the line (ruvo-cli transfer send, or the desktop program's dialog) into a
// folder, with the receiver's rules of the desktop program: a file exists
// under its name only once it has arrived whole (an earlier file of that
// name stays until then), and a file that does not arrive whole leaves
// nothing behind, also when interrupted. Ends after --count files (default
// 1; 0: until interrupted).

#include "cli/CliCommand.h"
#include "cli/LineOptions.h"

#include <string>

namespace ruvo {

class TransferRecvCommand final : public CliCommand {
public:
    explicit TransferRecvCommand(CLI::App& parent);
    int Run(CliContext& context) override;

private:
    std::string m_port;
    std::string m_folder;
    long m_count = 1;
    LineOptions m_line;
};

} // namespace ruvo
