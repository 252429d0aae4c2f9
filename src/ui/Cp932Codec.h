#pragma once
// CP932 bytes <-> widget text for the panes and dialogs, one character at a time.
//
// The tables are built once from Qt's "windows-31j" converter: every single
// byte and every lead/trail pair is decoded on its own, and a byte or pair that
// does not decode to exactly one UTF-16 unit is shown as U+FFFD. So each
// character of a piece maps to exactly one widget character, which is what lets
// the edit view count positions in bytes. A lead byte pairs only with a trail
// byte (0x40-0x7E, 0x80-0xFC) that follows it in the same piece; otherwise it
// stands alone (as U+FFFD). CR LF, a lone CR and a lone LF each become one
// line break ('\n' in the widget text). The zero byte shows as U+FFFD too.
//
// Encoding turns a widget line break (U+2029 or '\n') into CR LF and
// U+0000-U+007F into their own bytes (the converter would exchange SUB, FS and
// DEL); a character without a CP932 form becomes '?'. Nothing here fails.
// Thread safe.

#include <QString>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace ruvo::cp932 {

inline bool IsLeadByte(unsigned char b) {
    return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
}
inline bool IsTrailByte(unsigned char b) {
    return (b >= 0x40 && b <= 0x7E) || (b >= 0x80 && b <= 0xFC);
}

// How many bytes the character that begins with byte `first` takes when byte
// `next` (-1: none) follows it, as DecodePiece reads them: two for CR LF and
// for a lead byte with its trail, else one.
inline int CharLength(unsigned char first, int next) {
    if (next < 0) {
        return 1;
    }
    const auto second = static_cast<unsigned char>(next);
    return (first == '\r' && second == '\n') || (IsLeadByte(first) && IsTrailByte(second)) ? 2 : 1;
}

// Decodes `bytes` as one piece: appends its widget text to `out` and, for each
// widget character, base + the offset of its first byte to `starts`.
void DecodePiece(std::string_view bytes, QString& out, std::vector<std::int32_t>& starts,
                 std::int32_t base);

// The widget character of the bytes of exactly one character; a line break
// gives QChar::ParagraphSeparator (what the widget reports for a break).
QChar DecodeUnit(std::string_view unit);

// True when every character of `text` has a CP932 form (line breaks do).
bool HasForm(const QString& text);
// The first character (code point) of `text` without a CP932 form; 0 when
// every one has a form.
char32_t FirstWithoutForm(const QString& text);

// `text` with the JIS forms that input methods produce for a few characters
// (WAVE DASH U+301C, DOUBLE VERTICAL LINE U+2016, MINUS SIGN U+2212, CENT
// U+00A2, POUND U+00A3, NOT U+00AC) replaced by the characters of the CP932
// codes a Windows peer reads as the same (0x8160, 0x8161, 0x817C, 0x8191,
// 0x8192, 0x81CA). Decoding is not affected: those codes still show as what
// they decode to.
QString WithCp932Forms(QString text);

std::string EncodeWidgetText(const QString& text);

// Plain conversions for read-only fields and for widget texts handed to the
// core (no position mapping needed).
QString ToQString(std::string_view bytes);
inline std::string FromQString(const QString& text) {
    return EncodeWidgetText(text);
}

} // namespace ruvo::cp932
