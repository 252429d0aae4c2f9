/*
 * Converts between CP932 bytes and widget text in both directions. Decoding looks characters up in
 * two tables, which the first call that needs them fills through Qt's converter; DecodePiece reads
 * whole pieces and DecodeUnit one character, both from the same tables. Encoding splits the text
 * at line breaks and each piece into ASCII and other runs, and hands only the other runs to the
 * converter. HasForm runs that same encoder and keeps only its verdict, so a check and the later
 * encoding judge a character alike.
 */
#include "ui/Cp932Codec.h"

#include <QStringDecoder>
#include <QStringEncoder>

#include <array>

namespace ruvo::cp932 {

namespace {

constexpr char16_t kReplacement = 0xFFFD;
// 31 values in the first range and 29 in the second.
constexpr int kLeadCount = 60;   // 0x81-0x9F and 0xE0-0xFC
// The span includes 0x7F, which is no trail byte; its slots hold U+FFFD, so that the index stays a
// plain subtraction.
constexpr int kTrailSpan = 0xBD; // 0x40-0xFC

// Packs the two lead ranges without a gap: 0x9F gives 30, 0xE0 gives 31 and 0xFC gives 59. The
// argument must be a lead byte; another value can give an index outside the table.
int LeadIndex(unsigned char b) {
    return b <= 0x9F ? b - 0x81 : b - 0xE0 + 31;
}

struct Tables {
    std::array<char16_t, 256> single{};
    // One row of kTrailSpan entries per lead byte: the pair 0xE0 0x40 is at 31 * 189 + 0 = 5859.
    std::array<char16_t, kLeadCount * kTrailSpan> pair{};

