/*
 * Wrap asks Breaks for the indexes where lines must begin anew, then copies the text once with a
 * '\n' before each of them. Breaks walks the characters with a running x and takes their widths
 * from Advance, which measures a character when it is first met. The width table belongs to the
 * font that filled it: a later call with another font still gets the old widths unless Reset comes
 * first.
 */
#include "edit/SoftWrapper.h"

#include <cmath>

#include <algorithm>

namespace ruvo {

void SoftWrapper::Reset() {
    m_advanceCache.clear();
    m_metrics.reset();
}

qreal SoftWrapper::Advance(QChar c, const QFont& font) const {
    if (m_advanceCache.empty()) {
        // One slot for each UTF-16 unit, so any code indexes it without a check; a negative value
        // means not measured yet.
        m_advanceCache.assign(0x10000, -1.0F);
        m_metrics.emplace(font);
    }
    // The ideographs all take one full width in a Japanese font; measuring each
    // of the thousands the text can hold would cost ~0.1 s the first time.
    const char16_t code = c.unicode();
    const bool ideograph = (code >= 0x4E00 && code <= 0x9FFF) || (code >= 0xF900 && code <= 0xFAFF);
    float& slot = m_advanceCache[ideograph ? 0x4E00 : code];
    if (slot < 0) {
        slot = static_cast<float>(m_metrics->horizontalAdvance(ideograph ? QChar(0x4E00) : c));
    }
    return slot;
}

std::vector<int> SoftWrapper::Breaks(const QString& chars, const QFont& font,
                                     Geometry geometry) const {
    const qreal tab = geometry.tab;
    auto advanceFrom = [&](qreal x, QChar c) {
        // A tab always moves on: with stops every 40, x = 95 goes to 120, and x = 80 also goes to
        // 120.
        return c == QLatin1Char('\t') ? (std::floor(x / tab) + 1) * tab : x + Advance(c, font);
    };
    std::vector<int> breaks;
    int lineStart = 0;
    int lastBlank = -1;
    qreal x = 0;
    const int n = static_cast<int>(chars.size());
    for (int i = 0; i < n; ++i) {
        const QChar c = chars[i];
        if (c == QLatin1Char('\n')) {
            lineStart = i + 1;
            lastBlank = -1;
            x = 0;
            continue;
        }
        const bool blank = c == QLatin1Char(' ') || c == QLatin1Char('\t');
        const qreal next = advanceFrom(x, c);
        // A line takes at least one character, however narrow the width, so each break lies beyond
        // the one before.
        if (next > geometry.width && !blank && i > lineStart) {
            // Break after the last blank of the line, or else right here.
            const int at = lastBlank >= lineStart ? lastBlank + 1 : i;
            breaks.push_back(at);
            lineStart = at;
            lastBlank = -1;
            x = 0;
            // The characters carried to the new line are measured again from 0. With 10 per
            // character and width 50, "ab cde" overflows at 'e' (60), breaks at index 3 and goes
            // on with x = 30.
            for (int k = at; k <= i; ++k) {
                x = advanceFrom(x, chars[k]);
            }
            continue;
        }
        if (blank) {
            lastBlank = i; // trailing blanks may hang past the edge
        }
        x = next;
    }
    return breaks;
}

void SoftWrapper::Wrap(QString& chars, std::vector<std::int32_t>& starts, const QFont& font,
                       Geometry geometry) const {
    const std::vector<int> breaks = Breaks(chars, font, geometry);
    if (breaks.empty()) {
        return;
    }
    const int n = static_cast<int>(chars.size());
    QString wrapped;
    wrapped.reserve(chars.size() + static_cast<qsizetype>(breaks.size()));
    std::vector<std::int32_t> wrappedStarts;
    wrappedStarts.reserve(starts.size() + breaks.size());
    std::size_t b = 0;
    for (int i = 0; i < n; ++i) {
        // Breaks are in rising order, so one index into them is enough. "abcd" with starts 0 1 2 3
        // and a break at 2 becomes "ab\ncd" with starts 0 1 2 2 3.
        if (b < breaks.size() && breaks[b] == i) {
            wrapped.append(QLatin1Char('\n'));
            wrappedStarts.push_back(starts[static_cast<std::size_t>(i)]); // a soft break: no byte
            ++b;
        }
        wrapped.append(chars[i]);
        wrappedStarts.push_back(starts[static_cast<std::size_t>(i)]);
    }
    chars.swap(wrapped);
    starts.swap(wrappedStarts);
}

} // namespace ruvo
