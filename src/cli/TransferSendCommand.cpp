/*
 * Sends the named files in order over one port with a single TransferRun. A first pass prepares
 * each file just to find one that cannot be sent; a second prepares it again and sends it, and the
 * first file that is not done ends the command.
 */
#include "cli/TransferSendCommand.h"

#include "cli/CliContext.h"
#include "cli/CliOptions.h"
#include "cli/TerminalMessages.h"
#include "cli/TransferRun.h"

#include <CLI/CLI.hpp>

namespace ruvo {

TransferSendCommand::TransferSendCommand(CLI::App& parent)
    : CliCommand(parent, "send", "Send files with the file transfer protocol") {
    AddPortArgument(Command(), m_port, "PORT", "The port to send on");
    Command().add_option("FILE", m_files, "The files to send, in this order")->required();
    m_line.AddTo(Command());
}

int TransferSendCommand::Run(CliContext& context) {
    const WORD n = context.OpenPort(m_port, m_line);
    if (n == 0) {
        return CLI_EXIT_FAILED;
    }
    TransferRun run(context, n);
    for (const std::string& file : m_files) {
        if (!run.PrepareSend(file)) {
            return CLI_EXIT_FAILED;
        }
    }
    for (const std::string& file : m_files) {
        // Needed again, as the run holds one file and the first pass left it at the last.
        run.PrepareSend(file);
        const TransferRun::End end = run.Send();
        run.Progress().Finish(end == TransferRun::End::Done);
        if (end == TransferRun::End::Interrupted) {
            TerminalMessages::Say("interrupted: " + file + " was not sent whole");
        }
        if (end != TransferRun::End::Done) {
            return CLI_EXIT_FAILED;
        }
    }
    return CLI_EXIT_OK;
}

} // namespace ruvo
