/*
 * Cuts a settings file's bytes into lines and puts them back together, converting between the
 * file's encoding and the CP932 text that callers work with. Split picks the encoding from the
 * byte-order mark; later conversions go through Encode and Decode, which branch on that stored
 * value. UTF-16 takes two steps, by way of UTF-8. Join converts nothing and only strings stored
 * bytes together, so an edit reaches the file through a line's raw and eol, not its text.
 */
#include "settings/IniLines.h"

#include "base/Cp932.h"

#include <cstdint>

namespace ruvo {

namespace {

bool StartsWith(std::string_view bytes, std::string_view prefix) {
    return bytes.substr(0, prefix.size()) == prefix;
}

bool IsUtf16(IniEncoding encoding) {
    return encoding == IniEncoding::Utf16Le || encoding == IniEncoding::Utf16Be;
}

// Reads two bytes, so the caller must make sure that i + 1 is still inside the view. Without the
// unsigned casts, bytes from 0x80 up could be sign-extended and spoil the other half.
std::uint32_t UnitAt(std::string_view bytes, size_t i, bool bigEndian) {
    const auto b0 = static_cast<unsigned char>(bytes[i]);
    const auto b1 = static_cast<unsigned char>(bytes[i + 1]);
    return bigEndian ? (b0 << 8 | b1) : (b1 << 8 | b0);
}

void AppendUnit(std::string& out, std::uint32_t unit, bool bigEndian) {
    const char high = static_cast<char>(unit >> 8);
    const char low = static_cast<char>(unit & 0xFF);
    out += bigEndian ? high : low;
    out += bigEndian ? low : high;
}

// Cuts the code point into six-bit groups from the low end: U+3042 gives E3 81 82. Surrogates are
// not filtered here; Utf16ToUtf8 replaces them before the call.
void AppendUtf8(std::string& out, std::uint32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | c >> 6);
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | c >> 12);
        out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | c >> 18);
        out += static_cast<char>(0x80 | (c >> 12 & 0x3F));
        out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// A lone surrogate (or a lone last byte) reads as U+FFFD: the text is only
// read; the line's bytes stay as they are.
std::string Utf16ToUtf8(std::string_view bytes, bool bigEndian) {
    std::string out;
    size_t i = 0;
    while (i + 1 < bytes.size()) {
        std::uint32_t c = UnitAt(bytes, i, bigEndian);
        i += 2;
        // i is already past the first unit. A following unit that is no low surrogate stays unread
        // and gets its own turn in the loop. D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < bytes.size()) {
            const std::uint32_t low = UnitAt(bytes, i, bigEndian);
            if (low >= 0xDC00 && low < 0xE000) {
                c = 0x10000 + ((c - 0xD800) << 10) + (low - 0xDC00);
                i += 2;
            }
        }
        AppendUtf8(out, c >= 0xD800 && c < 0xE000 ? 0xFFFD : c);
    }
    if (i < bytes.size()) {
        AppendUtf8(out, 0xFFFD);
    }
    return out;
}

// The input is the output of Cp932ToUtf8: well-formed UTF-8.
std::string Utf8ToUtf16(std::string_view utf8, bool bigEndian) {
    std::string out;
    size_t i = 0;
    while (i < utf8.size()) {
        const auto lead = static_cast<unsigned char>(utf8[i]);
        const size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
        // The mask drops the length marker from the lead byte: for E3 81 82 the length is 3, the
        // mask 0x0F leaves 3, and two six-bit steps make 0x3042.
        std::uint32_t c = length == 1 ? lead : lead & (0x3F >> (length - 1));
        for (size_t k = 1; k < length && i + k < utf8.size(); ++k) {
            c = c << 6 | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
        }
        i += length;
        if (c >= 0x10000) {
            AppendUnit(out, 0xD800 + ((c - 0x10000) >> 10), bigEndian);
            AppendUnit(out, 0xDC00 + ((c - 0x10000) & 0x3FF), bigEndian);
        } else {
            AppendUnit(out, c, bigEndian);
        }
    }
    return out;
}

} // namespace

