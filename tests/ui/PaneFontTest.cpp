// The pane font lays lines out without text shaping, and that must not change
// a single glyph or position: each sample line is laid out with the pane font
// and with the same font shaped as usual, and the glyph runs compared.

#include "ui/PaneFont.h"

#include <QGlyphRun>
#include <QTextLayout>
#include <QtTest>

namespace ruvo {
namespace {

QList<QGlyphRun> Runs(const QString& text, const QFont& font) {
    QTextLayout layout(text, font);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    line.setLineWidth(100000);
    layout.endLayout();
    return layout.glyphRuns();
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
        const QList<QGlyphRun> a = Runs(text, pane);
        const QList<QGlyphRun> b = Runs(text, shaped);
        QCOMPARE(a.size(), b.size());
        for (qsizetype i = 0; i < a.size(); ++i) {
            QCOMPARE(a[i].glyphIndexes(), b[i].glyphIndexes());
            QCOMPARE(a[i].positions(), b[i].positions());
        }
    }
};

} // namespace ruvo

QTEST_MAIN(ruvo::PaneFontTest)
#include "PaneFontTest.moc"
