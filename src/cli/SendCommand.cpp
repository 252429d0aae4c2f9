/*
 * Sends a file or standard input to a port, one piece at a time. A single loop waits on three
 * descriptors: the stop signals, the end of the write under way, and the input. What is read
 * collects in carry; NextPiece cuts a piece from it, Prepared converts that, and PortWriter writes
 * it while the loop goes on reading. Once the input has ended and carry is empty, the command
 * waits for the device's own queue to run out.
 */
#include "cli/SendCommand.h"

#include "cli/CliContext.h"
#include "cli/CliOptions.h"
#include "cli/PortWriter.h"
#include "cli/StopSignals.h"
#include "cli/TerminalMessages.h"
#include "cli/TerminalOutput.h"
#include "cli/WaitAny.h"
#include "port/ComPort.h"
#include "send/CtrlCode.h"

#include <CLI/CLI.hpp>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace ruvo {

namespace {

constexpr std::size_t kReadSize = 65536;
// Input is read ahead of the line no further than this.
constexpr std::size_t kCarryLimit = 1u << 20;

// Closes a file the command opened (not standard input).
struct Input {
    int fd = STDIN_FILENO;
    ~Input() {
        if (fd != STDIN_FILENO && fd >= 0) {
            ::close(fd);
        }
    }
};

} // namespace

SendCommand::SendCommand(CLI::App& parent)
    : CliCommand(parent, "send", "Send the bytes of a file or of standard input to a port") {
    AddPortArgument(Command(), m_port, "PORT", "The port to write");
    Command().add_option("FILE", m_file, "The file to send; - or none: standard input");
    Command().add_flag("--text", m_text,
                       "The input is text in the terminal's encoding: send it as CP932");
    Command().add_flag("--tokens", m_tokens,
                       "Turn control-code tokens (<STX>, <CR>, <ff>) into their bytes");
    // The range starts at 1 because 0, the default, stands for no delay; the upper end is one
    // hour.
    Command()
        .add_option("--line-delay", m_lineDelayMs,
                    "Wait this long after each line (up to a line feed) has gone out")
        ->check(CLI::Range(1, 3600000).description(""))
        ->type_name("MS");
    m_line.AddTo(Command());
}

std::string SendCommand::NextPiece(std::string& carry, bool end) const {
    std::size_t length = carry.size();
    // Lines are kept whole so that a read ending inside a token does not split it. With
    // "A<CR>\nB<S" in carry the first call gives "A<CR>\n", and the next gives nothing until a
    // line feed or the end comes.
    if (m_tokens || m_lineDelayMs > 0) {
        const std::size_t lineEnd = carry.find('\n');
        if (lineEnd != std::string::npos) {
            length = lineEnd + 1;
        } else if (!end) {
            return {};
        }
    }
    std::string piece = carry.substr(0, length);
    carry.erase(0, length);
    return piece;
}

std::string SendCommand::Prepared(const std::string& piece, bool end) {
    std::string text = piece;
    // Conversion comes before the tokens, so the raw bytes a token stands for never pass through
    // the character converter. One converter serves all pieces, hence Finish only for a piece
    // known to be the last.
    if (m_toCp932) {
        text.clear();
        m_toCp932->Append(piece, text);
        if (end) {
            m_toCp932->Finish(text);
        }
    }
    if (!m_tokens) {
        return text;
    }
    std::string bytes;
    ConvertCtrlCode(text, bytes, static_cast<int>(text.size()));
    return bytes;
}

