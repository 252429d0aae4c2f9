#pragma once
// An edit the widget made by itself (typing, paste, cut, Delete), read back
// from its document against the characters the byte map last gave it: which
// characters it replaced and with what. The counts the document reports can be
// too wide (a format change reports the whole text); they are trimmed to the
// characters that really differ. Nothing here fails. UI thread only.

#include "edit/ByteCharMap.h"

#include <QString>

#include <string>

class QTextDocument;

namespace ruvo {

class WidgetEdit {
public:
    // position and charsRemoved as QTextDocument::contentsChange gives them.
    WidgetEdit(const QTextDocument& document, const ByteCharMap& map, int position,
               int charsRemoved);

    bool IsEmpty() const { return removed == 0 && text.isEmpty(); }
    // The bytes of the characters replaced (map as it was before the edit).
    std::string RemovedBytes(const ByteCharMap& map) const;

    int pos = 0;     // first character replaced
    int removed = 0; // characters replaced
    QString text;    // the widget characters now in their place
};

} // namespace ruvo
