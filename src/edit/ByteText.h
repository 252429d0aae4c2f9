#pragma once
// A pane's text as the edit view keeps it: the CP932 bytes with the map of
// the widget characters that show them (ByteCharMap.h), and the widget's
// document, kept showing them.
//
// Every change of the bytes is planned against the map (EditChange.h) and
// soft-wrapped at the view's width (SoftWrapper.h), made in the map and
// written into the document, and only where the document shows something
// else. An edit the widget made by itself (typing, paste, cut, Delete) is read
// back (WidgetEdit.h), made in the bytes and corrected in the document where
// the bytes read differently. The document's displayed lines (DisplayLines.h)
// are counted anew after each change written. While a pane follows a stream
// quietly (FollowTail.h) only the map changes, and Rewrite brings the
// document up to it.
//
// Positions beyond the text are clamped; nothing here fails. UI thread only.

#include "edit/ByteCharMap.h"
#include "edit/ByteUndoStack.h"
#include "edit/DisplayLines.h"
#include "edit/EditChange.h"
#include "edit/EditInput.h"
#include "edit/SoftWrapper.h"

#include <QtGlobal>

#include <string_view>

class QPlainTextEdit;

namespace ruvo {

class ByteText {
public:
    explicit ByteText(QPlainTextEdit& view);

    const ByteCharMap& Map() const { return m_map; }
    // The map to change on its own, while the document is left behind.
    ByteCharMap& Map() { return m_map; }
    const DisplayLines& Lines() const { return m_lines; }
    // The lines must be counted anew (the width or the font changed).
    void InvalidateLines() { m_lines.Invalidate(); }
    // Whether the document is being changed from here: a change it reports
    // now is not the widget's own.
    bool Writing() const { return m_writing > 0; }

    // ---- wrapping ----
    // The room for a line in the view as it is now.
    qreal WrapWidth() const;
    // Forgets the widths of characters measured so far (the font changed).
    void ResetWrap() { m_wrapper.Reset(); }

    // ---- changes ----
    // A replacement of bytes [byteStart, byteEnd) (clamped) by bytes.
    EditChange Plan(int byteStart, int byteEnd, std::string_view bytes) const;
    // Makes that replacement in the map and the document.
    void Replace(int byteStart, int byteEnd, std::string_view bytes);
    // Replace(0, front, {}), then text at the end: two edits, the widget
    // hearing of the new size once, after both (bytes > 0, text not empty).
    void ReplaceFrontAndEnd(int front, std::string_view text);
    // Wraps the whole text anew at the view's width.
    void Rewrap();
    // Writes the whole map into the document, which was left behind; the
    // widget's scroll bar is worked out anew (from where the widget stands).
    void Rewrite();
    // A change the document reported that the widget made by itself, carried
    // into the bytes; the undo step that takes it back (nothing removed or
    // added when the bytes stay as they were).
    ByteUndoStack::Step TakeWidgetEdit(int position, int charsRemoved, const EditInput& input);
    // A batch of changes is one edit of the document, reported at its end.
    void BeginEditBlock();
    void EndEditBlock();

private:
    EditChange::WrapFn Wrapper() const;
    // currentLength: how many characters the widget now shows in place of the
    // change's range, less the kept head and tail.
    void Write(const EditChange& change, int currentLength);

    QPlainTextEdit& m_view;
    ByteCharMap m_map;
    DisplayLines m_lines;
    SoftWrapper m_wrapper;
    int m_writing = 0; // > 0 while the document is changed from here
};

} // namespace ruvo
