#pragma once
// Keeps the shaped glyphs of the lines a text widget shows, so a repaint of a
// line that did not change draws it from its glyphs instead of shaping its
// text again.
//
// Qt's text layouts throw their glyphs away after every layout and every draw
// unless caching is enabled on them, so a plain-text widget shapes each visible
// line (font matching, HarfBuzz) at every paint. Before a paint, the blocks
// it will draw are kept (KeepPainted), and so are the last lines of new text
// before the layout shapes them (KeepNew): their layouts keep their glyphs
// from then on. Only the blocks taken most recently keep them: once more than
// the capacity are held, the oldest go back to Qt's default and give their
// glyphs up at their next layout or draw (and are taken again if painted
// again). A block that changed is laid out anew by the widget, and its glyphs
// follow the new text.
//
// A block that was removed is never touched again: asking it for its layout
// would make one that nobody frees, and its place may hold a new block by
// then. Each block taken carries a mark (its user data) that the document
// deletes with the block, which tells the cache that it went.
//
// UI thread only; nothing here fails.

#include <QRect>
#include <QTextBlock>

#include <cstddef>
#include <deque>
#include <functional>
#include <memory>

class QTextDocument;

namespace ruvo {

class LineLayoutCache {
public:
    explicit LineLayoutCache(std::size_t capacity = 512) : m_capacity(capacity) {}

    // The block is about to be painted.
    void Keep(const QTextBlock& block);
    // Before a paint of area: the blocks from first on that meet it (box gives
    // a block's rectangle in the same coordinates).
    void KeepPainted(const QTextBlock& first, const QRect& area,
                     const std::function<QRectF(const QTextBlock&)>& box);
    // Before the layout lays out `added` new characters from position: the
    // last `lines` blocks of them keep the glyphs it shapes for them, so their
    // first paint does not shape them again (only the last lines of a long
    // change can be on screen).
    void KeepNew(const QTextDocument& document, int position, int added, int lines);
    // Forgets every block (the document was replaced).
    void Clear() { m_blocks.clear(); }
    std::size_t Size() const { return m_blocks.size(); }

private:
    class Mark;
    struct Kept {
        QTextBlock block;
        std::shared_ptr<bool> gone; // set when the document deletes the block
    };

    std::size_t m_capacity;
    std::deque<Kept> m_blocks; // oldest first
};

} // namespace ruvo
