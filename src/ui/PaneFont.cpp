#include "ui/PaneFont.h"

namespace ruvo {

QFont PaneFont() {
    QFont font;
    font.setFamilies({QStringLiteral("MS PGothic"), QStringLiteral("IPAPGothic")});
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

QFont DialogFont() {
    QFont font = PaneFont();
    font.setPointSize(9);
    return font;
}

} // namespace ruvo
