// The coloured indicator control painted for real on the offscreen platform:
// what it shows before and after SetColors, and its click.

#include "ui/ColorStatic.h"

#include <QImage>
#include <QSignalSpy>
#include <QtTest>

using namespace ruvo;

class ColorStaticTest : public QObject {
    Q_OBJECT

private:
    // The pixels inside the one-pixel border that are not the background.
    static int OtherPixels(const QImage& image, const QColor& back, bool& textSeen,
                           const QColor& text) {
        int others = 0;
        for (int y = 1; y < image.height() - 1; ++y) {
            for (int x = 1; x < image.width() - 1; ++x) {
                const QColor pixel = image.pixelColor(x, y);
                if (pixel == text) {
                    textSeen = true;
                }
                if (pixel != back) {
                    ++others;
                }
            }
        }
        return others;
    }
    // The rows above and below the caption: background only, no gap.
    static bool MarginRowsAre(const QImage& image, const QColor& back) {
        for (int y : {1, 2, image.height() - 3, image.height() - 2}) {
            for (int x = 1; x < image.width() - 1; ++x) {
                if (image.pixelColor(x, y) != back) {
                    return false;
                }
            }
        }
        return true;
    }

private slots:
    void neverColouredShowsBlackOnButtonFace() {
        CColorStatic lamp(QStringLiteral("CTS"));
        lamp.resize(60, 40);
        const QColor face = lamp.palette().color(QPalette::Button);
        QCOMPARE(lamp.TextColor(), QColor(Qt::black));
        QCOMPARE(lamp.BackColor(), face);
        const QImage image = lamp.grab().toImage();
        bool textSeen = false;
        QVERIFY(OtherPixels(image, face, textSeen, QColor(Qt::black)) > 0);
        QVERIFY(textSeen);
        QVERIFY(MarginRowsAre(image, face));
    }

    void setColorsRepaintsTextAndTheWholeArea() {
        CColorStatic lamp(QStringLiteral("RTS"));
        lamp.resize(60, 40);
        const QColor red(255, 0, 0);
        const QColor green(0, 255, 0);
        lamp.SetColors(red, green);
        const QImage image = lamp.grab().toImage();
        bool textSeen = false;
        const int others = OtherPixels(image, green, textSeen, red);
        QVERIFY(textSeen);
        // The caption covers a small part; everything else is the new colour.
        QVERIFY(others < (image.width() - 2) * (image.height() - 2) / 3);
        QVERIFY(MarginRowsAre(image, green));
        // Back to the off colours.
        lamp.SetColors(Qt::white, QColor(80, 80, 80));
        QVERIFY(MarginRowsAre(lamp.grab().toImage(), QColor(80, 80, 80)));
    }

    void clickIsAPressAndReleaseOnTheControl() {
        CColorStatic lamp(QStringLiteral("DTR"));
        lamp.resize(60, 40);
        lamp.show();
        QSignalSpy clicked(&lamp, &CColorStatic::clicked);
        QTest::mouseClick(&lamp, Qt::LeftButton);
        QCOMPARE(clicked.count(), 1);
        QTest::mouseClick(&lamp, Qt::RightButton);
        QCOMPARE(clicked.count(), 1);
        // Released outside: no click.
        QTest::mousePress(&lamp, Qt::LeftButton, {}, QPoint(5, 5));
        QTest::mouseRelease(&lamp, Qt::LeftButton, {}, QPoint(200, 200));
        QCOMPARE(clicked.count(), 1);
    }
};

QTEST_MAIN(ColorStaticTest)
#include "ColorStaticTest.moc"
