#pragma once
// ruvo-cli monitor PORT_A PORT_B: sits in a line between two devices as line
// monitor mode does: the communication threads of both channels pass every
// block that arrives on one port on to the other at once. The traffic goes
// to standard output in the capture's log layout (PORT_A's data RX, PORT_B's
// TX, with the port that received it) unless --quiet, and into a pcap file
// and a log file when asked (named as given; a name that is taken, and the
// files a rotation starts, take -2, -3, ... before the extension). A capture
// file that fails is said and given up; the forwarding goes on until
// interrupted.

#include "cli/CliCommand.h"
#include "cli/LineOptions.h"

#include <cstdint>
#include <string>

namespace ruvo {

class MonitorCommand final : public CliCommand {
public:
    explicit MonitorCommand(CLI::App& parent);
    int Run(CliContext& context) override;

private:
    std::string m_portA;
    std::string m_portB;
    std::string m_pcap;
    std::string m_log;
    bool m_quiet = false;
    std::uint64_t m_rotate = 0;
    std::int64_t m_gapMs = 0;
    LineOptions m_line;
};

} // namespace ruvo
