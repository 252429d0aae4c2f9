/*
 * Prints the capture's text log in batches. Write() only gathers the chunker's text in m_pending;
 * Idle() and Close() let the chunker end what is due and then print it.
 */
#include "cli/LogPrinter.h"

namespace ruvo {

LogPrinter::LogPrinter(int fd, std::int64_t userGapNs)
    : m_chunker(userGapNs), m_output(fd, TerminalOutput::Source::Utf8) {}

LogChunker::Emit LogPrinter::Gather() {
    return [this](std::int64_t, std::string& text) {
        m_pending += text;
        return true;
    };
}

void LogPrinter::Print() {
    if (!m_pending.empty() && !m_output.Write(m_pending)) {
        m_error = m_output.Error();
    }
    // Cleared even after a failed write, so that unprintable text does not pile up in memory.
    m_pending.clear();
}

bool LogPrinter::Write(const CaptureRecord& record, CaptureFailure&) {
    return m_chunker.Write(record, Gather());
}

bool LogPrinter::Idle(std::int64_t nowNs, CaptureFailure&) {
    m_chunker.Idle(nowNs, Gather());
    Print();
    return true;
}

bool LogPrinter::Close(CaptureFailure&) {
    m_chunker.End(Gather());
    Print();
    m_output.Finish();
    return true;
}

} // namespace ruvo
