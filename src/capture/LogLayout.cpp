/*
 * Turns capture records into lines of UTF-8 text, appended to the caller's string. Data and Other
 * both begin with AppendPrefix; Data then writes a hex column and a text column for each 16 bytes
 * and passes a carry from line to line for a character split between them. AppendText reads the
 * bytes as CP932 and puts a dot for what it cannot show. The converter and the cached time stamp
 * change with the calls, so one object must not be used by two threads at once.
 */
#include "capture/LogLayout.h"

#include "base/Cp932.h"
#include "port/ComPort.h"

#include <algorithm>
#include <cstdio>
#include <ctime>

namespace ruvo {

namespace {

constexpr char kHex[] = "0123456789abcdef";

bool IsPrintable(unsigned char b) {
    return b >= 0x20 && b < 0x7F;
}

// These ranges leave out 0xA1 to 0xDF, so a byte is never both a half-width katakana and a lead
// byte.
bool IsLead(unsigned char b) {
    return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
}

bool IsTrail(unsigned char b) {
    return (b >= 0x40 && b <= 0x7E) || (b >= 0x80 && b <= 0xFC);
}

// Half-width katakana 0xA1..0xDF are U+FF61..U+FF9F.
void AppendHalfWidthKana(unsigned char b, std::string& out) {
    // 0xB1 becomes U+FF71, which the three lines below write as EF BD B1.
    const unsigned code = 0xFF61 + (b - 0xA1);
    out += static_cast<char>(0xE0 | (code >> 12));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
}

const char* DirectionName(CaptureDirection direction) {
    return direction == CaptureDirection::Rx ? "RX" : "TX";
}

} // namespace

LogLayout::LogLayout() : m_cp932(::iconv_open("UTF-8", "CP932")) {}

LogLayout::~LogLayout() {
    if (m_cp932 != reinterpret_cast<iconv_t>(-1)) {
        ::iconv_close(m_cp932);
    }
}

void LogLayout::AppendPrefix(std::int64_t timeNs, WORD portNo, std::string& out) {
    const std::int64_t second = timeNs / 1000000000;
    // The local time is worked out again only when the second changes; records within the same
    // second reuse the stamp.
    if (second != m_second) {
        const auto seconds = static_cast<std::time_t>(second);
        std::tm local{};
        ::localtime_r(&seconds, &local);
        std::strftime(m_stamp, sizeof m_stamp, "%Y-%m-%d %H:%M:%S", &local);
        m_second = second;
    }
    char micros[16];
    // The nanoseconds are cut, not rounded: 811330999 gives .811330, so the fraction never spills
    // into the next second.
    std::snprintf(micros, sizeof micros, ".%06d ", static_cast<int>(timeNs % 1000000000 / 1000));
    out += m_stamp;
    out += micros;
    const char* name = ComPortName(portNo);
    out += name != nullptr ? name : "COM?";
}

bool LogLayout::AppendDoubleByte(const char* pair, std::string& out) {
    // Without a converter the log goes on: AppendText puts a dot for the lead byte and then judges
    // the second byte by itself.
    if (m_cp932 == reinterpret_cast<iconv_t>(-1)) {
        return false;
    }
    char in[2] = {pair[0], pair[1]};
    char* src = in;
    std::size_t srcLeft = 2;
    char buffer[8];
    char* dst = buffer;
    std::size_t dstLeft = sizeof buffer;
    // A pair that fits both ranges may still have no character. The reset below puts the converter
    // back in its first state, so the failure does not touch the next pair.
    if (::iconv(m_cp932, &src, &srcLeft, &dst, &dstLeft) == static_cast<std::size_t>(-1) ||
        srcLeft != 0) {
        ::iconv(m_cp932, nullptr, nullptr, nullptr, nullptr);
        return false;
    }
    out.append(buffer, static_cast<std::size_t>(dst - buffer));
    return true;
}

void LogLayout::AppendText(std::string_view record, std::size_t from, std::size_t to,
                           std::size_t* carry, std::string& out) {
    *carry = 0;
    for (std::size_t i = from; i < to; ++i) {
        const auto b = static_cast<unsigned char>(record[i]);
        if (IsPrintable(b)) {
            // A run of printable ASCII goes in as it is, in one piece.
            std::size_t end = i + 1;
            while (end < to && IsPrintable(static_cast<unsigned char>(record[end]))) {
                ++end;
            }
            out.append(record.data() + i, end - i);
            i = end - 1;
        } else if (b >= 0xA1 && b <= 0xDF) {
            AppendHalfWidthKana(b, out);
        } else if (IsLead(b) && i + 1 < record.size() &&
                   IsTrail(static_cast<unsigned char>(record[i + 1])) &&
                   AppendDoubleByte(record.data() + i, out)) {
            ++i;
            // With a lead byte at 15 and its second byte at 16, the first line shows the character
            // and the next line's text starts at 17, while its hex column still shows byte 16.
            if (i >= to) {
                *carry = 1;
            }
        } else {
            out += '.';
        }
    }
}

void LogLayout::Data(std::int64_t timeNs, WORD portNo, CaptureDirection direction,
                     std::string_view bytes, std::string& out) {
    const std::size_t start = out.size();
    out.reserve(start + (bytes.size() / kBytesPerLine + 1) * 160);
    AppendPrefix(timeNs, portNo, out);
    out += ' ';
    out += DirectionName(direction);
    out += ' ';
    out += std::to_string(bytes.size());
    out += ' ';
    const std::size_t indent = out.size() - start;
    const bool wrapped = bytes.size() > kBytesPerLine;
    std::size_t carry = 0;
    // The test for 0 lets an empty record through once, so it still gets a line, with nothing
    // between its bars.
    for (std::size_t from = 0; from < bytes.size() || from == 0; from += kBytesPerLine) {
        if (from > 0) {
            out.append(indent, ' ');
        }
        const std::size_t to = std::min(bytes.size(), from + kBytesPerLine);
        // "|xx xx ... xx| ", padded to a full line when the record wraps.
        char hex[3 * kBytesPerLine + 2];
        char* p = hex;
        *p++ = '|';
        for (std::size_t i = from; i < to; ++i) {
            const auto b = static_cast<unsigned char>(bytes[i]);
            *p++ = kHex[b >> 4];
            *p++ = kHex[b & 0x0F];
            *p++ = ' ';
        }
        // Steps back onto the last blank, so that the bar or the padding overwrites it.
        p -= to > from ? 1 : 0; // no blank after the last byte
        if (wrapped) {
            // A last line of 4 bytes stands at offset 12 here; 3 * 12 = 36 blanks take it to 48,
            // where a full line has its closing bar. Bar and blank then just fill the 50 bytes of
            // hex.
            const std::size_t pad = 3 * (from + kBytesPerLine - to);
            std::fill(p, p + pad, ' ');
            p += pad;
        }
        *p++ = '|';
        *p++ = ' ';
        out.append(hex, static_cast<std::size_t>(p - hex));
        // The old carry is added to the start before the call sets the new one. A last line made
        // up of only a skipped second byte has hex but no text.
        AppendText(bytes, from + carry, to, &carry, out);
        out += '\n';
        if (bytes.empty()) {
            break;
        }
    }
}

void LogLayout::Other(const CaptureRecord& record, std::string& out) {
    AppendPrefix(record.timeNs, record.portNo, out);
    switch (record.kind) {
    // LogChunker sends data records to Data instead; here one would leave only the prefix.
    case CaptureKind::Data:
        break;
    case CaptureKind::Lines:
        out += " LINES ";
        out += CaptureLinesText(record.lines);
        break;
    case CaptureKind::Event:
        out += ' ';
        out += CaptureEventName(record.event);
        if (!record.bytes.empty()) {
            out += ' ';
            out += Cp932ToUtf8(record.bytes);
        }
        break;
    case CaptureKind::Lost:
        out += " LOST ";
        out += CaptureLostText(record);
        break;
    case CaptureKind::Stop:
        out += " STOP";
        break;
    }
    out += '\n';
}

} // namespace ruvo
