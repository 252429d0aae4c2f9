/*
 * Prints the first line of each pane text and copies the channel's tallies beside it, under a
 * mutex that lets another thread read them.
 */
#include "cli/VerdictSink.h"

#include "receive/CommChannel.h"

#include <unistd.h>

namespace ruvo {

VerdictSink::VerdictSink(const CCommChannel& channel, long wanted)
    : m_channel(channel), m_wanted(wanted), m_output(STDOUT_FILENO, TerminalOutput::Source::Cp932) {
}

void VerdictSink::ReplaceText(std::string_view text) {
    std::lock_guard lock(m_mutex);
    // Later frames leave the tallies alone, so the result rests on the wanted ones.
    if (m_wanted > 0 && m_judged.total >= m_wanted) {
        return;
    }
    std::string line(text.substr(0, text.find("\r\n")));
    line += '\n';
    m_output.Write(line);
    m_judged = {m_channel.GetTestTotal(), m_channel.GetTestNG()};
    if (m_judged.total == m_wanted) {
        m_done.Signal();
    }
}

VerdictSink::Judged VerdictSink::Verdicts() const {
    std::lock_guard lock(m_mutex);
    return m_judged;
}

} // namespace ruvo
