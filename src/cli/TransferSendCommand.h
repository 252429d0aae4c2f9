#pragma once
// ruvo-cli transfer send PORT FILE...: the files, one after the other, to a
// receiver on the other end of the line (ruvo-cli transfer recv, or the
// desktop program's file transfer dialog started on receive), with the file
// transfer protocol. Every file is checked before the first goes out; the
// receiver must be waiting first, as with the dialog.

#include "cli/CliCommand.h"
#include "cli/LineOptions.h"

#include <string>
#include <vector>

namespace ruvo {

class TransferSendCommand final : public CliCommand {
public:
    explicit TransferSendCommand(CLI::App& parent);
    int Run(CliContext& context) override;

private:
    std::string m_port;
    std::vector<std::string> m_files;
    LineOptions m_line;
};

} // namespace ruvo
