#pragma once
// File names on the line are CP932 bytes, as a peer on the original platform
// writes them; local names are UTF-8. Both directions convert strictly: a
// name that has no exact form on the other side is refused instead of being
// sent or stored with replacement characters.
//
// IsSafeReceivedName is the receiver's rule for a decoded name: it must stay
// one plain entry of the receive folder, so it is not empty, not "." or "..",
// and holds no "/", "\", NUL or control character (below 0x20, and 0x7F).

#include <optional>
#include <string>
#include <string_view>

namespace ruvo {

// The CP932 form of a UTF-8 name, or nothing when a character has none.
std::optional<std::string> NameToCp932(std::string_view utf8);
// The UTF-8 form of CP932 bytes, or nothing when they do not decode.
std::optional<std::string> NameFromCp932(std::string_view cp932);

bool IsSafeReceivedName(std::string_view utf8);

} // namespace ruvo
