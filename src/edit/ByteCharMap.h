#pragma once
// Which bytes of a pane's text make up each character its widget shows.
//
// The text is kept as CP932 bytes (the truth); the widget shows one UTF-16
// unit per character. A character is one byte, a double-byte pair, or CR LF;
// the map keeps, for each widget character in order, the byte at which it
// begins. A soft break (a line end that wrapping put in) is a widget
// character that stands for no byte: it begins where the character after it
// begins. So character c covers the bytes [CharByte(c), CharByte(c + 1)),
// which is empty exactly for a soft break.
//
// How the bytes divide into characters is decided by the caller (the CP932
// decoder); the map only records it. The starts share one offset, so a change
// at the front (received data trimmed away) moves every later start at once
// instead of one by one, and characters that leave at the front only move the
// first live start (the dead ones are dropped once they are as many as the
// live ones); appends and trims cost only the characters they touch.
//
// Positions beyond either end are clamped; nothing here fails. Not thread safe.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace ruvo {

class ByteCharMap {
public:
    const std::string& Bytes() const { return m_bytes; }
    int Size() const { return static_cast<int>(m_bytes.size()); }
    int CharCount() const { return static_cast<int>(m_starts.size() - m_head); }

    // First byte of character c; Size() from CharCount() on.
    int CharByte(int c) const;
    // The bytes of character c (empty for a soft break or past the end).
    std::string_view CharBytes(int c) const;
    bool IsSoftBreak(int c) const;
    // A hard line break: a character that begins with CR or LF.
    bool IsHardBreak(int c) const;
    // The character that holds byte b. Byte 0 (and before) gives the first
    // character after any soft breaks in front of it; Size() and beyond give
    // CharCount().
    int CharFromByte(int b) const;
    // CharByte of c clamped to [0, CharCount()].
    int ByteFromChar(int c) const;
    // First character of the line (ended by a hard or soft break) that holds
    // character c.
    int LineStart(int c) const;

    // Replaces characters [c0, c1) and their bytes with `bytes`, whose
    // characters begin at `starts` (offsets into `bytes`, ascending).
    void Replace(int c0, int c1, std::string_view bytes, const std::vector<std::int32_t>& starts);
    // Divides the same bytes anew: starts are byte positions in the text.
    void SetStarts(std::vector<std::int32_t> starts);

private:
    std::int32_t& Start(int c) { return m_starts[m_head + static_cast<std::size_t>(c)]; }
    std::int32_t Start(int c) const { return m_starts[m_head + static_cast<std::size_t>(c)]; }
    // Drops the first n characters' starts.
    void DropFront(int n);

    std::string m_bytes;
    // Byte index + m_shift at which each widget character begins, from m_head
    // on (entries before it belong to characters that have left).
    std::vector<std::int32_t> m_starts;
    std::size_t m_head = 0;
    std::int32_t m_shift = 0;
};

} // namespace ruvo
