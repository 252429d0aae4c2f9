#include "ui/PaneFont.h"

namespace ruvo {

QFont PaneFont() {
    QFont font;
    font.setFamilies({QStringLiteral("MS PGothic"), QStringLiteral("IPAPGothic")});
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

} // namespace ruvo
