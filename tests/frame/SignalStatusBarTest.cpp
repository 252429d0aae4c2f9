// The signal status bar of the real main window with its modem status thread:
// on loop (RTS wired to CTS, DTR to DSR and DCD) the clicks on RTS and DTR and
// the input lamps that follow; on a pseudo-terminal (no modem lines) and on a
// port that is not open the inputs read off; the bar's toggle never leaves
// two polling threads.

#include "frame/SignalStatusBar.h"
#include "MessageRecorder.h"
#include "PtyPair.h"
#include "frame/FrameStatusBar.h"
#include "frame/MainFrame.h"
#include "port/ComPort.h"
#include "port/PortMap.h"
#include "receive/CommChannel.h"
#include "receive/ModemStatusThread.h"
#include "resources/CommandIds.h"
#include "resources/Utf8Text.h"
#include "ui/ColorStatic.h"
#include "ui/QtThreadWaiter.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QEnterEvent>
#include <QFile>
#include <QToolBar>
#include <QWindow>
#include <QtTest>

#include <memory>

using namespace ruvo;

namespace {

constexpr int kWaitMs = 10000;
constexpr ModemLamp kInputs[] = {ModemLamp::Cts, ModemLamp::Dsr, ModemLamp::Rng, ModemLamp::Rsd};

// The /proc/self/task folders of the modem status threads, found by their name.
QStringList ModemThreads() {
    QStringList found;
    const QDir tasks(QStringLiteral("/proc/self/task"));
    for (const QString& task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm(tasks.filePath(task + QStringLiteral("/comm")));
        if (comm.open(QIODevice::ReadOnly) &&
            comm.readAll().trimmed() == QByteArray(MODEM_THREAD_NAME)) {
            found << tasks.filePath(task);
        }
    }
    return found;
}

int ModemThreadCount() {
    return static_cast<int>(ModemThreads().size());
}

// How often the modem status threads have gone to sleep so far (each poll
// pause is one), from the kernel's count.
long ModemThreadSleeps() {
    long sleeps = 0;
    for (const QString& task : ModemThreads()) {
        QFile status(task + QStringLiteral("/status"));
        if (!status.open(QIODevice::ReadOnly)) {
            continue;
        }
        for (const QByteArray& line : status.readAll().split('\n')) {
            if (line.startsWith("voluntary_ctxt_switches:")) {
                sleeps += line.mid(line.indexOf(':') + 1).trimmed().toLong();
            }
        }
    }
    return sleeps;
}

} // namespace

class SignalStatusBarTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<test::MessageRecorder> m_recorder;
    std::unique_ptr<QtThreadWaiter> m_waiter;
    std::unique_ptr<test::PtyPair> m_pty;
    std::unique_ptr<CMainFrame> m_frame;

    CSignalStatusBar* Bar() const { return m_frame->SignalBar(); }
    bool On(ModemLamp lamp) const { return Bar()->IsLampOn(lamp); }
    void Click(ModemLamp lamp) { QTest::mouseClick(Bar()->Lamp(lamp), Qt::LeftButton); }
    static void SelectMainPort(WORD n) {
        GetComPort(GetMainComNo()).Close();
        SetMainComNo(n);
        GetComPort(n).Open(n);
    }

