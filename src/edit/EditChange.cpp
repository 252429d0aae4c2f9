#include "edit/EditChange.h"

#include "ui/Cp932Codec.h"

#include <algorithm>
#include <initializer_list>

namespace ruvo {

namespace {

// Decodes the pieces one after the other, each on its own, except that a CR
// ending one piece and an LF starting the next form one break.
void DecodePieces(std::initializer_list<std::string_view> pieces, QString& out,
                  std::vector<std::int32_t>& starts) {
    std::int32_t base = 0;
    bool endsWithCr = false;
    for (std::string_view piece : pieces) {
        if (piece.empty()) {
            continue;
        }
        if (endsWithCr && piece[0] == '\n') {
            cp932::DecodePiece(piece.substr(1), out, starts, base + 1);
        } else {
            cp932::DecodePiece(piece, out, starts, base);
        }
        endsWithCr = piece.back() == '\r';
        base += static_cast<std::int32_t>(piece.size());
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
            ++c1; // the cut character's remaining bytes stay, read on their own
            tail = text.substr(static_cast<std::size_t>(byteEnd),
                               static_cast<std::size_t>(map.CharByte(c1) - byteEnd));
        }
    }
    return ForChars(map, c0, c1, head, bytes, tail, wrap);
}

EditChange EditChange::ForChars(const ByteCharMap& map, int c0, int c1, std::string_view head,
                                std::string_view bytes, std::string_view tail, const WrapFn& wrap) {
    const std::string& text = map.Bytes();
    const int size = map.Size();
    EditChange c;
    c.c0 = c0;
    c.c1 = c1;
    int b0 = map.CharByte(c0);
    const int b1 = map.CharByte(c1);
    const bool prefixJoin = c0 > 0 && b0 > 0 && text[static_cast<std::size_t>(b0 - 1)] == '\r' &&
                            map.CharByte(c0 - 1) == b0 - 1;
    if (prefixJoin) {
        --c.c0;
        --b0;
    }
    const bool suffixJoin = b1 < size && text[static_cast<std::size_t>(b1)] == '\n' &&
                            c1 < map.CharCount() && map.CharByte(c1 + 1) == b1 + 1;
    if (suffixJoin) {
        ++c.c1;
    }
    DecodePieces({prefixJoin ? "\r" : "", head, bytes, tail, suffixJoin ? "\n" : ""}, c.widget,
                 c.starts);
    c.bytes.reserve((prefixJoin ? 1 : 0) + head.size() + bytes.size() + tail.size() + 1);
    if (prefixJoin) {
        c.bytes.push_back('\r');
    }
    c.bytes.append(head).append(bytes).append(tail);
    if (suffixJoin) {
        c.bytes.push_back('\n');
    }
    c.keepHead = prefixJoin ? 1 : 0;
    c.keepTail = (suffixJoin && c.widget.size() > c.keepHead) ? 1 : 0;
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
