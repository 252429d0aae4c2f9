/*
 * Captures one port until a stop signal or a failed capture file ends it. Run() opens the port,
 * makes it the main channel's port and starts the capture before the receive and modem status
 * threads, so that a capture is already running when they begin to read. The ending goes the other
 * way: both threads are told to stop and waited for before the capture is stopped and its files
 * completed.
 */
#include "cli/CaptureCommand.h"

#include "cli/CaptureRun.h"
#include "cli/CliContext.h"
#include "cli/CliOptions.h"
#include "cli/StopSignals.h"
#include "cli/TerminalMessages.h"
#include "cli/WaitAny.h"
#include "port/ComPort.h"
#include "receive/CommChannel.h"

#include <CLI/CLI.hpp>

namespace ruvo {

CaptureCommand::CaptureCommand(CLI::App& parent)
    : CliCommand(parent, "capture", "Capture what a port receives into files") {
    AddPortArgument(Command(), m_port, "PORT", "The port to capture");
    Command()
        .add_option("--folder", m_folder, "The folder the files go into")
        ->required()
        ->type_name("DIR");
    AddCaptureOptions(Command(), m_rotate, m_gapMs);
    m_line.AddTo(Command());
}

int CaptureCommand::Run(CliContext& context) {
    const WORD n = context.OpenPort(m_port, m_line);
    if (n == 0) {
        return CLI_EXIT_FAILED;
    }
    SetMainComNo(n);
    CaptureSettings settings;
    settings.folder = m_folder;
    if (m_rotate > 0) {
        settings.rotateBytes = m_rotate;
    }
    // Milliseconds to nanoseconds: --gap 5 gives 5000000. Without --gap it stays 0, which stands
    // for the default gap.
    settings.gapNs = m_gapMs * 1000000;
    CaptureRun capture;
    if (!capture.Start(settings)) {
        return CLI_EXIT_FAILED;
    }
    CCommChannel& channel = GetMainChannel();
    channel.StartCommThread();
    // The thread reads for the capture; no pane shows its forms.
    channel.SetDispStop(1);
    channel.StartModemStatusThread();
    CliContext::SayStarted(n, "capturing into " + m_folder);
    StopSignals& signals = context.Signals();
    bool failed = false;
    for (;;) {
        const int ready = WaitAny({signals.Fd(), capture.Failed()}, -1);
        if (ready == 1) {
            failed = true;
            break;
        }
        // A wake-up on the signal descriptor without a caught signal goes back to waiting.
        if (ready == 0 && signals.Caught()) {
            break;
        }
    }
    channel.SetRun(0);
    channel.WaitCommThread();
    channel.SetModemRun(0);
    channel.WaitModemThread();
    capture.Stop();
    return failed ? CLI_EXIT_FAILED : CLI_EXIT_OK;
}

} // namespace ruvo
