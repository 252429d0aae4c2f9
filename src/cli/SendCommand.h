#pragma once
// ruvo-cli send PORT [FILE|-]: the bytes of a file or of standard input to
// the port, as they come (standard input is sent while it is read). With
// --text the input is text in the locale's encoding, sent as CP932 as the
// send view sends what the operator typed; with --tokens the control-code
// tokens (<STX>, <ff>) are turned into their bytes as the send view does;
// with --line-delay each line (up to its line feed) waits that long after
// the one before has gone out. The command ends once everything has gone out
// on the line.

#include "base/IconvStream.h"
#include "cli/CliCommand.h"
#include "cli/LineOptions.h"

#include <memory>
#include <string>

namespace ruvo {

class SendCommand final : public CliCommand {
public:
    explicit SendCommand(CLI::App& parent);
    int Run(CliContext& context) override;

private:
    // The next piece of input to send: a whole line when lines count, else
    // all that was read; empty when nothing is ready.
    std::string NextPiece(std::string& carry, bool end) const;
    std::string Prepared(const std::string& piece, bool end);

    std::string m_port;
    std::string m_file = "-";
    bool m_tokens = false;
    bool m_text = false;
    int m_lineDelayMs = 0;
    LineOptions m_line;
    std::unique_ptr<IconvStream> m_toCp932;
};

} // namespace ruvo
