#pragma once
// ruvo-cli test send PORT: the communication test's sending side, as the
// test dialog sends: numbered test frames (ENQ, size, STX, the data, ETX) of
// --size data bytes, one every --interval milliseconds, --count of them (0:
// until interrupted). The data byte is the digit of the frame's number, or
// --byte. A frame still going out when the next one is due makes that one
// follow at once, as the dialog's timer does; frames never pile up.

#include "cli/CliCommand.h"
#include "cli/LineOptions.h"

#include <string>

namespace ruvo {

class TestSendCommand final : public CliCommand {
public:
    explicit TestSendCommand(CLI::App& parent);
    int Run(CliContext& context) override;

private:
    CLI::Option* m_byteOption = nullptr;
    std::string m_port;
    unsigned long m_count = 0;
    unsigned long m_size = 256;
    unsigned long m_interval = 500;
    unsigned m_byte = 0;
    LineOptions m_line;
};

} // namespace ruvo
