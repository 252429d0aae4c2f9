/*
 * Converts file names between UTF-8 and CP932 through iconv and judges whether a decoded name can
 * stand as a single directory entry. Both directions go through one helper that opens and closes
 * its own converter, so no state passes between calls. The name check expects UTF-8: a CP932
 * two-byte character may end in 0x5C, the backslash, so raw line bytes must be decoded first.
 */
#include "transfer/FileNameCodec.h"

#include <cerrno>
#include <iconv.h>

namespace ruvo {

namespace {

// Converts all of in, or answers nothing at the first byte that does not
// convert (iconv without //TRANSLIT or //IGNORE stops there).
std::optional<std::string> Convert(const char* to, const char* from, std::string_view in) {
    iconv_t cd = ::iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1)) {
        return std::nullopt;
    }
    // Four output bytes per input byte plus 16 leave room to spare: "abc" gets 28 bytes, leaves 25
    // unused and is cut to 3 below.
    std::string out(in.size() * 4 + 16, '\0');
    char* src = const_cast<char*>(in.data());
    std::size_t srcLeft = in.size();
    char* dst = out.data();
    std::size_t dstLeft = out.size();
    const std::size_t r = ::iconv(cd, &src, &srcLeft, &dst, &dstLeft);
    const bool ok = r != static_cast<std::size_t>(-1) && srcLeft == 0 &&
                    ::iconv(cd, nullptr, nullptr, &dst, &dstLeft) != static_cast<std::size_t>(-1);
    ::iconv_close(cd);
    if (!ok) {
        return std::nullopt;
    }
    out.resize(out.size() - dstLeft);
    return out;
}

} // namespace

std::optional<std::string> NameToCp932(std::string_view utf8) {
    return Convert("CP932", "UTF-8", utf8);
}

std::optional<std::string> NameFromCp932(std::string_view cp932) {
    return Convert("UTF-8", "CP932", cp932);
}

bool IsSafeReceivedName(std::string_view utf8) {
    if (utf8.empty() || utf8 == "." || utf8 == "..") {
        return false;
    }
    for (const char c : utf8) {
        // Without the cast, a signed char from a multi-byte character would be negative and fail
        // the control character test.
        const auto b = static_cast<unsigned char>(c);
        if (b < 0x20 || b == 0x7F || c == '/' || c == '\\') {
            return false;
        }
    }
    return true;
}

} // namespace ruvo
