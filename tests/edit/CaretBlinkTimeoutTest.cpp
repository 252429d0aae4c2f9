// The caret stops blinking after a spell without input (the application's
// flash time reads 0) and blinks again at the next key or click, in an edit
// view and in a line edit alike; the typed key still arrives.

#include "edit/CaretBlinkTimeout.h"

#include <QGuiApplication>
#include <QLineEdit>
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
        auto* blink = new CaretBlinkTimeout(30, &view);
        view.show();
        view.activateWindow();
        view.setFocus();
        QVERIFY(QTest::qWaitForWindowActive(&view));
        QTRY_VERIFY(view.hasFocus());
        QTRY_VERIFY(blink->IsStopped());
        QCOMPARE(QGuiApplication::styleHints()->cursorFlashTime(), 0);
        QTest::keyClick(&view, Qt::Key_A);
        QVERIFY(!blink->IsStopped());
        QCOMPARE(QGuiApplication::styleHints()->cursorFlashTime(), 1000);
        QCOMPARE(view.toPlainText(), QStringLiteral("a"));
        QTRY_VERIFY(blink->IsStopped());
        QTest::mouseClick(view.viewport(), Qt::LeftButton);
        QVERIFY(!blink->IsStopped());

        // The caret of any focus widget: a line edit's too.
        QLineEdit line;
        line.show();
        line.activateWindow();
        line.setFocus();
        QVERIFY(QTest::qWaitForWindowActive(&line));
        QTRY_VERIFY(line.hasFocus());
        QTRY_VERIFY(blink->IsStopped());
        QTest::keyClick(&line, Qt::Key_B);
        QVERIFY(!blink->IsStopped());
        QCOMPARE(line.text(), QStringLiteral("b"));
    }
};

} // namespace ruvo

QTEST_MAIN(ruvo::CaretBlinkTimeoutTest)
#include "CaretBlinkTimeoutTest.moc"
