#pragma once
// The displayed lines of a plain text document as its layout has them: a
// block that the widget wraps counts as several lines. Line numbers and
// widget positions are read from the layout itself, so they always agree with
// what is shown. The first line of each block is counted once and kept until
// Invalidate (any change of text, width or font). UI thread only.

#include <vector>

class QTextDocument;

namespace ruvo {

class DisplayLines {
public:
    explicit DisplayLines(const QTextDocument* document) : m_document(document) {}

    void Invalidate() { m_valid = false; }
    // Number of displayed lines, at least 1.
    int Count() const;
    // The displayed line that holds widget position pos.
    int LineOf(int pos) const;
    // Widget positions [start, end) of the characters of displayed line
    // `line`; false when there is no such line.
    bool Range(int line, int& start, int& end) const;

private:
    void Build() const;

    const QTextDocument* m_document;
    // First displayed line of each block.
    mutable std::vector<int> m_blockFirstLine;
    mutable int m_count = 1;
    mutable bool m_valid = false;
};

} // namespace ruvo
