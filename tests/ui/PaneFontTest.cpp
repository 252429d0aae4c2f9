// The pane font lays lines out without text shaping, and that must not change
// a single glyph or position: each sample line is laid out with the pane font
// and with the same font shaped as usual, and the glyph runs compared.

#include "ui/PaneFont.h"

#include <QGlyphRun>
#include <QTextLayout>
#include <QtTest>

#include <algorithm>
#include <tuple>
#include <vector>

namespace ruvo {
namespace {

// Each glyph of the line: its font, glyph index and position, in an order
// that does not depend on the order of the runs (which follows a hash).
using Glyph = std::tuple<QString, quint32, qreal, qreal>;

std::vector<Glyph> Glyphs(const QString& text, const QFont& font) {
    QTextLayout layout(text, font);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    line.setLineWidth(100000);
    layout.endLayout();
    std::vector<Glyph> glyphs;
    for (const QGlyphRun& run : layout.glyphRuns()) {
        const QString face =
            run.rawFont().familyName() + QLatin1Char('/') + run.rawFont().styleName();
        const QList<quint32> indexes = run.glyphIndexes();
        const QList<QPointF> positions = run.positions();
        for (qsizetype i = 0; i < indexes.size(); ++i) {
            glyphs.emplace_back(face, indexes[i], positions[i].x(), positions[i].y());
        }
    }
    std::sort(glyphs.begin(), glyphs.end(), [](const Glyph& a, const Glyph& b) {
        return std::tie(std::get<2>(a), std::get<0>(a)) < std::tie(std::get<2>(b), std::get<0>(b));
    });
    return glyphs;
}

} // namespace

class PaneFontTest : public QObject {
    Q_OBJECT
private slots:
    void unshapedLinesLookTheSame_data() {
        QTest::addColumn<QString>("text");
        QTest::newRow("ascii") << QStringLiteral(
            "00001234 T= 12.3 V= 4.567 status OK the quick brown fox jumps fi ffi AV To Wa");
        QTest::newRow("punctuation")
            << QStringLiteral("!\"#$%&'()*+,-./:;<=>?@[\\]^_`{|}~ 0123456789");
        QTest::newRow("control names") << QStringLiteral("<STX>ABC<ETX><CR><LF><ff><NUL><DEL>");
        QTest::newRow("hex") << QStringLiteral("0D 0A 41 42 43 FF 00 7F 80 9F E0 FC");
        QTest::newRow("half-width katakana") << QString::fromUtf8("ｱｲｳｴｵ ｶﾞｷﾞｸﾞ ﾊﾟﾋﾟ ｰ｡｢｣､･ﾞﾟ");
        QTest::newRow("kanji and kana")
            << QString::fromUtf8("受信データ　送信しました。漢字ひらがなカタカナ");
        QTest::newRow("symbols") << QString::fromUtf8("①②③ ㈱ № ℡ ∑ ∮ ≒ ≡ ∫ ～ ￥ ＼ ￤ ＇ ＂");
        QTest::newRow("mixed") << QString::fromUtf8("ID=ｱｲｳ 温度=23.5℃ <CR><LF>");
    }
    void unshapedLinesLookTheSame() {
        QFETCH(QString, text);
        const QFont pane = PaneFont();
        QVERIFY(pane.styleStrategy() & QFont::PreferNoShaping);
        QFont shaped = pane;
        shaped.setStyleStrategy(
            QFont::StyleStrategy(pane.styleStrategy() & ~QFont::PreferNoShaping));
        const std::vector<Glyph> a = Glyphs(text, pane);
        QVERIFY(!a.empty());
        QVERIFY(a == Glyphs(text, shaped));
    }
};

} // namespace ruvo

QTEST_MAIN(ruvo::PaneFontTest)
#include "PaneFontTest.moc"
