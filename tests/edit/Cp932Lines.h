#pragma once
// CP932 text lines as a Japanese device prints them, for tests that stream
// into a pane: kana, kanji, half-width katakana and ASCII, each line ended by
// CR LF. Among them are double-byte characters whose trail byte is an ASCII
// character ("ス" 83 58, "ソ" 83 5C, "ー" 81 5B, "表" 95 5C) or itself a lead
// byte ("亜" 88 9F), so a character cut in two reads as something else on
// each side.

#include "ui/Cp932Codec.h"

#include <QString>

#include <string>

namespace ruvo {

inline std::string Cp932Lines(int first, int n) {
    std::string out;
    for (int i = first; i < first + n; ++i) {
        const QString line =
            QStringLiteral("%1 受信ﾃﾞｰﾀ ｽﾃｰﾀｽ=OK 表示ソフト 亜鉛 ステータス かな%2\r\n")
                .arg(i, 3, 10, QLatin1Char('0'))
                .arg(i % 7);
        out += cp932::FromQString(line);
    }
    return out;
}

} // namespace ruvo
