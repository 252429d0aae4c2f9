#pragma once
// Frames as a peer puts them on the line, built byte by byte in the tests (not
// with the code under test), so a wrong offset in the program shows.

#include <cstdint>
#include <string>

namespace ruvo::test {

struct HeaderFields {
    std::string name; // CP932 bytes
    std::uint32_t fileLength = 0;
    std::int32_t ctime = 0;
    std::int32_t mtime = 0;
    std::int32_t atime = 0;
    std::uint8_t attribute = 0x20;
    std::string fullPath = "C:\\tmp\\file";
};

std::string Le16(std::uint16_t v);
std::string Le32(std::uint32_t v);
std::uint8_t Sum(const std::string& bytes, std::size_t from, std::size_t count);

// A header of 292 + N bytes with its checksum.
std::string HeaderFrame(const HeaderFields& fields);
// A data frame; content is padded to 2048 bytes with filler; the checksum
// covers the first `counted` content bytes.
std::string DataFrame(char type, const std::string& content, std::size_t counted,
                      char filler = '\0');

} // namespace ruvo::test
