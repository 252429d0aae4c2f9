/*
 * Draws a running transfer as one line on standard error and sums it up at the end. Begin opens a
 * file, SetBytesDone brings the line up to date and Finish closes it. They share their fields
 * under m_mutex, as the transfer thread reports while the command's thread asks; the functions
 * ending in Locked expect the caller to hold it.
 */
#include "cli/TransferProgress.h"

#include "cli/TerminalMessages.h"
#include "cli/TerminalOutput.h"

#include <cstdio>
#include <unistd.h>

namespace ruvo {

namespace {

constexpr auto kDrawInterval = std::chrono::milliseconds(200);

std::string Rate(double bytesPerSecond) {
    char text[32];
    if (bytesPerSecond >= 1e6) {
        std::snprintf(text, sizeof text, "%.2f MB/s", bytesPerSecond / 1e6);
    } else {
        std::snprintf(text, sizeof text, "%.1f KB/s", bytesPerSecond / 1e3);
    }
    return text;
}

// Rounds to the nearest second, so 89.6 gives 1:30. Minutes are not folded into hours: 3700 gives
// 61:40.
std::string TimeText(double seconds) {
    const long whole = static_cast<long>(seconds + 0.5);
    char text[32];
    std::snprintf(text, sizeof text, "%ld:%02ld", whole / 60, whole % 60);
    return text;
}

} // namespace

TransferProgress::TransferProgress(bool onTerminal) : m_onTerminal(onTerminal) {}

void TransferProgress::Begin(const std::string& nameUtf8, DWORD length) {
    std::lock_guard lock(m_mutex);
    m_begun = true;
    m_name = nameUtf8;
    m_length = length;
    m_done = 0;
    m_start = Clock::now();
    // Back to the clock's epoch, so that the last drawing looks long past and the new file's line
    // appears without waiting for kDrawInterval.
    m_drawn = Clock::time_point();
    DrawLocked(false);
}

void TransferProgress::ShowFileInfo(const std::string& nameUtf8, DWORD length) {
    Begin(nameUtf8, length);
}

void TransferProgress::SetBytesDone(DWORD bytes) {
    std::lock_guard lock(m_mutex);
    m_done = bytes;
    DrawLocked(false);
}

void TransferProgress::PostStop() {
    m_ended.Signal();
}

std::string TransferProgress::Underway() const {
    std::lock_guard lock(m_mutex);
    return m_begun ? m_name : std::string();
}

std::string TransferProgress::LineLocked() const {
    const double seconds = std::chrono::duration<double>(Clock::now() - m_start).count();
    const double rate = seconds > 0 ? m_done / seconds : 0;
    std::string line = m_name + "  " + std::to_string(m_done) + "/" + std::to_string(m_length) +
                       " bytes  " + Rate(rate);
    // A rate of zero cannot be divided by, and with m_done beyond m_length the unsigned difference
    // would wrap to a huge time.
    if (rate > 0 && m_done < m_length) {
        line += "  " + TimeText((m_length - m_done) / rate) + " left";
    }
    return line;
}

void TransferProgress::DrawLocked(bool last) {
    const auto now = Clock::now();
    if (!m_onTerminal || (!last && now - m_drawn < kDrawInterval)) {
        return;
    }
    m_drawn = now;
    std::string line = LineLocked();
    const std::size_t width = line.size();
    // Blanks cover what a longer line left behind: after one of 60, a line of 52 gets 8. The width
    // kept is the one without the blanks.
    if (width < m_drawnWidth) {
        line.append(m_drawnWidth - width, ' ');
    }
    m_drawnWidth = width;
    TerminalOutput::WriteAll(STDERR_FILENO, "\r" + line + (last ? "\n" : ""));
}

void TransferProgress::Finish(bool whole) {
    std::lock_guard lock(m_mutex);
    if (!m_begun) {
        return;
    }
    // The width is above zero only if a line was really drawn, so nothing is erased when standard
    // error is not a terminal.
    if (m_drawnWidth > 0 && whole) {
        // The summary takes the progress line's place.
        TerminalOutput::WriteAll(STDERR_FILENO, "\r" + std::string(m_drawnWidth, ' ') + "\r");
    } else if (m_drawnWidth > 0) {
        DrawLocked(true); // as far as it got
    }
    if (whole) {
        const double seconds = std::chrono::duration<double>(Clock::now() - m_start).count();
        char time[32];
        std::snprintf(time, sizeof time, seconds < 10 ? "%.2f s" : "%.1f s", seconds);
        TerminalMessages::Say(m_name + ": " + std::to_string(m_length) + " bytes in " + time +
                              ", " + Rate(seconds > 0 ? m_length / seconds : 0));
    }
    // From here a second Finish does nothing and Underway gives an empty name, until the next
    // Begin.
    m_begun = false;
    m_drawnWidth = 0;
}

} // namespace ruvo
