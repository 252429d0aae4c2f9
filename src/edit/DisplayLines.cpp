/*
 * Numbers the lines as displayed, wrapped ones included, and turns a line number into widget
 * positions or bytes and back. Build lays out the blocks and notes the first line number of each;
 * the queries call it first, directly or through Range and LineOf, and it returns at once while
 * m_valid holds. Positions come from the document and bytes from the map, so both must show the
 * same text.
 */
#include "edit/DisplayLines.h"

#include <QPlainTextDocumentLayout>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

#include <algorithm>

namespace ruvo {

void DisplayLines::Build() const {
    if (m_valid) {
        return;
    }
    auto* layout = qobject_cast<QPlainTextDocumentLayout*>(m_document->documentLayout());
    m_blockFirstLine.clear();
    m_blockFirstLine.reserve(static_cast<std::size_t>(m_document->blockCount()));
    int line = 0;
    for (QTextBlock block = m_document->begin(); block.isValid(); block = block.next()) {
        m_blockFirstLine.push_back(line);
        // The layout makes a block's lines only when needed; without this, lineCount could be 0
        // for blocks not shown yet.
        if (layout != nullptr) {
            layout->ensureBlockLayout(block);
        }
        // A block without lines still takes one. Blocks of 1, 3 and 2 lines start at 0, 1 and 4,
        // and the count is 6.
        line += std::max(1, block.layout()->lineCount());
    }
    m_count = std::max(1, line);
    m_valid = true;
}

int DisplayLines::Count() const {
    Build();
    return m_count;
}

int DisplayLines::LineOf(int pos) const {
    Build();
    QTextBlock block = m_document->findBlock(pos);
    if (!block.isValid()) {
        block = m_document->lastBlock();
    }
    const std::size_t number = static_cast<std::size_t>(block.blockNumber());
    if (number >= m_blockFirstLine.size()) {
        return m_count - 1;
    }
    const QTextLine line = block.layout()->lineForTextPosition(pos - block.position());
    return m_blockFirstLine[number] + (line.isValid() ? line.lineNumber() : 0);
}

bool DisplayLines::Range(int line, int& start, int& end) const {
    Build();
    if (line < 0 || line >= m_count) {
        return false;
    }
    auto it = std::upper_bound(m_blockFirstLine.begin(), m_blockFirstLine.end(), line);
    const int number = static_cast<int>(it - m_blockFirstLine.begin()) - 1;
    const QTextBlock block = m_document->findBlockByNumber(number);
    if (!block.isValid()) {
        return false;
    }
    const QTextLine textLine =
        block.layout()->lineAt(line - m_blockFirstLine[static_cast<std::size_t>(number)]);
    if (!textLine.isValid()) {
        start = end = block.position();
        return true;
    }
    // Text line positions count from the start of the block. The block's separator is not part of
    // the text line, so end stops before it.
    start = block.position() + textLine.textStart();
    end = start + textLine.textLength();
    return true;
}

int DisplayLines::FirstByte(int line) const {
    int start = 0, end = 0;
    if (!Range(line, start, end)) {
        return -1;
    }
    return m_map->ByteFromChar(start);
}

std::string DisplayLines::Bytes(int line) const {
    int start = 0, end = 0;
    if (!Range(line, start, end)) {
        return {};
    }
    const int b0 = m_map->ByteFromChar(start);
    const int b1 = m_map->ByteFromChar(end);
    return m_map->Bytes().substr(static_cast<std::size_t>(b0), static_cast<std::size_t>(b1 - b0));
}

int DisplayLines::UnselectedBytes(int start, int end) const {
    int firstStart = 0, firstEnd = 0, lastStart = 0, lastEnd = 0;
    Range(LineOf(start), firstStart, firstEnd);
    Range(LineOf(end), lastStart, lastEnd);
    const int before = m_map->ByteFromChar(start) - m_map->ByteFromChar(firstStart);
    const int after = m_map->ByteFromChar(lastEnd) - m_map->ByteFromChar(end);
    return std::max(0, before) + std::max(0, after);
}

} // namespace ruvo