int SendCommand::Run(CliContext& context) {
    Input input;
    // Opened before the port, so a wrong file name fails without touching the line.
    if (m_file != "-") {
        input.fd = ::open(m_file.c_str(), O_RDONLY | O_CLOEXEC);
        if (input.fd < 0) {
            TerminalMessages::Say(m_file + ": " + std::strerror(errno));
            return CLI_EXIT_FAILED;
        }
    }
    const WORD n = context.OpenPort(m_port, m_line);
    if (n == 0) {
        return CLI_EXIT_FAILED;
    }
    if (m_tokens) {
        InitCtrlCodeTable();
    }
    // Input already in CP932 needs no converter, and Prepared passes it on unchanged.
    if (m_text && std::strcmp(TerminalOutput::Codeset(), "CP932") != 0) {
        m_toCp932 = std::make_unique<IconvStream>("CP932", TerminalOutput::Codeset(), "?");
    }
    StopSignals& signals = context.Signals();
    PortWriter writer(n);
    using Clock = std::chrono::steady_clock;
    Clock::time_point resume = Clock::now();
    std::string carry;
    bool end = false;
    bool lineEnded = false;
    for (;;) {
        // Rounded up: with 0.4 ms left, cutting down to 0 would end the pause early.
        const int pauseMs = static_cast<int>(
            std::chrono::ceil<std::chrono::milliseconds>(resume - Clock::now()).count());
        if (!writer.Busy() && pauseMs <= 0) {
            // A line longer than the read-ahead goes out in pieces.
            const std::string piece = NextPiece(carry, end || carry.size() >= kCarryLimit);
            if (!piece.empty()) {
                lineEnded = piece.back() == '\n';
                writer.Send(Prepared(piece, end && carry.empty()));
                continue;
            }
            // No write is under way here, and with end set NextPiece returns nothing only when
            // carry is empty, so every byte has been handed over.
            if (end) {
                break;
            }
        }
        // Stops reading while a slow line leaves 1 MiB waiting; carry can pass the limit by less
        // than one read. After the end the input must leave the wait, since a descriptor at its
        // end stays readable and the loop would spin.
        const bool readMore = !end && carry.size() < kCarryLimit;
        const int waitMs = !writer.Busy() && pauseMs > 0 ? pauseMs : -1;
        const int ready =
            WaitAny({signals.Fd(), writer.Written(), readMore ? input.fd : -1}, waitMs);
        // The descriptor also wakes for port changes; Caught takes those, answers false, and the
        // loop goes on.
        if (ready == 0 && signals.Caught()) {
            writer.Stop();
            // Busy stays true until TakeResult, even after Stop, so a write cut short counts as
            // unsent. An interrupt while idle with nothing left is a normal end.
            const bool pending = writer.Busy() || !carry.empty();
            if (pending) {
                TerminalMessages::Say("interrupted before everything was sent");
            }
            return pending ? CLI_EXIT_FAILED : CLI_EXIT_OK;
        }
        if (ready == 1) {
            if (!writer.TakeResult()) {
                TerminalMessages::Say("COM" + std::to_string(n) + ": " +
                                      GetComPort(n).LastError().message);
                return CLI_EXIT_FAILED;
            }
            // The delay runs from the end of the write, not its start. Pieces of an overlong line
            // that do not end in a line feed follow each other without it.
            if (lineEnded && m_lineDelayMs > 0) {
                resume = Clock::now() + std::chrono::milliseconds(m_lineDelayMs);
            }
        } else if (ready == 2) {
            char buffer[kReadSize];
            const ssize_t r = ::read(input.fd, buffer, sizeof buffer);
            if (r > 0) {
                carry.append(buffer, static_cast<std::size_t>(r));
            } else if (r == 0 || errno != EINTR) {
                if (r < 0) {
                    TerminalMessages::Say((m_file == "-" ? "standard input" : m_file) + ": " +
                                          std::strerror(errno));
                    return CLI_EXIT_FAILED;
                }
                end = true;
            }
        }
    }
    // A stop signal during this wait fails the command too, as bytes may still be in the device's
    // queue.
    if (!writer.WaitSent(signals)) {
        TerminalMessages::Say("COM" + std::to_string(n) + ": the line did not take every byte");
        return CLI_EXIT_FAILED;
    }
    return CLI_EXIT_OK;
}

} // namespace ruvo
