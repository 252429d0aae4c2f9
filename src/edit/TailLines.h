#pragma once
// The last lines of a pane that follows a stream, laid out and drawn from the
// byte map the way the widget would draw them at the bottom of its viewport:
// one layout per displayed line with the document's font and text options,
// each line a fixed height below the previous one, the first of them at the
// top.
//
// A line that holds nothing but characters the font places side by side (most
// of what a line carries) is drawn from the font's own glyphs, placed by their
// advances, without a layout; every other line goes through a layout. Either
// way it looks as the widget's layout draws it. Laid-out lines are kept while
// they stay on screen, so a line is laid out once however often it is drawn.
//
// Prepare fails (returns false) when the map holds fewer lines than asked or a
// line does not lay out as one line of the height every line has (a character
// of a taller fallback font, say): then the widget must draw them. UI thread
// only.

#include "edit/ByteCharMap.h"

#include <QFont>
#include <QGlyphRun>
#include <QRawFont>
#include <QString>
#include <QTextOption>

#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

class QPainter;
class QRect;
class QTextLayout;

namespace ruvo {

class TailLines {
public:
    // How the widget lays out its lines.
    struct Geometry {
        QFont font;
        QTextOption option;
        qreal margin = 0;     // the document margin: left of every line
        qreal lineWidth = 0;  // width each line is laid out to
        qreal lineHeight = 0; // height of every block
    };

    TailLines();
    ~TailLines();

    // Lines laid out for another font, width or tab stops are dropped.
    void SetGeometry(const Geometry& geometry);
    const Geometry& Layout() const { return m_geometry; }
    // Lays out the last `count` lines of map (count > 0) for Paint.
    bool Prepare(const ByteCharMap& map, int count);
    // Forgets the prepared lines.
    void Clear() { m_shown.clear(); }
    // Draws the prepared lines that meet area, x being the content's left.
    void Paint(QPainter& painter, const QRect& area, qreal x) const;

    // The glyphs of a line when the font's own glyphs side by side are all a
    // layout would draw for it (public for its tests).
    std::optional<QGlyphRun> GlyphsFor(const QString& text) const { return GlyphsOf(text); }

private:
    // A line: the font's glyphs placed side by side where that is all a
    // layout would do, else the layout itself.
    struct Laid {
        std::optional<QGlyphRun> run;
        std::unique_ptr<QTextLayout> layout;
        unsigned long long usedIn = 0;
    };
    static constexpr QRawFont::LayoutFlags kAdvances = QRawFont::SeparateAdvances;

    const Laid& LaidFor(const QString& text);
    std::optional<QGlyphRun> GlyphsOf(const QString& text) const;
    // Glyphs and advances from the table of printable ASCII; false when text
    // holds anything else.
    bool AsciiGlyphs(const QString& text, QList<quint32>& glyphs, QList<QPointF>& advances) const;
    // What the font and options give: the raw font, the ASCII table, the edge.
    void LearnFont();
    void LearnAscii();
    // Whether the glyphs side by side are those a layout gives for text.
    bool SameAsLayout(const QString& text) const;

    static constexpr char16_t kFirstAscii = 0x20;
    static constexpr char16_t kLastAscii = 0x7E;
    struct AsciiGlyph {
        quint32 index;
        qreal advance;
    };
    std::unique_ptr<QTextLayout> LaidOut(const QString& text, const QTextOption& option) const;
    bool Fits(const QTextLayout& layout) const;

    bool m_learnt = false; // LearnFont ran for m_geometry's font and options
    Geometry m_geometry;
    qreal m_edge = 1;
    qreal m_ownHeight = 0; // of a line of the font's own glyphs
    QRawFont m_raw;
    QPointF m_firstGlyph; // where a layout puts a line's first glyph
    std::vector<AsciiGlyph> m_ascii;
    std::unordered_map<QString, Laid> m_laid;
    std::vector<const Laid*> m_shown; // top to bottom
    unsigned long long m_prepares = 0;
};

} // namespace ruvo
