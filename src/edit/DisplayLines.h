#pragma once
// The displayed lines of a pane as its layout has them: a block that the
// widget wraps counts as several lines. Line numbers and widget positions are
// read from the layout itself, so they always agree with what is shown; the
// byte map (ByteCharMap.h) turns them into byte positions. The first line of
// each block is counted once and kept until Invalidate (any change of text,
// width or font). A line past the last has no range (Range gives false,
// FirstByte -1, Bytes nothing); nothing else fails. UI thread only.

#include "edit/ByteCharMap.h"

#include <string>
#include <vector>

class QTextDocument;

namespace ruvo {

class DisplayLines {
public:
    DisplayLines(const QTextDocument* document, const ByteCharMap* map)
        : m_document(document), m_map(map) {}

    void Invalidate() { m_valid = false; }
    // Number of displayed lines, at least 1.
    int Count() const;
    // The displayed line that holds widget position pos.
    int LineOf(int pos) const;
    // Widget positions [start, end) of the characters of displayed line
    // `line`; false when there is no such line.
    bool Range(int line, int& start, int& end) const;

    // ---- in bytes ----
    int LineOfByte(int pos) const { return LineOf(m_map->CharFromByte(pos)); }
    // First byte of displayed line `line`; -1 when there is no such line.
    int FirstByte(int line) const;
    // Bytes of displayed line `line` without its break; empty past the last.
    std::string Bytes(int line) const;
    int ByteLength(int line) const { return static_cast<int>(Bytes(line).size()); }
    // The bytes that widget positions [start, end) leave unselected on the
    // lines they touch.
    int UnselectedBytes(int start, int end) const;

private:
    void Build() const;

    const QTextDocument* m_document;
    const ByteCharMap* m_map;
    // First displayed line of each block.
    mutable std::vector<int> m_blockFirstLine;
    mutable int m_count = 1;
    mutable bool m_valid = false;
};

} // namespace ruvo
