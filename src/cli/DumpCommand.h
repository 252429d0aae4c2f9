#pragma once
// ruvo-cli dump PORT: what arrives at a port, in one of the four display
// forms exactly as the receive pane shows it (the same conversion, block by
// block), on standard output until interrupted, for --for seconds or for
// --bytes bytes. The text forms come in the locale's encoding (a character
// that two reads split is written whole); --raw writes the form's CP932
// bytes as they are. A reader of standard output that goes away ends the
// dump quietly.

#include "base/WinTypes.h"
#include "cli/CliCommand.h"
#include "cli/LineOptions.h"

#include <cstdint>
#include <string>

namespace ruvo {

class DumpCommand final : public CliCommand {
public:
    explicit DumpCommand(CLI::App& parent);
    int Run(CliContext& context) override;

private:
    CLI::Option* m_formOption = nullptr;
    std::string m_port;
    int m_form = 0;
    bool m_raw = false;
    double m_seconds = 0;
    std::uint64_t m_bytes = 0;
    LineOptions m_line;
};

} // namespace ruvo
