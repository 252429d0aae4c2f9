#include "base/IconvStream.h"

#include <cerrno>
#include <cstring>

namespace ruvo {

IconvStream::IconvStream(const char* to, const char* from, std::string_view replacement)
    : m_cd(::iconv_open(to, from)), m_fromUtf8(std::strcmp(from, "UTF-8") == 0),
      m_replacement(replacement) {}

IconvStream::~IconvStream() {
    if (Ok()) {
        ::iconv_close(m_cd);
    }
}

// The bytes of the unit at p that iconv refused. From UTF-8: its lead byte and
// the continuation bytes that follow it, at most as many as the lead byte
// announces; a sequence cut short ends at the first byte that is no
// continuation, so the text after a stray lead byte is kept. Otherwise one byte.
std::size_t IconvStream::UnitLength(const char* p, std::size_t left) const {
    if (!m_fromUtf8) {
        return 1;
    }
    const auto lead = static_cast<unsigned char>(p[0]);
    const std::size_t announced = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    std::size_t n = 1;
    while (n < announced && n < left && (static_cast<unsigned char>(p[n]) & 0xC0) == 0x80) {
        ++n;
    }
    return n;
}

void IconvStream::Convert(std::string_view in, bool final, std::string& out, std::string* rest) {
    if (!Ok()) {
        out.append(in);
        return;
    }
    out.reserve(out.size() + in.size() * 2);
    char* src = const_cast<char*>(in.data());
    std::size_t srcLeft = in.size();
    char buffer[1024];
    while (srcLeft > 0) {
        char* dst = buffer;
        std::size_t dstLeft = sizeof buffer;
        const std::size_t rc = ::iconv(m_cd, &src, &srcLeft, &dst, &dstLeft);
        out.append(buffer, static_cast<std::size_t>(dst - buffer));
        if (rc != static_cast<std::size_t>(-1) || errno == E2BIG) {
            continue;
        }
        if (errno == EINVAL && !final) {
            // A character the piece cuts: the next piece brings the rest.
            rest->assign(src, srcLeft);
            return;
        }
        // EILSEQ, or EINVAL at the very end: one unit that does not convert.
        out.append(m_replacement);
        const std::size_t skip = UnitLength(src, srcLeft);
        src += skip;
        srcLeft -= skip;
    }
}

void IconvStream::Append(std::string_view piece, std::string& out) {
    std::string held;
    held.swap(m_held);
    if (held.empty()) {
        Convert(piece, false, out, &m_held);
        return;
    }
    held.append(piece);
    Convert(held, false, out, &m_held);
}

void IconvStream::Finish(std::string& out) {
    std::string held;
    held.swap(m_held);
    Convert(held, true, out, nullptr);
    if (Ok()) {
        ::iconv(m_cd, nullptr, nullptr, nullptr, nullptr);
    }
}

} // namespace ruvo
