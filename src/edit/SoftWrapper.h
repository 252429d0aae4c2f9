#pragma once
// Soft wrapping of a pane's characters at a pixel width: where a line of
// widget characters must break so that it fits, at the last blank before the
// edge or else right there. Trailing blanks may hang past the edge, and a tab
// advances to the next tab stop. Each break is put into the text as a '\n'
// that stands for no byte (a soft break, see ByteCharMap.h).
//
// Widths are measured in the font given to the first Wrap after Reset and
// remembered per character; ideographs count as one common full width.
// Nothing here fails. UI thread only.

#include <QFont>
#include <QFontMetricsF>
#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

namespace ruvo {

class SoftWrapper {
public:
    struct Geometry {
        qreal width = 0; // room for a line
        qreal tab = 1;   // distance of the tab stops
    };

    // Forget the measured widths (the font changed).
    void Reset();
    // Puts soft breaks into chars ('\n' is a hard break there); `starts` holds
    // the first byte of each character and gets, for each soft break, the byte
    // of the character after it.
    void Wrap(QString& chars, std::vector<std::int32_t>& starts, const QFont& font,
              Geometry geometry) const;

private:
    qreal Advance(QChar c, const QFont& font) const;
    // Where lines must begin anew (indexes of characters).
    std::vector<int> Breaks(const QString& chars, const QFont& font, Geometry geometry) const;

    mutable std::vector<float> m_advanceCache;
    mutable std::optional<QFontMetricsF> m_metrics;
};

} // namespace ruvo