private slots:
    void initTestCase() {
        m_recorder = std::make_unique<test::MessageRecorder>();
        m_waiter = std::make_unique<QtThreadWaiter>();
    }
    void init() {
        m_pty = std::make_unique<test::PtyPair>();
        QVERIFY(m_pty->Ok());
        GetPortMap().ClearEntries();
        GetPortMap().SetFoundDevices({});
        GetPortMap().SetEntry(1, PORT_LOOP);
        GetPortMap().SetEntry(3, m_pty->SlavePath());
        SetMainComNo(1);
        m_frame = std::make_unique<CMainFrame>(0);
        m_frame->show();
    }
    void cleanup() {
        m_frame.reset();
        for (WORD n = 1; n <= 4; ++n) {
            GetComPort(n).Close();
            GetComPort(n).SetRts(0);
            GetComPort(n).SetDtr(0);
        }
        SetMainComNo(1);
        m_pty.reset();
    }
    void cleanupTestCase() {
        m_waiter.reset();
        m_recorder.reset();
    }

    void sixLampsInTheTemplatesOrderAllOffAtStart() {
        QVERIFY(!m_frame->SignalBarHost()->isHidden());
        QVERIFY(GetMainChannel().m_pModemThread.IsRunning());
        const struct {
            ModemLamp lamp;
            const char* caption;
            const char8_t* prompt;
        } lamps[] = {
            {ModemLamp::Cts, "CTS", u8"CTS (Clear to Send) ｽﾃｰﾀｽ"},
            {ModemLamp::Dsr, "DSR", u8"DSR (Data Set Ready) ｽﾃｰﾀｽ"},
            {ModemLamp::Rng, "RNG", u8"RING (Ring Indicator) ｽﾃｰﾀｽ"},
            {ModemLamp::Rsd, "RSD", u8"RLSD (Receive Line Signal Detect) ｽﾃｰﾀｽ"},
            {ModemLamp::Rts, "RTS", u8"RTS (Request to Send) ｽﾃｰﾀｽ　(ｸﾘｯｸでON/OFF切り替え)"},
            {ModemLamp::Dtr, "DTR", u8"DTR (Data Terminal Read) ｽﾃｰﾀｽ　(ｸﾘｯｸでON/OFF切り替え)"},
        };
        int lastLeft = -1;
        QList<int> gaps;
        for (const auto& expected : lamps) {
            CColorStatic* lamp = Bar()->Lamp(expected.lamp);
            QCOMPARE(lamp->text(), QString::fromLatin1(expected.caption));
            QCOMPARE(lamp->statusTip(), U(expected.prompt));
            QCOMPARE(lamp->TextColor(), CSignalStatusBar::OffText());
            QCOMPARE(lamp->BackColor(), CSignalStatusBar::OffBack());
            // While the pointer rests on the lamp, its prompt is in the status bar.
            QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
            QApplication::sendEvent(lamp, &enter);
            QCOMPARE(m_frame->StatusBar()->currentMessage(), lamp->statusTip());
            QEvent leave(QEvent::Leave);
            QApplication::sendEvent(lamp, &leave);
            QCOMPARE(m_frame->StatusBar()->currentMessage(), QString());
            QVERIFY(lamp->geometry().left() > lastLeft);
            if (lastLeft >= 0) {
                gaps << lamp->geometry().left() - lastLeft;
            }
            lastLeft = lamp->geometry().left();
        }
        // Equal steps between the inputs and the outputs, a wider one between.
        QCOMPARE(gaps[0], gaps[1]);
        QCOMPARE(gaps[1], gaps[2]);
        QVERIFY(gaps[3] > gaps[2]);
        QCOMPARE(gaps[4], gaps[0]);
        QCOMPARE(CSignalStatusBar::OnText(), QColor(255, 0, 0));
        QCOMPARE(CSignalStatusBar::OnBack(), QColor(0, 255, 0));
        QCOMPARE(CSignalStatusBar::OffText(), QColor(255, 255, 255));
        QCOMPARE(CSignalStatusBar::OffBack(), QColor(80, 80, 80));
    }

    void rtsAndDtrClicksSwitchTheLinesAndTheInputsFollowOnLoop() {
        SelectMainPort(1);
        QVERIFY(GetComPort(1).IsOpen());
        Click(ModemLamp::Rts);
        QVERIFY(On(ModemLamp::Rts));
        QCOMPARE(Bar()->Lamp(ModemLamp::Rts)->BackColor(), CSignalStatusBar::OnBack());
        QCOMPARE(GetComPort(1).GetRts(), BOOL(1));
        QTRY_VERIFY_WITH_TIMEOUT(On(ModemLamp::Cts), kWaitMs);

        Click(ModemLamp::Rts);
        QVERIFY(!On(ModemLamp::Rts));
        QCOMPARE(GetComPort(1).GetRts(), BOOL(0));
        QTRY_VERIFY_WITH_TIMEOUT(!On(ModemLamp::Cts), kWaitMs);

        // The DTR lamp starts off whatever level the open gave the line.
        QVERIFY(!On(ModemLamp::Dtr));
        Click(ModemLamp::Dtr);
        QVERIFY(On(ModemLamp::Dtr));
        QTRY_VERIFY_WITH_TIMEOUT(On(ModemLamp::Dsr) && On(ModemLamp::Rsd), kWaitMs);
        QVERIFY(!On(ModemLamp::Cts));
        QVERIFY(!On(ModemLamp::Rng));
        Click(ModemLamp::Dtr);
        QVERIFY(!On(ModemLamp::Dtr));
        QTRY_VERIFY_WITH_TIMEOUT(!On(ModemLamp::Dsr) && !On(ModemLamp::Rsd), kWaitMs);
        QCOMPARE(m_recorder->Count(), size_t(0));
    }

    void mainPortChangeIsFollowedAndAPseudoTerminalReadsOff() {
        SelectMainPort(1);
        Click(ModemLamp::Rts);
        Click(ModemLamp::Dtr);
        QTRY_VERIFY_WITH_TIMEOUT(On(ModemLamp::Cts) && On(ModemLamp::Dsr), kWaitMs);

        SelectMainPort(3);
        QVERIFY(GetComPort(3).IsOpen());
        for (ModemLamp lamp : kInputs) {
            QTRY_VERIFY_WITH_TIMEOUT(!On(lamp), kWaitMs);
        }
        // The output lamps keep their colours; the next click starts from the
        // new port's remembered state (off), so RTS stays lit.
        QVERIFY(On(ModemLamp::Rts));
        Click(ModemLamp::Rts);
        QVERIFY(On(ModemLamp::Rts));
        QCOMPARE(GetComPort(3).GetRts(), BOOL(1));
    }

    void aPortWithoutModemLinesRestsTheThreadUntilAPortChanges() {
        SelectMainPort(3); // a pseudo-terminal: no modem lines
        QTRY_COMPARE_WITH_TIMEOUT(ModemThreadCount(), 1, kWaitMs);
        for (ModemLamp lamp : kInputs) {
            QTRY_VERIFY_WITH_TIMEOUT(!On(lamp), kWaitMs);
        }
        QTest::qWait(250); // the passes the port changes above asked for are over
        const long sleeps = ModemThreadSleeps();
        QTest::qWait(450); // a polling thread would pause four times meanwhile
        QCOMPARE(ModemThreadSleeps(), sleeps);
        // A port change ends the rest: on loop the inputs follow the clicks again.
        SelectMainPort(1);
        Click(ModemLamp::Rts);
        QTRY_VERIFY_WITH_TIMEOUT(On(ModemLamp::Cts), kWaitMs);
        // And the polls go on while the port has lines.
        const long polling = ModemThreadSleeps();
        QTRY_VERIFY_WITH_TIMEOUT(ModemThreadSleeps() >= polling + 2, kWaitMs);
    }

    void aDoubleClickSwitchesTheLineOnce_data() {
        QTest::addColumn<ModemLamp>("lamp");
        QTest::newRow("RTS") << ModemLamp::Rts;
        QTest::newRow("DTR") << ModemLamp::Dtr;
    }
    void aDoubleClickSwitchesTheLineOnce() {
        QFETCH(ModemLamp, lamp);
        SelectMainPort(1);
        QVERIFY(QTest::qWaitForWindowExposed(m_frame.get()));
        CComPort& port = GetComPort(1);
        auto line = [&] { return lamp == ModemLamp::Rts ? port.GetRts() : port.GetDtr(); };
        // Through the window, as the window system delivers it: press,
        // release, press, release, of which Qt makes the second press the
        // double click.
        QWindow* window = m_frame->windowHandle();
        CColorStatic* widget = Bar()->Lamp(lamp);
        const QPoint at = window->mapFromGlobal(widget->mapToGlobal(widget->rect().center()));
        QTest::mouseDClick(window, Qt::LeftButton, {}, at);
        QCOMPARE(line(), BOOL(1));
        QVERIFY(On(lamp));
        QTest::mouseDClick(window, Qt::LeftButton, {}, at);
        QCOMPARE(line(), BOOL(0));
        QVERIFY(!On(lamp));
        // A click after a double click is a click again.
        QTest::mouseClick(window, Qt::LeftButton, {}, at);
        QCOMPARE(line(), BOOL(1));
        QVERIFY(On(lamp));
    }

    void aPortThatIsNotOpenFlipsTheStateAndTheLampOnly() {
        SelectMainPort(5); // no device
        QVERIFY(!GetComPort(5).IsOpen());
        Click(ModemLamp::Rts);
        QVERIFY(On(ModemLamp::Rts));
        QCOMPARE(GetComPort(5).GetRts(), BOOL(1));
        Click(ModemLamp::Rts);
        QVERIFY(!On(ModemLamp::Rts));
        for (ModemLamp lamp : kInputs) {
            QVERIFY(!On(lamp));
        }
    }

    void hidingStopsTheThreadAndAQuickShowLeavesOnlyOne() {
        QAction* item = m_frame->CommandAction(ID_VIEW_SIGNAL_BAR);
        QTRY_COMPARE_WITH_TIMEOUT(ModemThreadCount(), 1, kWaitMs);
        item->trigger();
        QVERIFY(m_frame->SignalBarHost()->isHidden());
        QCOMPARE(GetMainChannel().GetModemRun(), BOOL(0));
        item->trigger(); // at once, before the old thread could end by itself
        QVERIFY(!m_frame->SignalBarHost()->isHidden());
        QCOMPARE(GetMainChannel().GetModemRun(), BOOL(1));
        QVERIFY(GetMainChannel().m_pModemThread.IsRunning());
        // Once the new thread has made its first pass, it is the only one.
        QTRY_COMPARE_WITH_TIMEOUT(Bar()->GetRefreshAll(), BOOL(0), kWaitMs);
        QCOMPARE(ModemThreadCount(), 1);

        // Hidden, the lamps keep their colours and the thread ends.
        SelectMainPort(1);
        Click(ModemLamp::Rts);
        QTRY_VERIFY_WITH_TIMEOUT(On(ModemLamp::Cts), kWaitMs);
        item->trigger();
        QTRY_VERIFY_WITH_TIMEOUT(!GetMainChannel().m_pModemThread.IsRunning(), kWaitMs);
        QCOMPARE(ModemThreadCount(), 0);
        Click(ModemLamp::Rts);
        QVERIFY(On(ModemLamp::Cts));
        // Shown again: the first pass sets all four inputs.
        item->trigger();
        QTRY_VERIFY_WITH_TIMEOUT(!On(ModemLamp::Cts), kWaitMs);
    }

    void closeWaitsForTheThread() {
        QVERIFY(m_frame->close());
        QVERIFY(!GetMainChannel().m_pModemThread.IsRecorded());
        QCOMPARE(GetMainChannel().GetModemRun(), BOOL(0));
    }
};

QTEST_MAIN(SignalStatusBarTest)
#include "SignalStatusBarTest.moc"
