#include "edit/LineLayoutCache.h"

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

} // namespace ruvo
