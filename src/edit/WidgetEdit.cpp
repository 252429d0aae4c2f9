/*
 * Narrows a reported change to the characters that differ by trimming equal ones from both ends.
 * Old characters and bytes come from the map, new ones from the document, so the map must not have
 * taken the edit yet.
 */
#include "edit/WidgetEdit.h"

#include "edit/EditChange.h"

#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>

namespace ruvo {

WidgetEdit::WidgetEdit(const QTextDocument& document, const ByteCharMap& map, int position,
                       int charsRemoved)
    : pos(position), removed(charsRemoved) {
    const int oldCount = map.CharCount();
    // Qt counts the final paragraph separator too, which the map's text does not have.
    const int newCount = document.characterCount() - 1;
    if (pos < 0 || pos > oldCount) {
        pos = 0;
        removed = oldCount;
    }
    removed = std::clamp(removed, 0, oldCount - pos);
    // Derived from the totals: 10 characters before, 2 removed and 11 now make 3 added.
    int added = newCount - (oldCount - removed);
    if (added < 0) {
        pos = 0;
        removed = oldCount;
        added = newCount;
    }
    QTextCursor cursor(const_cast<QTextDocument*>(&document));
    cursor.setPosition(pos);
    cursor.setPosition(pos + added, QTextCursor::KeepAnchor);
    const QString now = cursor.selectedText();
    int head = 0;
    while (head < removed && head < added && now[head] == EditChange::ShownChar(map, pos + head)) {
        ++head;
    }
    int tail = 0;
    // The tail may not reach into the head: "aa" becoming "aaa" gives head 2, tail 0 and one 'a'
    // inserted.
    while (tail < removed - head && tail < added - head &&
           now[added - 1 - tail] == EditChange::ShownChar(map, pos + removed - 1 - tail)) {
        ++tail;
    }
    pos += head;
    removed -= head + tail;
    text = now.mid(head, added - head - tail);
}

std::string WidgetEdit::RemovedBytes(const ByteCharMap& map) const {
    const int b0 = map.CharByte(pos);
    const int b1 = map.CharByte(pos + removed);
    return map.Bytes().substr(static_cast<std::size_t>(b0), static_cast<std::size_t>(b1 - b0));
}

} // namespace ruvo