    Tables() {
        QStringDecoder decoder("windows-31j");
        // One character through the converter: exactly one unit or nothing.
        auto decodeOne = [&decoder](const char* bytes, int n, bool isPair) -> char16_t {
            // Without the converter every byte from 0x80 up and every pair decodes to U+FFFD,
            // while ASCII still works.
            if (!decoder.isValid()) {
                return kReplacement;
            }
            // The converter's error flag survives resetState, so a failure is
            // told by what it substitutes: U+FFFD, or SUB (0x1A) for some bytes.
            decoder.resetState();
            QString s = decoder(QByteArrayView(bytes, n));
            // DecodePiece writes one QChar per character, so a result of two units or half a
            // surrogate pair cannot be stored.
            if (s.size() != 1 || s[0].isSurrogate()) {
                return kReplacement;
            }
            char16_t c = s[0].unicode();
            if (c == kReplacement || (isPair && c < 0x20) || (!isPair && c == 0x1A)) {
                return kReplacement;
            }
            return c;
        };
        for (int b = 0; b < 256; ++b) {
            if (b == 0) {
                // Tested before the ASCII case, which would store U+0000 in the widget text.
                single[b] = kReplacement;
            } else if (b < 0x80) {
                single[b] = static_cast<char16_t>(b); // ASCII and controls as they are
            } else if (IsLeadByte(static_cast<unsigned char>(b))) {
                single[b] = kReplacement; // a lead byte without its trail
            } else {
                char c = static_cast<char>(b);
                single[b] = decodeOne(&c, 1, false);
            }
        }
        for (int lead = 0x81; lead <= 0xFC; ++lead) {
            if (!IsLeadByte(static_cast<unsigned char>(lead))) {
                continue;
            }
            for (int trail = 0x40; trail <= 0xFC; ++trail) {
                char16_t& slot =
                    pair[LeadIndex(static_cast<unsigned char>(lead)) * kTrailSpan + (trail - 0x40)];
                if (!IsTrailByte(static_cast<unsigned char>(trail))) {
                    slot = kReplacement;
                    continue;
                }
                const char bytes[2] = {static_cast<char>(lead), static_cast<char>(trail)};
                slot = decodeOne(bytes, 2, true);
            }
        }
    }
};

const Tables& GetTables() {
    // A local static is initialized once even when several threads arrive together, and is only
    // read afterwards.
    static const Tables tables;
    return tables;
}

// Does no range check: callers test both bytes with IsLeadByte and IsTrailByte first.
char16_t PairChar(const Tables& t, unsigned char lead, unsigned char trail) {
    return t.pair[LeadIndex(lead) * kTrailSpan + (trail - 0x40)];
}

} // namespace

// Walks the bytes once and writes one character and one start per step. With base 10, the bytes 41
// 0D 0A 82 A0 give three characters with starts 10, 11 and 13.
void DecodePiece(std::string_view bytes, QString& out, std::vector<std::int32_t>& starts,
                 std::int32_t base) {
    const Tables& t = GetTables();
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    const std::size_t n = bytes.size();
    const qsizetype old = out.size();
    out.resize(old + static_cast<qsizetype>(n)); // at most one character per byte
    // Taken after the resize, which may move the buffer.
    QChar* w = out.data() + old;
    starts.reserve(starts.size() + n);
    std::size_t i = 0;
    while (i < n) {
        const unsigned char b = p[i];
        starts.push_back(base + static_cast<std::int32_t>(i));
        if (b == '\r') {
            *w++ = QLatin1Char('\n');
            // A CR that ends the piece counts alone; DecodePieces in EditChange.cpp looks after an
            // LF that opens the next piece.
            i += (i + 1 < n && p[i + 1] == '\n') ? 2 : 1;
        } else if (b == '\n') {
            *w++ = QLatin1Char('\n');
            ++i;
        } else if (IsLeadByte(b) && i + 1 < n && IsTrailByte(p[i + 1])) {
            *w++ = QChar(PairChar(t, b, p[i + 1]));
            i += 2;
        } else {
            *w++ = QChar(t.single[b]);
            // A lead byte without a valid trail lands here too and uses up one byte only, so the
            // byte after it is read on its own.
            ++i;
        }
    }
    // Pairs and CR LF used fewer characters than bytes; the unused end is cut off.
    out.resize(w - out.data());
}

// Looks at the first two bytes at most, so CR LF is recognized by its CR. An empty unit gives
// U+FFFD.
QChar DecodeUnit(std::string_view unit) {
    if (unit.empty()) {
        return QChar(kReplacement);
    }
    const auto b = static_cast<unsigned char>(unit[0]);
    if (b == '\r' || b == '\n') {
        return QChar(QChar::ParagraphSeparator);
    }
    const Tables& t = GetTables();
    if (unit.size() >= 2 && IsLeadByte(b) && IsTrailByte(static_cast<unsigned char>(unit[1]))) {
        return QChar(PairChar(t, b, static_cast<unsigned char>(unit[1])));
    }
    return QChar(t.single[b]);
}

namespace {

// Encodes a piece without ASCII through the converter; false when some
// character has no form.
bool EncodeNonAscii(QStringView text, std::string& out) {
    // A new encoder for each run, so that hasError speaks of this run only.
    QStringEncoder encoder("windows-31j");
    QByteArray bytes = encoder(text);
    if (!encoder.isValid() || encoder.hasError()) {
        return false;
    }
    out.append(bytes.constData(), static_cast<std::size_t>(bytes.size()));
    return true;
}

// Encodes one piece without line breaks; false when some character has no form.
// U+0000-U+007F are their own bytes, as the decoder reads them: the converter
// would turn SUB, FS and DEL into one another (U+001A -> 0x7F, U+001C -> 0x1A,
// U+007F -> 0x1C).
bool EncodePlain(QStringView text, std::string& out) {
    qsizetype i = 0;
    while (i < text.size()) {
        qsizetype end = i;
        // Both halves of a surrogate pair are above 0x7F, so a run never ends between them.
        const bool ascii = text[i].unicode() < 0x80;
        while (end < text.size() && (text[end].unicode() < 0x80) == ascii) {
            ++end;
        }
        if (ascii) {
            for (qsizetype k = i; k < end; ++k) {
                out.push_back(static_cast<char>(text[k].unicode()));
            }
        } else if (!EncodeNonAscii(text.mid(i, end - i), out)) {
            return false;
        }
        i = end;
    }
    return true;
}

// Both callers of EncodePlain split the text with this test, so no break character reaches the
// converter.
bool IsBreak(QChar c) {
    return c == QChar::ParagraphSeparator || c == QLatin1Char('\n') || c == QLatin1Char('\r') ||
           c == QChar::LineSeparator;
}

} // namespace

bool HasForm(const QString& text) {
    std::string scratch;
    qsizetype start = 0;
    // Runs one step past the last character so that the piece after the last break is checked too.
    // Empty text has a form.
    for (qsizetype i = 0; i <= text.size(); ++i) {
        if (i == text.size() || IsBreak(text[i])) {
            if (i > start && !EncodePlain(QStringView(text).mid(start, i - start), scratch)) {
                return false;
            }
            start = i + 1;
        }
    }
    return true;
}

// Tests the whole text first and goes character by character only when that fails. The result 0 is
// unambiguous, since U+0000 is ASCII and has a form.
char32_t FirstWithoutForm(const QString& text) {
    if (HasForm(text)) {
        return 0;
    }
    for (qsizetype k = 0; k < text.size();) {
        // A surrogate pair is tested as one character; a high surrogate at the very end stands
        // alone.
        const qsizetype len = (text[k].isHighSurrogate() && k + 1 < text.size()) ? 2 : 1;
        const QString one = text.mid(k, len);
        if (!HasForm(one)) {
            const QChar first = one[0];
            return len == 2 ? QChar::surrogateToUcs4(first, one[1]) : first.unicode();
        }
        k += len;
    }
    return 0;
}

QString WithCp932Forms(QString text) {
    struct Form {
        char16_t jis;
        const char* cp932;
    };
    static constexpr Form kForms[] = {{0x301C, "\x81\x60"}, {0x2016, "\x81\x61"},
                                      {0x2212, "\x81\x7C"}, {0x00A2, "\x81\x91"},
                                      {0x00A3, "\x81\x92"}, {0x00AC, "\x81\xCA"}};
    for (const Form& form : kForms) {
        // The replacement is read from the decoding tables, so it is the very character the pane
        // shows for those bytes.
        text.replace(QChar(form.jis), DecodeUnit(form.cp932));
    }
    return text;
}

std::string EncodeWidgetText(const QString& text) {
    std::string out;
    // A CP932 character takes at most two bytes, and so does a break.
    out.reserve(static_cast<std::size_t>(text.size()) * 2);
    qsizetype start = 0;
    auto flush = [&](qsizetype end) {
        // Nothing stands between two adjacent breaks, or before a break that opens the text.
        if (end <= start) {
            return;
        }
        QStringView piece = QStringView(text).mid(start, end - start);
        if (EncodePlain(piece, out)) {
            return;
        }
        // Some character has no form: encode character by character.
        for (qsizetype k = 0; k < piece.size();) {
            qsizetype len = (piece[k].isHighSurrogate() && k + 1 < piece.size()) ? 2 : 1;
            if (!EncodePlain(piece.mid(k, len), out)) {
                out.push_back('?');
            }
            k += len;
        }
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (IsBreak(text[i])) {
            flush(i);
            // A CR LF pair typed or pasted as two characters is one break.
            if (text[i] == QLatin1Char('\r') && i + 1 < text.size() &&
                text[i + 1] == QLatin1Char('\n')) {
                ++i;
            }
            out.append("\r\n");
            // i is already past the LF of a CR LF pair here, so the next piece begins behind the
            // whole break.
            start = i + 1;
        }
    }
    // The last piece has no break behind it, and none is added.
    flush(text.size());
    return out;
}

// The starts are collected only because DecodePiece needs somewhere to put them. Breaks come out
// as '\n'.
QString ToQString(std::string_view bytes) {
    QString out;
    std::vector<std::int32_t> starts;
    DecodePiece(bytes, out, starts, 0);
    return out;
}

} // namespace ruvo::cp932