IniLines IniLines::Split(std::string_view bytes) {
    IniLines file;
    if (StartsWith(bytes, "\xEF\xBB\xBF")) {
        file.encoding = IniEncoding::Utf8;
    } else if (StartsWith(bytes, "\xFF\xFE")) {
        file.encoding = IniEncoding::Utf16Le;
    } else if (StartsWith(bytes, "\xFE\xFF")) {
        file.encoding = IniEncoding::Utf16Be;
    }
    // The mark is cut off before the lines are split, so it does not end up in the first line's
    // text.
    file.bom = bytes.substr(0, file.encoding == IniEncoding::Cp932  ? 0
                               : file.encoding == IniEncoding::Utf8 ? 3
                                                                    : 2);
    bytes.remove_prefix(file.bom.size());

    const bool bigEndian = file.encoding == IniEncoding::Utf16Be;
    const size_t unit = IsUtf16(file.encoding) ? 2 : 1;
    // The stepping below relies on a size that is a multiple of unit: 7 bytes of UTF-16 leave 6
    // for the lines and 1 for the tail.
    if (bytes.size() % unit != 0) {
        file.tail = std::string(bytes.substr(bytes.size() - bytes.size() % unit));
        bytes.remove_suffix(bytes.size() % unit);
    }
    auto unitAt = [&](size_t i) {
        return unit == 2 ? UnitAt(bytes, i, bigEndian) : static_cast<unsigned char>(bytes[i]);
    };
    size_t start = 0;
    for (size_t i = 0; i + unit <= bytes.size(); i += unit) {
        // Whole units are compared, so a 0x0A that is only half of a UTF-16 character does not end
        // a line.
        if (unitAt(i) != '\n') {
            continue;
        }
        size_t end = i;
        // The bound keeps end - unit from wrapping at the start of the file and from reaching into
        // the previous line. A CR not followed by LF stays in raw.
        if (end >= start + unit && unitAt(end - unit) == '\r') {
            end -= unit;
        }
        IniLine line{std::string(bytes.substr(start, end - start)),
                     std::string(bytes.substr(end, i + unit - end)),
                     {}};
        line.text = file.Decode(line.raw);
        file.lines.push_back(std::move(line));
        start = i + unit;
    }
    // Only a last line without an end of line gets here: "a\n" gives one line, "a\nb" two, and an
    // empty file none.
    if (start < bytes.size()) {
        std::string raw(bytes.substr(start));
        std::string text = file.Decode(raw);
        file.lines.push_back(IniLine{std::move(raw), {}, std::move(text)});
    }
    if (!file.lines.empty() && !file.lines.front().eol.empty()) {
        file.newline = file.Decode(file.lines.front().eol);
    }
    return file;
}

std::string IniLines::Join() const {
    std::string out = bom;
    for (const IniLine& line : lines) {
        out += line.raw;
        out += line.eol;
    }
    return out + tail;
}

IniLine IniLines::Make(std::string_view text) const {
    return IniLine{Encode(text), Encode(newline), std::string(text)};
}

// raw and text have to change together, as Join writes the one and readers see the other. A line
// feed inside text would come back as two lines at the next Split.
void IniLines::Change(IniLine& line, std::string_view text) const {
    line.raw = Encode(text);
    line.text = std::string(text);
}

// Needed before a line is added after an unterminated one; otherwise Join would run "a" and "b"
// together as "ab".
void IniLines::Terminate(IniLine& line) const {
    if (line.eol.empty()) {
        line.eol = Encode(newline);
    }
}

std::string IniLines::Encode(std::string_view text) const {
    switch (encoding) {
    case IniEncoding::Cp932:
        return std::string(text);
    case IniEncoding::Utf8:
        return Cp932ToUtf8(text);
    default:
        return Utf8ToUtf16(Cp932ToUtf8(text), encoding == IniEncoding::Utf16Be);
    }
}

std::string IniLines::Decode(std::string_view raw) const {
    switch (encoding) {
    case IniEncoding::Cp932:
        return std::string(raw);
    case IniEncoding::Utf8:
        return Utf8ToCp932(raw);
    default:
        return Utf8ToCp932(Utf16ToUtf8(raw, encoding == IniEncoding::Utf16Be));
    }
}

} // namespace ruvo
