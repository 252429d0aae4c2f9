/*
 * Writes text to a descriptor in the locale's encoding. Write converts where the source differs
 * and hands the result to Out, which remembers the first failure and refuses everything after it.
 * Finish belongs after the last Write, to bring out what the converter still holds. FromCp932 and
 * ToCp932 convert a complete text in one call and keep no state.
 */
#include "cli/TerminalOutput.h"

#include "base/Cp932.h"

#include <cerrno>
#include <cstring>
#include <langinfo.h>
#include <poll.h>
#include <unistd.h>

namespace ruvo {

namespace {

bool IsUtf8(const char* codeset) {
    return std::strcmp(codeset, "UTF-8") == 0;
}

// What a character the locale's encoding cannot hold becomes.
std::string_view ReplacementFor(const char* codeset) {
    return IsUtf8(codeset) ? std::string_view("\xEF\xBF\xBD") : std::string_view("?");
}

} // namespace

const char* TerminalOutput::Codeset() {
    const char* codeset = ::nl_langinfo(CODESET);
    // The fallback is the name glibc gives plain ASCII, the encoding of the C locale.
    return codeset != nullptr && *codeset != '\0' ? codeset : "ANSI_X3.4-1968";
}

TerminalOutput::TerminalOutput(int fd, Source source) : m_fd(fd) {
    const char* codeset = Codeset();
    const char* from = source == Source::Cp932 ? "CP932" : "UTF-8";
    // When no conversion is needed m_converter stays null, which Write and Finish take as the sign
    // to pass bytes through.
    const bool same = source == Source::Bytes || std::strcmp(codeset, from) == 0;
    if (!same) {
        m_converter = std::make_unique<IconvStream>(codeset, from, ReplacementFor(codeset));
    }
}

std::string TerminalOutput::FromCp932(std::string_view cp932) {
    const char* codeset = Codeset();
    if (IsUtf8(codeset)) {
        return Cp932ToUtf8(cp932);
    }
    IconvStream stream(codeset, "CP932", ReplacementFor(codeset));
    std::string out;
    stream.Append(cp932, out);
    stream.Finish(out);
    return out;
}

std::string TerminalOutput::ToCp932(std::string_view text) {
    const char* codeset = Codeset();
    if (IsUtf8(codeset)) {
        return Utf8ToCp932(text);
    }
    IconvStream stream("CP932", codeset, "?");
    std::string out;
    stream.Append(text, out);
    stream.Finish(out);
    return out;
}

bool TerminalOutput::WriteAll(int fd, std::string_view bytes) {
    // A write may take only part: of 10 bytes with 4 taken, the next round offers the remaining 6.
    // An interrupted write is simply repeated.
    while (!bytes.empty()) {
        const ssize_t w = ::write(fd, bytes.data(), bytes.size());
        if (w > 0) {
            bytes.remove_prefix(static_cast<std::size_t>(w));
        } else if (w < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            // A non-blocking descriptor that is full is waited for here, instead of spinning on
            // write.
            pollfd p{fd, POLLOUT, 0};
            ::poll(&p, 1, -1);
        } else if (w < 0 && errno != EINTR) {
            return false;
        }
    }
    return true;
}

bool TerminalOutput::Out(std::string_view bytes) {
    if (m_error != 0) {
        return false;
    }
    if (!WriteAll(m_fd, bytes)) {
        // Zero means no error, so a failure that left errno at 0 is stored as EIO.
        m_error = errno != 0 ? errno : EIO;
        return false;
    }
    return true;
}

bool TerminalOutput::Write(std::string_view text) {
    if (!m_converter) {
        return Out(text);
    }
    m_converted.clear();
    m_converter->Append(text, m_converted);
    return Out(m_converted);
}

bool TerminalOutput::Finish() {
    if (!m_converter) {
        return m_error == 0;
    }
    m_converted.clear();
    m_converter->Finish(m_converted);
    // Even with nothing left to write, a failure of an earlier Write is still reported.
    return m_converted.empty() ? m_error == 0 : Out(m_converted);
}

} // namespace ruvo
