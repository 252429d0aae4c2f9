#include "base/Cp932.h"

#include <cerrno>
#include <iconv.h>

namespace ruvo {

namespace {

// The bytes of the UTF-8 sequence at p that iconv refused: its lead byte and
// the continuation bytes that follow it, at most as many as the lead byte
// announces. A sequence cut short ends at the first byte that is no
// continuation, so the text after a stray lead byte is kept.
size_t Utf8UnitLength(const char* p, size_t left) {
    const auto lead = static_cast<unsigned char>(p[0]);
    const size_t announced = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    size_t n = 1;
    while (n < announced && n < left && (static_cast<unsigned char>(p[n]) & 0xC0) == 0x80) {
        ++n;
    }
    return n;
}

// Runs one iconv conversion over the whole input; on an input sequence that
// cannot be converted, appends `replacement` and skips that unit.
std::string Convert(const char* to, const char* from, std::string_view in,
                    std::string_view replacement) {
    std::string out;
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1)) {
        return std::string(in);
    }
    out.reserve(in.size() * 2);
    char* src = const_cast<char*>(in.data());
    size_t srcLeft = in.size();
    char buffer[1024];
    while (srcLeft > 0) {
        char* dst = buffer;
        size_t dstLeft = sizeof buffer;
        size_t rc = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
        out.append(buffer, static_cast<size_t>(dst - buffer));
        if (rc == static_cast<size_t>(-1) && errno != E2BIG) {
            // EILSEQ or EINVAL: one undecodable or unrepresentable unit.
            out.append(replacement);
            size_t skip = 1;
            if (std::string_view(from) == "UTF-8") {
                skip = Utf8UnitLength(src, srcLeft);
            }
            src += skip;
            srcLeft -= skip;
        }
    }
    iconv_close(cd);
    return out;
}

} // namespace

std::string Utf8ToCp932(std::string_view utf8) {
    return Convert("CP932", "UTF-8", utf8, "?");
}

std::string Cp932ToUtf8(std::string_view cp932) {
    return Convert("UTF-8", "CP932", cp932, "\xEF\xBF\xBD");
}

} // namespace ruvo
