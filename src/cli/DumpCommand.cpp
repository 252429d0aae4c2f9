/*
 * Reads a port in a loop, converts each block to the chosen display form and writes it to standard
 * output. Run() settles the form, opens and purges the port, then alternates between reading what
 * is there and waiting for more. A stop signal, the deadline, the byte limit or a failed write
 * ends the loop. The output is then finished, and its error decides the exit code.
 */
#include "cli/DumpCommand.h"

#include "cli/CliContext.h"
#include "cli/CliOptions.h"
#include "cli/Deadline.h"
#include "cli/StopSignals.h"
#include "cli/TerminalMessages.h"
#include "cli/TerminalOutput.h"
#include "port/ComPort.h"
#include "receive/CommThread.h"
#include "receive/DisplayConvert.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <unistd.h>
#include <vector>

namespace ruvo {

DumpCommand::DumpCommand(CLI::App& parent)
    : CliCommand(parent, "dump",
                 "Show what a port receives in a display form of the receive pane") {
    AddPortArgument(Command(), m_port, "PORT", "The port to read");
    m_formOption = AddFormOption(Command(), m_form);
    Command().add_flag("--raw", m_raw, "Write the form's CP932 bytes as they are");
    AddSecondsOption(Command(), m_seconds, "End after this many seconds");
    Command()
        .add_option("--bytes", m_bytes, "End after this many bytes have arrived")
        ->check(CLI::Range(std::uint64_t{1}, UINT64_MAX).description(""))
        ->type_name("N");
    m_line.AddTo(Command());
}

int DumpCommand::Run(CliContext& context) {
    // The option's count decides, not m_form, whose initial 0 does not tell whether a form was
    // given.
    const WORD form = m_formOption->count() > 0 ? static_cast<WORD>(m_form) : context.DispMode();
    const WORD n = context.OpenPort(m_port, m_line);
    if (n == 0) {
        return CLI_EXIT_FAILED;
    }
    CComPort& port = GetComPort(n);
    // What waited from before the dump is not what arrives now.
    port.Purge();
    CliContext::SayStarted(n, "receiving");
    StopSignals& signals = context.Signals();
    const Deadline deadline(m_seconds);
    TerminalOutput out(STDOUT_FILENO,
                       m_raw ? TerminalOutput::Source::Bytes : TerminalOutput::Source::Cp932);
    std::vector<BYTE> buffer(COMM_RX_BUFFER_SIZE);
    // Without --bytes the limit is so large that it is never reached in practice.
    std::uint64_t left = m_bytes > 0 ? m_bytes : UINT64_MAX;
    std::string piece;
    while (left > 0 && !signals.Caught() && !deadline.Passed()) {
        std::size_t got = 0;
        // Never asks for more than is left: with --bytes 10 and a first read of 6, the next one
        // takes at most 4.
        port.ReadWaiting(buffer.data(), std::min<std::uint64_t>(buffer.size(), left), &got);
        if (got == 0) {
            // The wait also watches the signal descriptor, so an interrupt ends it at once; the
            // loop condition then finds out why it woke.
            port.WaitForData(deadline.LeftMs(), signals.Fd());
            continue;
        }
        piece.clear();
        ConvertBlock(form, buffer.data(), got, piece);
        if (!out.Write(piece)) {
            break;
        }
        left -= got;
    }
    out.Finish();
    // Checked after Finish(), so that an error met there counts too. EPIPE means the reader has
    // gone, as with "head", and is a normal end.
    if (out.Error() != 0 && out.Error() != EPIPE) {
        TerminalMessages::Say(std::string("standard output: ") + std::strerror(out.Error()));
        return CLI_EXIT_FAILED;
    }
    return CLI_EXIT_OK;
}

} // namespace ruvo
