#pragma once
// The font of the two panes and of the bars that match them: "MS PGothic",
// then its metric twin "IPAPGothic", then the default; unhinted, since hinting
// makes the first drawing of each ideograph several times dearer and received
// text can bring thousands of them at once.

#include <QFont>
#include <QStringList>

namespace ruvo {

QFont PaneFont();
// The font of the dialogs and bars laid out like the dialog templates: the
// pane font at 9 points.
QFont DialogFont();

} // namespace ruvo
