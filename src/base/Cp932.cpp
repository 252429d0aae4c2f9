/*
 * Converts whole strings between UTF-8 and CP932, with a new IconvStream for each call; the
 * replacement handed to it is "?" towards CP932 and U+FFFD towards UTF-8.
 */
#include "base/Cp932.h"

#include "base/IconvStream.h"

namespace ruvo {

namespace {

std::string Convert(const char* to, const char* from, std::string_view in,
                    std::string_view replacement) {
    IconvStream stream(to, from, replacement);
    std::string out;
    stream.Append(in, out);
    stream.Finish(out);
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
