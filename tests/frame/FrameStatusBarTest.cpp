// The lock-key panes of the status bar follow the X server's indicators by
// its events alone, on a machine without keyboard LEDs (an empty LED folder),
// and a server that goes away leaves them off without ending the program.

#include "frame/FrameStatusBar.h"
#include "TestXServer.h"
#include "frame/KeyLockState.h"
#include "resources/CommandIds.h"

#include <QLabel>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using namespace ruvo;
using ruvo::test::SetCapsLock;
using ruvo::test::XServer;

class FrameStatusBarTest : public QObject {
    Q_OBJECT

private slots:
    void capsPaneFollowsTheXServer() {
        XServer server;
        if (server.Display().empty()) {
            QSKIP("no Xvfb to run");
        }
        QTemporaryDir noLeds;
        QVERIFY(noLeds.isValid());
        FrameStatusBar bar(nullptr, std::make_unique<KeyLockState>(noLeds.path().toStdString(),
                                                                   server.Display().c_str()));
        QCOMPARE(bar.Locks().SourceOf(KeyLockState::Lock::Caps), KeyLockState::Source::XServer);
        QVERIFY(!bar.IsIndicatorOn(ID_INDICATOR_CAPS));

        // Nothing but the event loop runs: the server's event does it.
        QVERIFY(SetCapsLock(server.Display(), true));
        QTRY_VERIFY_WITH_TIMEOUT(bar.IsIndicatorOn(ID_INDICATOR_CAPS), 20000);
        QCOMPARE(bar.Indicator(ID_INDICATOR_CAPS)->text(), QStringLiteral("CAP"));
        QVERIFY(!bar.IsIndicatorOn(ID_INDICATOR_NUM));
        QVERIFY(SetCapsLock(server.Display(), false));
        QTRY_VERIFY_WITH_TIMEOUT(!bar.IsIndicatorOn(ID_INDICATOR_CAPS), 20000);

        QVERIFY(SetCapsLock(server.Display(), true));
        QTRY_VERIFY_WITH_TIMEOUT(bar.IsIndicatorOn(ID_INDICATOR_CAPS), 20000);
        server.Stop();
        QTRY_VERIFY_WITH_TIMEOUT(!bar.IsIndicatorOn(ID_INDICATOR_CAPS), 20000);
        QCOMPARE(bar.Locks().EventFd(), -1);
        QCOMPARE(bar.Indicator(ID_INDICATOR_CAPS)->text(), QString());
    }
};

QTEST_MAIN(FrameStatusBarTest)
#include "FrameStatusBarTest.moc"
