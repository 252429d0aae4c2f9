#pragma once
// The font of the two panes and of the bars that match them: "MS PGothic",
// then its metric twin "IPAPGothic", then the default; unhinted, since hinting
// makes the first drawing of each ideograph several times dearer and received
// text can bring thousands of them at once; without text shaping, since no
// CP932 text needs it and shaping was most of the cost of laying out a line.

#include <QFont>
#include <QStringList>

namespace ruvo {

QFont PaneFont();
// The font of the dialogs and bars laid out like the dialog templates: the
// pane font at 9 points.
QFont DialogFont();

} // namespace ruvo
