/*
 * Forwards data between two ports and, unless no output is wanted, captures it on the way. Run()
 * opens both ports, collects the outputs (standard output, pcap file, text log) and starts the
 * capture before the two forwarding channels, so that it is running when traffic begins. It then
 * waits for a stop signal or a capture failure; a failure ends the capture but not the forwarding,
 * and is remembered for the exit code. At the end the threads are waited for before the capture is
 * stopped.
 */
#include "cli/MonitorCommand.h"

#include "capture/CaptureLog.h"
#include "capture/PcapFile.h"
#include "cli/CaptureRun.h"
#include "cli/CliContext.h"
#include "cli/CliOptions.h"
#include "cli/LogPrinter.h"
#include "cli/PortArgument.h"
#include "cli/StopSignals.h"
#include "cli/TerminalMessages.h"
#include "cli/WaitAny.h"
#include "port/ComPort.h"
#include "port/PortMap.h"
#include "receive/CommChannel.h"

#include <CLI/CLI.hpp>

#include <unistd.h>

namespace ruvo {

MonitorCommand::MonitorCommand(CLI::App& parent)
    : CliCommand(parent, "monitor",
                 "Pass everything between two ports on, showing and capturing it") {
    AddPortArgument(Command(), m_portA, "PORT_A", "The port of one device (its data is RX)");
    AddPortArgument(Command(), m_portB, "PORT_B", "The port of the other device (TX)");
    Command()
        .add_option("--pcap", m_pcap, "Capture into this pcap file (tshark, Wireshark)")
        ->type_name("FILE");
    Command().add_option("--log", m_log, "Capture into this text log")->type_name("FILE");
    Command().add_flag("--quiet", m_quiet, "Show nothing on standard output");
    AddCaptureOptions(Command(), m_rotate, m_gapMs);
    m_line.AddTo(Command());
}

int MonitorCommand::Run(CliContext& context) {
    // Compares the resolved numbers, not the texts, so "3" and "COM3" count as the same port. A
    // result of 0 is passed over here because OpenPort() reports it.
    if (const WORD same = PortArgument::Resolve(m_portA, GetPortMap());
        same != 0 && same == PortArgument::Resolve(m_portB, GetPortMap())) {
        TerminalMessages::Say("PORT_A and PORT_B are both COM" + std::to_string(same));
        return CLI_EXIT_USAGE;
    }
    const WORD a = context.OpenPort(m_portA, m_line);
    if (a == 0) {
        return CLI_EXIT_FAILED;
    }
    const WORD b = context.OpenPort(m_portB, m_line);
    if (b == 0) {
        // The first port is open by now; the context closes it.
        return CLI_EXIT_FAILED;
    }
    SetMainComNo(a);
    SetSubComNo(b);
    CaptureSettings settings;
    if (m_rotate > 0) {
        settings.rotateBytes = m_rotate;
    }
    // 0 without --gap, which selects the default gap; --gap 20 gives 20000000.
    settings.gapNs = m_gapMs * 1000000;
    std::vector<std::unique_ptr<CaptureOutput>> outputs;
    if (!m_quiet) {
        // First in the list and without a file, so --quiet alone leaves the list empty and nothing
        // is captured.
        outputs.push_back(std::make_unique<LogPrinter>(STDOUT_FILENO, settings.gapNs));
    }
    if (!m_pcap.empty()) {
        outputs.push_back(
            std::make_unique<PcapFile>(CaptureFileNames::Given(m_pcap), settings.rotateBytes));
    }
    if (!m_log.empty()) {
        outputs.push_back(std::make_unique<CaptureLog>(CaptureFileNames::Given(m_log),
                                                       settings.rotateBytes, settings.gapNs));
    }
    CaptureRun capture;
    // Taken before the list is moved into Start(), after which its contents can no longer be
    // relied on.
    const bool capturing = !outputs.empty();
    if (capturing && !capture.Start(std::move(outputs), settings, true)) {
        return CLI_EXIT_FAILED;
    }
    CCommChannel& main = GetMainChannel();
    CCommChannel& sub = GetSubChannel();
    main.StartLineMonitorMain();
    sub.StartLineMonitorSub();
    // The terminal shows the capture's records, not the panes' forms.
    main.SetDispStop(1);
    sub.SetDispStop(1);
    // The modem status thread is started only for the capture; forwarding runs without it.
    if (capturing) {
        main.StartModemStatusThread();
    }
    TerminalMessages::Say("monitoring " + CliContext::Describe(a) + " <-> " +
                          CliContext::Describe(b));
    for (const std::string& file : capture.Files()) {
        TerminalMessages::Say("capturing into " + file);
    }
    StopSignals& signals = context.Signals();
    bool failed = false;
    for (;;) {
        // Without a capture the second entry is -1, no descriptor, which leaves the stop signal as
        // the only thing to wait for.
        const int ready = WaitAny({signals.Fd(), capturing ? capture.Failed() : -1}, -1);
        if (ready == 0 && signals.Caught()) {
            break;
        }
        if (ready == 1 && !failed) {
            // The forwarding goes on without the capture.
            failed = true;
            capture.Stop();
        }
    }
    // Each thread is told to stop and then waited for, so none of them is still running when the
    // capture is stopped.
    main.SetRun(0);
    main.WaitCommThread();
    sub.SetRun(0);
    sub.WaitCommThread();
    main.SetModemRun(0);
    main.WaitModemThread();
    // Does nothing when the capture never started or was already stopped after a failure.
    capture.Stop();
    return failed ? CLI_EXIT_FAILED : CLI_EXIT_OK;
}

} // namespace ruvo
