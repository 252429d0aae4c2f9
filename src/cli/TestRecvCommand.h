#pragma once
// ruvo-cli test recv PORT: the communication test's receiving side. The
// port's communication thread judges the frames in test reception as the
// desktop's does, and every verdict line goes to standard output as the
// receive pane shows it. Ends after --count frames, after --for seconds or
// when interrupted; exits 0 only if frames came, as many as asked for, and
// every one was good.

#include "cli/CliCommand.h"
#include "cli/LineOptions.h"

#include <string>

namespace ruvo {

class TestRecvCommand final : public CliCommand {
public:
    explicit TestRecvCommand(CLI::App& parent);
    int Run(CliContext& context) override;

private:
    std::string m_port;
    long m_count = 0;
    double m_seconds = 0;
    LineOptions m_line;
};

} // namespace ruvo
