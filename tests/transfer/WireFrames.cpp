/*
 * Builds little-endian header and data frames as byte strings. Both open with a type byte and a
 * 16-bit length that counts the whole frame, and both end with a one-byte sum.
 */
#include "WireFrames.h"

namespace ruvo::test {

std::string Le16(std::uint16_t v) {
    return {static_cast<char>(v & 0xFF), static_cast<char>(v >> 8)};
}

std::string Le32(std::uint32_t v) {
    return Le16(static_cast<std::uint16_t>(v & 0xFFFF)) + Le16(static_cast<std::uint16_t>(v >> 16));
}

// The caller keeps from + count within bytes, since nothing checks it here. The sum wraps modulo
// 256.
std::uint8_t Sum(const std::string& bytes, std::size_t from, std::size_t count) {
    unsigned sum = 0;
    for (std::size_t i = from; i < from + count; ++i) {
        sum += static_cast<unsigned char>(bytes[i]);
    }
    return static_cast<std::uint8_t>(sum);
}

std::string HeaderFrame(const HeaderFields& f) {
    std::string frame;
    frame += '\x11';
    // 292 includes the type byte, this length field and the checksum: a 5-byte name gives 297.
    frame += Le16(static_cast<std::uint16_t>(292 + f.name.size()));
    frame += Le32(static_cast<std::uint32_t>(f.ctime));
    frame += Le32(static_cast<std::uint32_t>(f.mtime));
    frame += Le32(static_cast<std::uint32_t>(f.atime));
    frame += Le32(f.fileLength);
    frame += static_cast<char>(f.attribute);
    frame += '\0';
    // Cutting at 259 leaves at least one NUL in the 260-byte field.
    std::string path = f.fullPath.substr(0, 259);
    path.resize(260, '\0');
    frame += path;
    frame += std::string(2, '\0');
    frame += Le32(static_cast<std::uint32_t>(f.name.size()));
    frame += Le32(f.fileLength);
    frame += f.name;
    frame += static_cast<char>(Sum(frame, 0, frame.size()));
    return frame;
}

std::string DataFrame(char type, const std::string& content, std::size_t counted, char filler) {
    std::string frame;
    frame += type;
    frame += Le16(2052);
    std::string body = content.substr(0, 2048);
    body.resize(2048, filler);
    frame += body;
    // Only the body is summed, not type or length; counted may be at most 2048.
    frame += static_cast<char>(Sum(body, 0, counted));
    return frame;
}

} // namespace ruvo::test
