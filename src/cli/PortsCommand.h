#pragma once
// ruvo-cli ports: the COM numbers that name a device, each with the device,
// how it got its number (found on the machine, mapped in Ruvo.ini, a serial
// server's port, the loop plug), its stable /dev/serial/by-id name, and
// whether it can be opened now, with the system's reason when not. Trying a
// port opens and closes it, as a program that uses it would.

#include "cli/CliCommand.h"

namespace ruvo {

class PortsCommand final : public CliCommand {
public:
    explicit PortsCommand(CLI::App& parent);
    int Run(CliContext& context) override;
};

} // namespace ruvo
