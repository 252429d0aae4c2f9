#pragma once
// Fixed-width names for the integer kinds the port layer's records are made of,
// so that 32-bit flags and 16-bit numbers keep their width everywhere.
// BOOL is a 32-bit integer holding 0 or 1, as the flags of the whole program are.

#include <cstdint>

namespace ruvo {

using BYTE = std::uint8_t;
using WORD = std::uint16_t;
using DWORD = std::uint32_t;
using BOOL = std::int32_t;

} // namespace ruvo
