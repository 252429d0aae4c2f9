#include "ui/PaneFont.h"

namespace ruvo {

QFont PaneFont() {
    QFont font;
    font.setFamilies({QStringLiteral("MS PGothic"), QStringLiteral("IPAPGothic")});
    font.setHintingPreference(QFont::PreferNoHinting);
    // Nothing CP932 can hold needs shaping (no ligatures, marks or scripts
    // that join): glyphs are looked up directly, which makes laying out a new
    // line several times cheaper at the same result.
    font.setStyleStrategy(QFont::PreferNoShaping);
    return font;
}

QFont DialogFont() {
    QFont font = PaneFont();
    font.setPointSize(9);
    return font;
}

} // namespace ruvo
