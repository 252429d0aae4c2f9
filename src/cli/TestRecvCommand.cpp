/*
 * Runs the port's communication thread in test reception and turns the tallies collected by a
 * VerdictSink into an exit code. Run opens the port, hooks the sink to the receive pane, starts
 * the thread and sleeps until the wanted count, the deadline or a stop signal.
 */
#include "cli/TestRecvCommand.h"

#include "cli/CliContext.h"
#include "cli/CliOptions.h"
#include "cli/Deadline.h"
#include "cli/StopSignals.h"
#include "cli/TerminalMessages.h"
#include "cli/VerdictSink.h"
#include "cli/WaitAny.h"
#include "port/ComPort.h"
#include "receive/CommChannel.h"
#include "receive/DispMode.h"

#include <CLI/CLI.hpp>

namespace ruvo {

TestRecvCommand::TestRecvCommand(CLI::App& parent)
    : CliCommand(parent, "recv", "Judge the test frames that arrive") {
    AddPortArgument(Command(), m_port, "PORT", "The port the frames arrive at");
    Command()
        .add_option("--count", m_count, "End after this many frames; 0: no end")
        ->check(CLI::NonNegativeNumber.description(""))
        ->type_name("N");
    AddSecondsOption(Command(), m_seconds, "End after this many seconds");
    m_line.AddTo(Command());
}

int TestRecvCommand::Run(CliContext& context) {
    const WORD n = context.OpenPort(m_port, m_line);
    if (n == 0) {
        return CLI_EXIT_FAILED;
    }
    SetMainComNo(n);
    CCommChannel& channel = GetMainChannel();
    VerdictSink verdicts(channel, m_count);
    // The sink is hooked and the counters are reset before the thread starts, so the first verdict
    // is neither lost nor added to an old total.
    SetDisplaySink(DisplayPane::Receive, &verdicts);
    channel.ClearRxText();
    channel.ResetTestCount();
    channel.SetRxMode(RX_TEST);
    channel.StartCommThread();
    CliContext::SayStarted(n, "waiting for test frames");
    StopSignals& signals = context.Signals();
    const Deadline deadline(m_seconds);
    while (!deadline.Passed()) {
        const int ready = WaitAny({signals.Fd(), verdicts.Done()}, deadline.LeftMs());
        // Any other wake-up goes round again and looks at the deadline anew.
        if (ready == 1 || (ready == 0 && signals.Caught())) {
            break;
        }
    }
    // The sink is a local of this method, so the thread has to be over before the sink is unhooked
    // and destroyed.
    channel.SetRun(0);
    channel.WaitCommThread();
    SetDisplaySink(DisplayPane::Receive, nullptr);
    const auto [total, bad] = verdicts.Verdicts();
    if (total == 0) {
        TerminalMessages::Say("no test frame came");
        return CLI_EXIT_FAILED;
    }
    if (bad > 0) {
        TerminalMessages::Say(std::to_string(bad) + " of " + std::to_string(total) +
                              " test frames were bad");
        return CLI_EXIT_FAILED;
    }
    // With --count 10, a deadline after 7 good frames ends here.
    if (m_count > 0 && total < m_count) {
        TerminalMessages::Say("only " + std::to_string(total) + " of " + std::to_string(m_count) +
                              " test frames came");
        return CLI_EXIT_FAILED;
    }
    return CLI_EXIT_OK;
}

} // namespace ruvo
