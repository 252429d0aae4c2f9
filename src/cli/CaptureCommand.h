#pragma once
// ruvo-cli capture PORT --folder DIR: the capture of one port without
// forwarding: everything it receives, with its time, the modem lines and the
// port's events, in pcap files and text logs named by port and start time in
// the folder and rotated by size, as the desktop program captures. Ends when
// interrupted (the files completed) or when a file fails (said, exit 1).

#include "cli/CliCommand.h"
#include "cli/LineOptions.h"

#include <cstdint>
#include <string>

namespace ruvo {

class CaptureCommand final : public CliCommand {
public:
    explicit CaptureCommand(CLI::App& parent);
    int Run(CliContext& context) override;

private:
    std::string m_port;
    std::string m_folder;
    std::uint64_t m_rotate = 0;
    std::int64_t m_gapMs = 0;
    LineOptions m_line;
};

} // namespace ruvo
