// The caret stops blinking after a spell without input and blinks again at
// the next key or click; the flash time other widgets see is left as it was.

#include "ui/CaretBlinkTimeout.h"

#include <QGuiApplication>
#include <QPlainTextEdit>
#include <QStyleHints>
#include <QtTest>

namespace ruvo {

class CaretBlinkTimeoutTest : public QObject {
    Q_OBJECT
private slots:
    void stopsAfterASpellWithoutInputAndBlinksAgainOnInput() {
        QGuiApplication::styleHints()->setCursorFlashTime(1000);
        QPlainTextEdit view;
        auto* blink = new CCaretBlinkTimeout(&view, 30);
        view.show();
        view.activateWindow();
        view.setFocus();
        QVERIFY(QTest::qWaitForWindowActive(&view));
        QTRY_VERIFY(view.hasFocus());
        QTRY_VERIFY(blink->IsStopped());
        QCOMPARE(QGuiApplication::styleHints()->cursorFlashTime(), 1000);
        QTest::keyClick(&view, Qt::Key_A);
        QVERIFY(!blink->IsStopped());
        QCOMPARE(view.toPlainText(), QStringLiteral("a"));
        QTRY_VERIFY(blink->IsStopped());
        QTest::mouseClick(view.viewport(), Qt::LeftButton);
        QVERIFY(!blink->IsStopped());
    }
};

} // namespace ruvo

QTEST_MAIN(ruvo::CaretBlinkTimeoutTest)
#include "CaretBlinkTimeoutTest.moc"
