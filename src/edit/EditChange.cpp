#include "edit/EditChange.h"

#include "ui/Cp932Codec.h"

#include <algorithm>

namespace ruvo {

namespace {

// Whether character c is one byte that may take the byte after it into a
// character: a lone CR (an LF) or a lone lead byte (a trail byte).
bool ReadsOn(const ByteCharMap& map, int c) {
    const std::string_view unit = map.CharBytes(c);
    return unit.size() == 1 &&
           (unit[0] == '\r' || cp932::IsLeadByte(static_cast<unsigned char>(unit[0])));
}

// How many bytes of the text from byte `from` on the new bytes read into: a
// character at their end may take the next byte (a CR its LF, a lead byte its
// trail), whose own character's other byte then begins a character anew, and
// so on until a character ends where one ended before. From there on the text
// reads as it did.
int ReadInto(const ByteCharMap& map, std::string_view bytes, int from) {
    if (from >= map.Size()) {
        return 0; // nothing follows (an append)
    }
    const std::string_view text(map.Bytes());
    const auto byteAt = [&](std::size_t i) -> int {
        if (i < bytes.size()) {
            return static_cast<unsigned char>(bytes[i]);
        }
        const std::size_t k = static_cast<std::size_t>(from) + (i - bytes.size());
        return k < text.size() ? static_cast<unsigned char>(text[k]) : -1;
    };
    std::size_t i = 0;
    for (;;) {
        if (i >= bytes.size()) {
            const int at = from + static_cast<int>(i - bytes.size());
            if (at >= map.Size() || map.CharByte(map.CharFromByte(at)) == at) {
                return at - from;
            }
        }
        i += static_cast<std::size_t>(
            cp932::CharLength(static_cast<unsigned char>(byteAt(i)), byteAt(i + 1)));
    }
}

} // namespace

QChar EditChange::ShownChar(const ByteCharMap& map, int c) {
    if (map.IsSoftBreak(c)) {
        return QChar(QChar::ParagraphSeparator);
    }
    return cp932::DecodeUnit(map.CharBytes(c));
}

QString EditChange::WidgetText(const ByteCharMap& map, int c0, int c1) {
    QString out;
    c0 = std::max(c0, 0);
    out.reserve(std::max(0, c1 - c0));
    for (int k = c0; k < c1; ++k) {
        const QChar c = ShownChar(map, k);
        out.append(c == QChar::ParagraphSeparator ? QChar(QLatin1Char('\n')) : c);
    }
    return out;
}

void EditChange::TextWithoutSoftBreaks(const ByteCharMap& map, int c0, int c1, QString& out,
                                       std::vector<std::int32_t>* starts) {
    out.reserve(out.size() + std::max(0, c1 - c0));
    for (int k = std::max(c0, 0); k < c1; ++k) {
        if (map.IsSoftBreak(k)) {
            continue;
        }
        const QChar c = ShownChar(map, k);
        out.append(c == QChar::ParagraphSeparator ? QChar(QLatin1Char('\n')) : c);
        if (starts != nullptr) {
            starts->push_back(map.CharByte(k));
        }
    }
}

QString EditChange::NewShownText() const {
    return widget.mid(keepHead, widget.size() - keepHead - keepTail);
}

EditChange EditChange::ForBytes(const ByteCharMap& map, int byteStart, int byteEnd,
                                std::string_view bytes, const WrapFn& wrap) {
    const int size = map.Size();
    byteStart = std::clamp(byteStart, 0, size);
    byteEnd = std::clamp(byteEnd, byteStart, size);
    const int c0 = map.CharFromByte(byteStart);
    const std::string_view text(map.Bytes());
    const int c0Byte = map.CharByte(c0);
    const std::string_view head =
        text.substr(static_cast<std::size_t>(c0Byte), static_cast<std::size_t>(byteStart - c0Byte));
    int c1 = map.CharCount();
    std::string_view tail;
    if (byteEnd < size) {
        c1 = map.CharFromByte(byteEnd);
        if (map.CharByte(c1) < byteEnd) {
            ++c1; // the cut character's remaining bytes stay, read again after the new ones
            tail = text.substr(static_cast<std::size_t>(byteEnd),
                               static_cast<std::size_t>(map.CharByte(c1) - byteEnd));
        }
    }
    return ForChars(map, c0, c1, head, bytes, tail, wrap);
}

EditChange EditChange::ForChars(const ByteCharMap& map, int c0, int c1, std::string_view head,
                                std::string_view bytes, std::string_view tail, const WrapFn& wrap) {
    const std::string& text = map.Bytes();
    EditChange c;
    c.c0 = c0;
    c.c1 = c1;
    // The new bytes are read together with what stands around them, as the
    // whole text would be read: the character before may take their first
    // byte, and their last character may take bytes after the range.
    const bool prefixJoin = c0 > 0 && ReadsOn(map, c0 - 1);
    if (prefixJoin) {
        --c.c0;
    }
    const int b0 = map.CharByte(c.c0);
    const int b1 = map.CharByte(c1);
    c.bytes.reserve(static_cast<std::size_t>(map.CharByte(c0) - b0) + head.size() + bytes.size() +
                    tail.size() + 2);
    c.bytes.append(text, static_cast<std::size_t>(b0),
                   static_cast<std::size_t>(map.CharByte(c0) - b0));
    c.bytes.append(head).append(bytes).append(tail);
    const int after = ReadInto(map, c.bytes, b1);
    if (after > 0) {
        c.bytes.append(text, static_cast<std::size_t>(b1), static_cast<std::size_t>(after));
        while (c.c1 < map.CharCount() && map.CharByte(c.c1) < b1 + after) {
            ++c.c1;
        }
    }
    cp932::DecodePiece(c.bytes, c.widget, c.starts, 0);
    // A break that stays a break is shown already: a CR before that took an
    // LF, an LF after that a CR took.
    const bool crBefore = prefixJoin && text[static_cast<std::size_t>(b0)] == '\r';
    const bool lfAfter = after == 1 && text[static_cast<std::size_t>(b1)] == '\n';
    c.keepHead = crBefore ? 1 : 0;
    c.keepTail = (lfAfter && c.widget.size() > c.keepHead) ? 1 : 0;
    if (c.c1 == map.CharCount()) {
        c.WrapLine(map, wrap);
    }
    return c;
}

void EditChange::WrapLine(const ByteCharMap& map, const WrapFn& wrap) {
    // What stands before the change in its line is shown already.
    const int line = map.LineStart(c0);
    const int lineByte = map.CharByte(line);
    const int b0 = map.CharByte(c0);
    QString chars;
    std::vector<std::int32_t> lineStarts;
    chars.reserve(c0 - line + widget.size());
    lineStarts.reserve(static_cast<std::size_t>(c0 - line) + starts.size());
    for (int k = line; k < c0; ++k) {
        chars.append(ShownChar(map, k));
        lineStarts.push_back(map.CharByte(k) - lineByte);
    }
    const int shown = c0 - line + keepHead; // characters the widget shows already
    chars.append(widget);
    for (std::int32_t s : starts) {
        lineStarts.push_back(s + b0 - lineByte);
    }
    const QString before = chars.left(shown);
    wrap(chars, lineStarts);
    int same = 0;
    while (same < shown && same < chars.size() && chars[same] == before[same]) {
        ++same;
    }
    bytes.insert(0, map.Bytes(), static_cast<std::size_t>(lineByte),
                 static_cast<std::size_t>(b0 - lineByte));
    c0 = line;
    widget.swap(chars);
    starts.swap(lineStarts);
    keepHead = same;
    keepTail = 0;
}

} // namespace ruvo
