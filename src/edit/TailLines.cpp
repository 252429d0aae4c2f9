#include "edit/TailLines.h"

#include "edit/EditChange.h"

#include <QFontMetricsF>
#include <QGlyphRun>
#include <QPainter>
#include <QRect>
#include <QTextLayout>

#include <algorithm>

namespace ruvo {

namespace {

// A character a layout places by its advance alone, left to right.
bool SideBySide(QChar c) {
    const char16_t u = c.unicode();
    if (u >= 0x20 && u < 0x7F) {
        return true; // printable ASCII, most of what comes
    }
    if (u < 0x20 || (u >= 0x7F && u < 0xA0) || c.isSurrogate() || u == 0x2028 || u == 0x2029 ||
        u == 0xFEFF) {
        return false; // control characters, separators, halves of pairs
    }
    switch (c.direction()) {
    case QChar::DirL:
    case QChar::DirEN:
    case QChar::DirES:
    case QChar::DirET:
    case QChar::DirCS:
    case QChar::DirWS:
    case QChar::DirON:
        return c.category() != QChar::Mark_NonSpacing && c.category() != QChar::Mark_Enclosing;
    default:
        return false;
    }
}

bool IsBreak(const ByteCharMap& map, int c) {
    return map.IsSoftBreak(c) || map.IsHardBreak(c);
}

} // namespace

TailLines::TailLines() = default;
TailLines::~TailLines() = default;

void TailLines::SetGeometry(const Geometry& geometry) {
    const bool sameLayout =
        m_learnt && geometry.font == m_geometry.font &&
        geometry.lineWidth == m_geometry.lineWidth && geometry.margin == m_geometry.margin &&
        geometry.option.tabStopDistance() == m_geometry.option.tabStopDistance() &&
        geometry.option.wrapMode() == m_geometry.option.wrapMode();
    m_geometry = geometry;
    if (!sameLayout) {
        m_laid.clear(); // laid out for another font, width or tab stops
        LearnFont();
    }
}

void TailLines::LearnFont() {
    m_learnt = true;
    // How far a glyph may reach right of its advance: a line closer to the
    // edge than that may break where the advances alone would not.
    m_edge = 1 - std::min<qreal>(0, QFontMetricsF(m_geometry.font).minRightBearing());
    // The font's own glyphs, and where a layout puts the first one.
    m_raw = QRawFont::fromFont(m_geometry.font);
    const std::unique_ptr<QTextLayout> probe = LaidOut(QStringLiteral("0"), m_geometry.option);
    m_ownHeight = probe->lineAt(0).height();
    const QList<QGlyphRun> runs = probe->glyphRuns();
    if (runs.size() != 1 || runs.front().positions().isEmpty() || runs.front().rawFont() != m_raw) {
        m_raw = QRawFont(); // laid out otherwise: every line goes through a layout
    } else {
        m_firstGlyph = runs.front().positions().front();
    }
    LearnAscii();
    if (!SameAsLayout(QStringLiteral("AVAWATo.Yo Ty"))) {
        m_raw = QRawFont(); // the layout does more (kerning, say): it does every line
        m_ascii.clear();
    }
}

bool TailLines::Prepare(const ByteCharMap& map, int count) {
    // The last lines, found from the end.
    std::vector<QString> texts;
    texts.reserve(static_cast<std::size_t>(count));
    int end = map.CharCount();
    for (int c = end - 1; c >= -1 && static_cast<int>(texts.size()) < count; --c) {
        if (c >= 0 && !IsBreak(map, c)) {
            continue;
        }
        texts.push_back(EditChange::WidgetText(map, c + 1, end)); // no break inside
        end = c;
    }
    if (static_cast<int>(texts.size()) < count) {
        return false;
    }
    ++m_prepares;
    m_shown.clear();
    for (auto text = texts.rbegin(); text != texts.rend(); ++text) {
        const Laid& laid = LaidFor(*text);
        // A line of the font's own glyphs is as high as the font's lines,
        // which every line need not be (following may begin among lines of a
        // taller font).
        const bool fits = laid.run ? m_ownHeight == m_geometry.lineHeight : Fits(*laid.layout);
        if (!fits) {
            m_shown.clear();
            return false;
        }
        m_shown.push_back(&laid);
    }
    // Lines that left the screen go.
    for (auto it = m_laid.begin(); it != m_laid.end();) {
        it = it->second.usedIn + 1 < m_prepares ? m_laid.erase(it) : std::next(it);
    }
    return true;
}

const TailLines::Laid& TailLines::LaidFor(const QString& text) {
    Laid& laid = m_laid[text];
    laid.usedIn = m_prepares;
    if (!laid.run && !laid.layout) {
        laid.run = GlyphsOf(text);
        if (!laid.run) {
            laid.layout = LaidOut(text, m_geometry.option);
        }
    }
    return laid;
}

std::optional<QGlyphRun> TailLines::GlyphsOf(const QString& text) const {
    // Only what needs no more than the font's own glyphs side by side: no
    // control characters (tabs, separators), no surrogates, no character the
    // font has no glyph for (the layout would take it from another font).
    if (!m_raw.isValid()) {
        return std::nullopt;
    }
    if (!std::all_of(text.begin(), text.end(), SideBySide)) {
        return std::nullopt;
    }
    QList<quint32> glyphs;
    QList<QPointF> advances;
    if (!AsciiGlyphs(text, glyphs, advances)) {
        glyphs = m_raw.glyphIndexesForString(text);
        if (glyphs.size() != text.size() || glyphs.contains(0u)) {
            return std::nullopt;
        }
        advances = m_raw.advancesForGlyphIndexes(glyphs, kAdvances);
    }
    QList<QPointF> positions;
    positions.reserve(glyphs.size());
    qreal x = m_firstGlyph.x();
    qreal inked = x; // the end of the last glyph but blanks, which may hang out
    for (qsizetype i = 0; i < advances.size(); ++i) {
        positions.append(QPointF(x, m_firstGlyph.y()));
        x += advances[i].x();
        if (!text[i].isSpace()) {
            inked = x;
        }
    }
    // Close to the edge the layout may break where the advances alone would not.
    if (inked - m_firstGlyph.x() > m_geometry.lineWidth - m_edge) {
        return std::nullopt;
    }
    QGlyphRun run;
    run.setRawFont(m_raw);
    run.setGlyphIndexes(glyphs);
    run.setPositions(positions);
    return run;
}

bool TailLines::SameAsLayout(const QString& text) const {
    const std::optional<QGlyphRun> run = GlyphsOf(text);
    if (!run) {
        return false;
    }
    QList<quint32> glyphs;
    QList<QPointF> positions;
    for (const QGlyphRun& r : LaidOut(text, m_geometry.option)->glyphRuns()) {
        glyphs += r.glyphIndexes();
        positions += r.positions();
    }
    return glyphs == run->glyphIndexes() && positions == run->positions();
}

bool TailLines::AsciiGlyphs(const QString& text, QList<quint32>& glyphs,
                            QList<QPointF>& advances) const {
    if (m_ascii.empty()) {
        return false;
    }
    glyphs.resize(text.size());
    advances.resize(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t u = text[i].unicode();
        if (u < kFirstAscii || u > kLastAscii) {
            return false;
        }
        const AsciiGlyph& g = m_ascii[u - kFirstAscii];
        glyphs[i] = g.index;
        advances[i] = QPointF(g.advance, 0);
    }
    return true;
}

void TailLines::LearnAscii() {
    // The glyph and advance of every printable ASCII character, asked once.
    m_ascii.clear();
    QString all;
    for (char16_t u = kFirstAscii; u <= kLastAscii; ++u) {
        all.append(QChar(u));
    }
    const QList<quint32> glyphs = m_raw.glyphIndexesForString(all);
    if (glyphs.size() != all.size() || glyphs.contains(0u)) {
        return; // not all there: every line asks the font
    }
    const QList<QPointF> advances = m_raw.advancesForGlyphIndexes(glyphs, kAdvances);
    for (qsizetype i = 0; i < glyphs.size(); ++i) {
        m_ascii.push_back({glyphs[i], advances[i].x()});
    }
}

std::unique_ptr<QTextLayout> TailLines::LaidOut(const QString& text,
                                                const QTextOption& option) const {
    auto layout = std::make_unique<QTextLayout>(text, m_geometry.font);
    layout->setTextOption(option);
    layout->setCacheEnabled(true);
    layout->beginLayout();
    qreal height = 0;
    for (QTextLine line = layout->createLine(); line.isValid(); line = layout->createLine()) {
        line.setLeadingIncluded(true);
        line.setLineWidth(m_geometry.lineWidth);
        line.setPosition(QPointF(m_geometry.margin, height));
        height += line.height();
    }
    layout->endLayout();
    return layout;
}

bool TailLines::Fits(const QTextLayout& layout) const {
    return layout.lineCount() == 1 && layout.lineAt(0).height() == m_geometry.lineHeight &&
           layout.lineAt(0).leading() >= 0;
}

void TailLines::Paint(QPainter& painter, const QRect& area, qreal x) const {
    qreal y = 0;
    for (const Laid* laid : m_shown) {
        const qreal bottom = y + m_geometry.lineHeight;
        if (bottom >= area.top() && y <= area.bottom()) {
            if (laid->run) {
                painter.drawGlyphRun(QPointF(x, y), *laid->run);
            } else {
                laid->layout->draw(&painter, QPointF(x, y), {}, area);
            }
        }
        if (y > area.bottom()) {
            break;
        }
        y = bottom;
    }
}

} // namespace ruvo
