#include "edit/LineLayoutCache.h"

#include <QTextDocument>
#include <QTextLayout>

namespace ruvo {

void LineLayoutCache::Keep(const QTextBlock& block) {
    QTextLayout* layout = block.isValid() ? block.layout() : nullptr;
    if (layout == nullptr || layout->cacheEnabled()) {
        return; // kept already (a block given up is taken again when painted again)
    }
    layout->setCacheEnabled(true);
    m_blocks.push_back(block);
    while (m_blocks.size() > m_capacity) {
        const QTextBlock old = m_blocks.front();
        m_blocks.pop_front();
        if (old.isValid() && old.layout() != nullptr) {
            old.layout()->setCacheEnabled(false);
        }
    }
}

void LineLayoutCache::KeepPainted(const QTextBlock& first, const QRect& area,
                                  const std::function<QRectF(const QTextBlock&)>& box) {
    for (QTextBlock block = first; block.isValid(); block = block.next()) {
        const QRectF rect = box(block);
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
