#pragma once
// The bottom of a pane that follows a stream, drawn from the byte map while
// the widget's document is left as it was.
//
// A pane that shows received data keeps its caret at the end and its view at
// the bottom after every update, and nobody looks at anything but the last
// screenful until the operator touches the pane. Editing the widget's
// document for every update (and having it lay out, track cursors and report
// the change) is most of what such an update costs; this class lets the edit
// view skip it: the view keeps changing only its byte map (every byte, every
// soft break exactly as the document would have them) and counts the lines,
// and this class lays out and draws the last screenful the way the widget
// would draw it at the bottom: one layout per displayed line with the
// document's font and text options, each line a fixed height below the
// previous one, the top line at the top of the viewport. The document is
// brought up to date at once when anything else needs it (CEditView::
// SyncWidget).
//
// Following holds only while every line on screen is one layout line of the
// height it had when following began (Prepare says so); a line that would lay
// out otherwise (a character of a taller fallback font, say) ends it, and the
// widget takes over. Laid-out lines are kept while they stay on screen, so a
// line is laid out once however often it is drawn. UI thread only; nothing
// here fails.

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
class QEvent;
class QWidget;

namespace ruvo {

class FollowTail {
public:
    // How the widget lays out and places its lines, read when following begins.
    struct Geometry {
        QFont font;
        QTextOption option;
        qreal margin = 0;     // the document margin: left of every line
        qreal lineWidth = 0;  // width each line is laid out to
        qreal lineHeight = 0; // height of every block
        int pageLines = 0;    // the scroll bar's page: its maximum is lines - pageLines
        int fitLines = 0;     // whole lines the viewport holds
    };

    FollowTail();
    ~FollowTail();

    bool Active() const { return m_active; }
    // topLine: the first line on screen now.
    void Start(const Geometry& geometry, int lineCount, int topLine);
    void Stop();

    const Geometry& Layout() const { return m_geometry; }
    int LineCount() const { return m_lineCount; }
    // The first line on screen (the scroll bar's value).
    int TopLine() const { return m_top; }
    int MaxTopLine() const { return m_lineCount - m_geometry.pageLines; }
    // A change took `removed` line breaks away and brought `added`. The top
    // line keeps its number, as the widget's does.
    void Changed(int removed, int added) { m_lineCount += added - removed; }
    // Where the widget's view goes when the caret at the end is made visible:
    // the top line within the scroll bar's range, then as far down as it must
    // for the last line to show whole.
    void ShowEnd();

    // Lays out the lines now on screen; false when following cannot go on
    // (the top line is the first, whose margin the widget draws, or a line
    // does not lay out as one line of the height every line has).
    bool Prepare(const ByteCharMap& map);
    // Draws the prepared lines that meet area, x being the content's left.
    void Paint(QPainter& painter, const QRect& area, qreal x) const;
    // Asks for what the viewport needs after a change: the old top line is
    // line oldTop now, lines from firstChanged on are new or changed; with
    // frontReachedScreen the change at the front reached lines on screen.
    // Lines that only moved are scrolled when they moved by whole pixels.
    void Repaint(QWidget* viewport, int oldTop, int firstChanged, bool frontReachedScreen) const;

    // Whether an event to the view, its viewport or its scroll bar may read
    // or change the widget's document, so that it must be brought up to date
    // first: everything but painting, timers, moves and a mouse that only
    // passes over.
    static bool NeedsWidget(const QEvent& event);

    // The glyphs of a line when the font's own glyphs side by side are all a
    // layout would draw for it (public for its tests).
    std::optional<QGlyphRun> GlyphsFor(const QString& text) const { return GlyphsOf(text); }

    // Line breaks (hard or soft) among characters [c0, c1) of map.
    static int BreaksIn(const ByteCharMap& map, int c0, int c1);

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

    bool m_active = false;
    bool m_learnt = false; // LearnFont ran for m_geometry's font and options
    Geometry m_geometry;
    qreal m_edge = 1;
    QRawFont m_raw;
    QPointF m_firstGlyph; // where a layout puts a line's first glyph
    std::vector<AsciiGlyph> m_ascii;
    int m_lineCount = 0;
    int m_top = 0;
    std::unordered_map<QString, Laid> m_laid;
    std::vector<const Laid*> m_shown; // top to bottom
    unsigned long long m_prepares = 0;
};

} // namespace ruvo
