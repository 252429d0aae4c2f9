/*
 * Turns on glyph caching in a block's layout and queues the block, oldest first, until the
 * capacity pushes it out. KeepPainted and KeepNew only choose blocks; Keep does the taking and the
 * giving up. The layout's own cache setting shows whether a block is taken, and a flag shared by
 * queue entry and Mark shows whether it still exists.
 */
#include "edit/LineLayoutCache.h"

#include <QTextDocument>
#include <QTextLayout>

namespace ruvo {

// The user data of a kept block: deleted with the block (or given back).
class LineLayoutCache::Mark : public QTextBlockUserData {
public:
    explicit Mark(std::shared_ptr<bool> gone) : m_gone(std::move(gone)) {}
    ~Mark() override { *m_gone = true; }
    Mark(const Mark&) = delete;
    Mark& operator=(const Mark&) = delete;

private:
    std::shared_ptr<bool> m_gone;
};

void LineLayoutCache::Keep(const QTextBlock& block) {
    QTextLayout* layout = block.isValid() ? block.layout() : nullptr;
    if (layout == nullptr || layout->cacheEnabled()) {
        return; // kept already (a block given up is taken again when painted again)
    }
    layout->setCacheEnabled(true);
    auto gone = std::make_shared<bool>(false);
    QTextBlock marked = block;
    marked.setUserData(new Mark(gone));
    m_blocks.push_back({block, std::move(gone)});
    while (m_blocks.size() > m_capacity) {
        Kept old = std::move(m_blocks.front());
        m_blocks.pop_front();
        if (!*old.gone) {
            old.block.layout()->setCacheEnabled(false);
            // Deletes the Mark, which sets the shared flag; this entry has already left the queue.
            old.block.setUserData(nullptr);
        }
    }
}

void LineLayoutCache::KeepPainted(const QTextBlock& first, const QRect& area,
                                  const std::function<QRectF(const QTextBlock&)>& box) {
    for (QTextBlock block = first; block.isValid(); block = block.next()) {
        const QRectF rect = box(block);
        // Blocks run from top to bottom, so the first one below the area ends the walk.
        if (rect.top() > area.bottom()) {
            break;
        }
        if (rect.bottom() >= area.top()) {
            Keep(block);
        }
    }
}

void LineLayoutCache::KeepNew(const QTextDocument& document, int position, int added, int lines) {
    if (added <= 0) {
        return;
    }
    const QTextBlock first = document.findBlock(position);
    // Walks back from the end: with lines = 3 and new text in blocks 10 to 20, it keeps 20, 19 and
    // 18.
    QTextBlock block = document.findBlock(position + added);
    for (int n = 0; block.isValid() && n < lines; ++n) {
        Keep(block);
        if (block == first) {
            break;
        }
        block = block.previous();
    }
}

} // namespace ruvo
