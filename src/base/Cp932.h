#pragma once
// Conversions between UTF-8 and code page 932 for the core, which keeps every
// text as CP932 bytes. The texts written in the sources are UTF-8; Cp932()
// turns such a literal into the bytes the operator's texts are made of.
//
// Conversion uses the C library's iconv ("CP932"). A character that has no
// CP932 form (only possible for texts that did not come from CP932) becomes '?'
// in Utf8ToCp932; a byte sequence that does not decode becomes U+FFFD in
// Cp932ToUtf8. Neither function fails.

#include <string>
#include <string_view>

namespace ruvo {

std::string Utf8ToCp932(std::string_view utf8);
std::string Cp932ToUtf8(std::string_view cp932);

// Shorthand for source literals: Cp932(u8"なし").
inline std::string Cp932(std::u8string_view utf8) {
    return Utf8ToCp932(std::string_view(reinterpret_cast<const char*>(utf8.data()), utf8.size()));
}

} // namespace ruvo
