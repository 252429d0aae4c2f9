#pragma once
// Text for the user: written to standard output or standard error in the
// encoding of the user's locale (nl_langinfo(CODESET): UTF-8 under a UTF-8
// locale), converted from the CP932 of the core or the UTF-8 of the capture
// log; or bytes passed as they are. A character that two writes split is
// written whole with the second.
//
// Writes go straight to the descriptor, all of each text (a descriptor in
// non-blocking mode is waited on). The first write the descriptor refuses (a
// reader that went away: EPIPE; a full disk) ends the output: its errno is
// kept and nothing more is written.
//
// Not thread safe: one writer per output.

#include "base/IconvStream.h"

#include <memory>
#include <string>
#include <string_view>

namespace ruvo {

class TerminalOutput {
public:
    enum class Source { Cp932, Utf8, Bytes };

    TerminalOutput(int fd, Source source);

    // Converts and writes; false once the output has failed.
    bool Write(std::string_view text);
    // Writes what a cut character left held.
    bool Finish();
    int Error() const { return m_error; }

    // The locale's codeset, as iconv names it ("UTF-8", "ANSI_X3.4-1968", ...).
    static const char* Codeset();
    // A whole CP932 text in the locale's encoding.
    static std::string FromCp932(std::string_view cp932);
    // A whole text in the locale's encoding, as CP932 ('?' for what has none).
    static std::string ToCp932(std::string_view text);
    // Writes all of bytes to fd; false (errno set) when the descriptor refuses.
    static bool WriteAll(int fd, std::string_view bytes);

private:
    bool Out(std::string_view bytes);

    const int m_fd;
    std::unique_ptr<IconvStream> m_converter; // none: bytes as they are
    std::string m_converted;
    int m_error = 0;
};

} // namespace ruvo
