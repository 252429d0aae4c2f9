/*
 * Sends test frames at a set pace through a PortWriter that is given one frame at a time. The loop
 * in Run either hands over the frame that is due or sleeps until the writer reports, a stop signal
 * comes or the next frame falls due. Unless interrupted, it then waits for the line to take
 * everything before the summary is said.
 */
#include "cli/TestSendCommand.h"

#include "cli/CliContext.h"
#include "cli/CliOptions.h"
#include "cli/PortWriter.h"
#include "cli/StopSignals.h"
#include "cli/TerminalMessages.h"
#include "cli/WaitAny.h"
#include "commtest/CommTestFrame.h"
#include "port/ComPort.h"

#include <CLI/CLI.hpp>

#include <chrono>

namespace ruvo {

TestSendCommand::TestSendCommand(CLI::App& parent)
    : CliCommand(parent, "send", "Send numbered test frames") {
    AddPortArgument(Command(), m_port, "PORT", "The port to send the frames on");
    Command()
        .add_option("--count", m_count, "Frames to send; 0: until interrupted")
        ->capture_default_str()
        ->type_name("N");
    Command()
        .add_option("--size", m_size, "Data bytes of a frame")
        ->check(CLI::Range(COMMTEST_MIN_DATA_SIZE, COMMTEST_MAX_DATA_SIZE))
        ->capture_default_str()
        ->type_name("BYTES");
    Command()
        .add_option("--interval", m_interval, "Milliseconds from one frame to the next")
        ->check(CLI::Range(COMMTEST_MIN_INTERVAL, COMMTEST_MAX_INTERVAL))
        ->capture_default_str()
        ->type_name("MS");
    // Kept so that Run can tell whether --byte was given at all: m_byte is 0 by default and also
    // after --byte 0.
    m_byteOption =
        Command()
            .add_option("--byte", m_byte,
                        "The data byte of every frame, 0 to 255 or 0x00 to 0xff; default: "
                        "the digit of the frame's number")
            ->check(CLI::Range(0u, 255u))
            ->type_name("BYTE");
    m_line.AddTo(Command());
}

int TestSendCommand::Run(CliContext& context) {
    const WORD n = context.OpenPort(m_port, m_line);
    if (n == 0) {
        return CLI_EXIT_FAILED;
    }
    using Clock = std::chrono::steady_clock;
    StopSignals& signals = context.Signals();
    PortWriter writer(n);
    const auto interval = std::chrono::milliseconds(m_interval);
    Clock::time_point due = Clock::now();
    DWORD sent = 0;
    bool interrupted = false;
    // A busy writer keeps the loop going after the last frame was handed over, so that a failure
    // of that frame can still be reported below.
    while (m_count == 0 || sent < m_count || writer.Busy()) {
        const bool more = m_count == 0 || sent < m_count;
        if (!writer.Busy() && more && Clock::now() >= due) {
            // Counted before the frame is built, so the first one carries number 1.
            ++sent;
            writer.Send(m_byteOption->count() > 0
                            ? BuildCommTestFrameOf(static_cast<BYTE>(m_byte), m_size)
                            : BuildCommTestFrame(sent, m_size));
            // Ticks that fell due while a frame was going out count as one.
            due += interval;
            // With an interval of 500 ms, a frame due at 1000 but handed over at 2300 moves the
            // due time to 1500, which is then raised to 2300: one frame follows at once, and the
            // pace goes on from there.
            if (due < Clock::now()) {
                due = Clock::now();
            }
            continue;
        }
        const int waitMs =
            writer.Busy()
                ? -1
                : static_cast<int>(
                      std::chrono::ceil<std::chrono::milliseconds>(due - Clock::now()).count());
        const int ready = WaitAny({signals.Fd(), writer.Written()}, waitMs);
        if (ready == 0 && signals.Caught()) {
            interrupted = true;
            break;
        }
        // TakeResult tells how the write that just ended went; after a failed one no further frame
        // is tried.
        if (ready == 1 && !writer.TakeResult()) {
            TerminalMessages::Say("COM" + std::to_string(n) + ": " +
                                  GetComPort(n).LastError().message);
            return CLI_EXIT_FAILED;
        }
    }
    // An interrupt still leads to the summary and CLI_EXIT_OK, even before --count is reached.
    if (interrupted) {
        writer.Stop();
    } else if (!writer.WaitSent(signals)) {
        TerminalMessages::Say("COM" + std::to_string(n) + ": the line did not take every frame");
        return CLI_EXIT_FAILED;
    }
    TerminalMessages::Say("COM" + std::to_string(n) + ": " + std::to_string(sent) +
                          " test frames of " + std::to_string(m_size) + " bytes sent");
    return CLI_EXIT_OK;
}

} // namespace ruvo
