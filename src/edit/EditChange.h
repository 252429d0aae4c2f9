#pragma once
// One replacement of a pane's text, planned against the text as it stands:
// which characters and bytes it replaces, its new bytes, and the widget
// characters that show them.
//
// The range is widened so that the text reads the way the whole text given at
// once would, however its bytes came: a character cut by the range is read
// again from its remaining bytes, a lone CR or lone lead byte just before the
// range is read together with the new bytes (CR LF always forms one break, a
// lead byte pairs with the trail byte that comes in the next piece), and the
// characters after the range that the new bytes read into are read anew up
// to where a character ends as it ended before. A change that reaches the end
// of the text also takes in the start of the line it begins in and wraps that
// line anew together with the new text. The widget characters at both ends
// that the widget already shows (a CR or LF that stays a break, the unchanged
// start of a wrapped line) are counted in keepHead and keepTail, so the widget
// need not be rewritten there.
//
// Byte ranges are clamped to the text; character ranges must lie within the
// map. Nothing here fails. UI thread only (the decoder is Qt's).

#include "edit/ByteCharMap.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace ruvo {

class EditChange {
public:
    // Puts soft breaks into a run of widget characters (see SoftWrapper.h).
    using WrapFn = std::function<void(QString& chars, std::vector<std::int32_t>& starts)>;

    // Replaces bytes [byteStart, byteEnd) (clamped) with `bytes`.
    static EditChange ForBytes(const ByteCharMap& map, int byteStart, int byteEnd,
                               std::string_view bytes, const WrapFn& wrap);
    // Replaces characters [c0, c1) with head + bytes + tail.
    static EditChange ForChars(const ByteCharMap& map, int c0, int c1, std::string_view head,
                               std::string_view bytes, std::string_view tail, const WrapFn& wrap);

    // The widget character of map's character c; a hard break gives
    // QChar::ParagraphSeparator (what the widget reports for one), and so
    // does a soft break.
    static QChar ShownChar(const ByteCharMap& map, int c);
    // The widget characters [c0, c1) as the widget holds them, every break
    // (hard or soft) as '\n'.
    static QString WidgetText(const ByteCharMap& map, int c0, int c1);
    // Appends the widget characters [c0, c1) without the soft breaks to out
    // (hard breaks as '\n') and, when starts is given, the first byte of each.
    static void TextWithoutSoftBreaks(const ByteCharMap& map, int c0, int c1, QString& out,
                                      std::vector<std::int32_t>* starts);

    // The widget characters to write in place of what the widget shows for
    // the range, without the kept ones; breaks as '\n'.
    QString NewShownText() const;
    // How many characters the widget shows for the range before the change.
    int OldShownLength() const { return (c1 - c0) - keepHead - keepTail; }

    int c0 = 0, c1 = 0;               // characters replaced
    std::string bytes;                // their new bytes
    QString widget;                   // the new characters ('\n' for breaks)
    std::vector<std::int32_t> starts; // first byte of each, relative to c0's byte
    int keepHead = 0, keepTail = 0;   // characters of widget already shown

private:
    // Takes in the start of the line and wraps it with the new text.
    void WrapLine(const ByteCharMap& map, const WrapFn& wrap);
};

} // namespace ruvo
