// The communication test dialog on real lines: its own frames judged on the
// loop plug, frames judged by a second channel across a pseudo-terminal cable,
// a held line, the refusals, the reception mode toggle and the keys.

#include "MessageRecorder.h"
#include "PtyCable.h"
#include "PtyPeer.h"
#include "RecordingSink.h"

#include "FrameStandIn.h"
#include "base/Cp932.h"
#include "commtest/CommTestDlg.h"
#include "commtest/CommTestFrame.h"
#include "port/ComPort.h"
#include "port/PortMap.h"
#include "receive/CommChannel.h"
#include "receive/DispMode.h"
#include "resources/Utf8Text.h"
#include "send/SendQueue.h"
#include "ui/QtThreadWaiter.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

#include <cstdio>
#include <memory>
#include <string>

using namespace ruvo;
using ruvo::test::PaneState;
using ruvo::test::RecordingSink;

namespace {

// Upper bound for one wait, in milliseconds. QTest::qWaitFor returns as soon as its condition
// holds, so the full time is spent only when a test is about to fail.
constexpr int kDeadlineMs = 20000;

// The verdict line the receiver shows after `total` good frames of `size`
// bytes, with the data of the last one behind it.
std::string Verdict(long total, long size) {
    // The fixed text takes 41 characters, so even four values of 20 characters each fit in 160 and
    // snprintf cuts nothing off.
    char line[160];
    // `total` fills both Total and OK and NG is fixed at 0, so a single bad frame makes the
    // comparison fail.
    std::snprintf(line, sizeof line, "Total= %9ld,    OK= %9ld,    NG= %9ld,   DataSize= %5ld\r\n",
                  total, total, 0L, size);
    // Frames are numbered from 1, so with none lost the last frame's number equals the total, and
    // its data is that number's last decimal digit: a total of 41 with size 5 ends in "11111".
    return line + std::string(static_cast<std::size_t>(size),
                              static_cast<char>(CommTestDigit(static_cast<DWORD>(total))));
}

// Ends the channel's thread and undoes what a test left on the channel, which outlives the dialog
// and the test. The run flag goes back to 1 only after the wait, because raising it earlier could
// withdraw the stop request before the thread has seen it.
void StopThread(CCommChannel& channel) {
    channel.SetRun(0);
    channel.WaitCommThread();
    channel.SetRun(1);
    channel.SetRxMode(RX_NORMAL);
    channel.ClearRxText();
    channel.ResetTestCount();
}

} // namespace

// One object serves the whole run: QtTest calls init() before and cleanup() after each test and
// each data row, so the dialog and the sender are new every time while the sink and the waiter
// stay. The ports, the port map and the channels are reached through global functions and must be
// put back by cleanup().
class CommTestDlgTest : public QObject {
    Q_OBJECT

private:
    test::MessageRecorder m_messages;
    test::FrameStandIn m_frame;
    std::unique_ptr<QtThreadWaiter> m_waiter;
    RecordingSink m_sink;
    // Holds the address of m_sink, so it is declared after the sink and released first.
    std::unique_ptr<test::SinkRegistration> m_registration;
    // Shared with the dialog, so a test can queue its own text on the sender that writes the
    // frames.
    std::shared_ptr<SendQueue> m_sender;
    // Declared last so that it is destroyed before the sender and the sink.
    std::unique_ptr<CCommTestDlg> m_dlg;

    // A dialog shown the way the command runs it.
    CCommTestDlg& Open() {
        // If a dialog is still held, the new one is built before the old one is destroyed;
        // references to the old dialog dangle from here on.
        m_dlg = std::make_unique<CCommTestDlg>(m_sender);
        m_dlg->show();
        return *m_dlg;
    }
    // Types the values and presses Start.
    void Start(DWORD size, DWORD interval) {
        // The values go in as text and the button is clicked, so the dialog's own parsing and
        // range checks run as they do for a user.
        m_dlg->DataSizeEdit()->setText(QString::number(size));
        m_dlg->IntervalEdit()->setText(QString::number(interval));
        QTest::mouseClick(m_dlg->StartButton(), Qt::LeftButton);
    }
    // Runs the timer until `frames` frames are sent, then stops and waits
    // until the sender has written the last one.
    bool SendFrames(DWORD frames) {
        // m_dwSendCount runs on over Stop and Start within one dialog, so `frames` is a total
        // since opening and not a number of further frames. The timer may start one more frame
        // before the click below, which is why callers read the count again afterwards.
        const bool sent =
            QTest::qWaitFor([&] { return m_dlg->m_dwSendCount >= frames; }, kDeadlineMs);
        // Stop is pressed even after a timeout, so a failed wait does not leave the timer running.
        QTest::mouseClick(m_dlg->StopButton(), Qt::LeftButton);
        return sent && QTest::qWaitFor([&] { return !m_dlg->IsFrameInFlight(); }, kDeadlineMs);
    }
    // Waits for at least `total` frames and then demands exactly that many: with 3 expected, a
    // count that has reached 4 ends the wait but returns false.
    bool WaitForTotal(CCommChannel& channel, long total) {
        return QTest::qWaitFor([&] { return channel.GetTestTotal() >= total; }, kDeadlineMs) &&
               channel.GetTestTotal() == total;
    }
    // Compares the whole pane text. After many frames a single verdict line with its data is
    // expected, so earlier verdicts must have been replaced and not added to.
    bool SinkShows(const std::string& text) {
        return m_sink.WaitUntil([&](const PaneState& s) { return s.text == text; });
    }
    // Puts port 1 on the loop plug, which returns what is written, and makes it the main port. The
    // map entry must be there before the port is opened, and the port must be open before the
    // channel's thread starts reading it.
    void UseLoop() {
        GetPortMap().SetEntry(1, PORT_LOOP);
        SetMainComNo(1);
        QVERIFY(GetComPort(1).Open(1));
        GetMainChannel().StartCommThread();
    }

private slots:
    void initTestCase() {
        m_waiter = std::make_unique<QtThreadWaiter>();
        m_registration = std::make_unique<test::SinkRegistration>(DisplayPane::Receive, &m_sink);
        // With an empty device list the ports depend on the entries the tests set and not on the
        // machine.
        GetPortMap().SetFoundDevices({});
    }
    void init() {
        m_messages.Clear();
        m_sink.SetPaneText({});
        m_sender = std::make_shared<SendQueue>();
    }
    // QtTest calls this after a failed test too. The dialog goes first, since it uses the sender
    // and switches the reception mode when it ends; the threads are stopped before the ports they
    // read are closed. Resetting an already empty m_dlg, as after the "destroy" row, does nothing.
    void cleanup() {
        m_dlg.reset();
        m_sender.reset();
        StopThread(GetMainChannel());
        StopThread(GetSubChannel());
        for (WORD n = 1; n <= 2; ++n) {
            GetComPort(n).Close();
            GetPortMap().ClearEntry(n);
        }
    }
    void cleanupTestCase() {
        m_registration.reset();
        m_waiter.reset();
    }

    // QtTest runs the private slots in this order. A slot ending in _data is not a test itself but
    // supplies the rows for the slot of the same name.
    void opensWithItsTextsInTestReception();
    void endingReturnsToNormalReception_data();
    void endingReturnsToNormalReception();
    void loopJudgesItsOwnFrames_data();
    void loopJudgesItsOwnFrames();
    void secondChannelJudgesEveryFrameAcrossACable();
    void outOfRangeValuesAreRefused_data();
    void outOfRangeValuesAreRefused();
    void doubleClickTogglesReceptionMode();
    void numbersGoOnAcrossStopAndRestartOnReopen();
    void enterNeitherStartsNorCloses();
    void heldLineKeepsOneTickAndWholeFramesInOrder();
    void closedPortShowsTheWriteErrorOncePerFrame();
};

void CommTestDlgTest::opensWithItsTextsInTestReception() {
    long total = 0;
    long ng = 0;
    // Leaves one good frame on the counter, so the zero totals checked at the end prove that
    // opening the dialog resets the count. No port is opened here: the dialog must come up without
    // one.
    GetMainChannel().CountTestFrame(true, total, ng);
    CCommTestDlg& dlg = Open();
    QCOMPARE(dlg.windowTitle(), U(u8"通信テスト"));
    QCOMPARE(dlg.RxModeText()->text(), U(u8"テスト"));
    QCOMPARE(dlg.DataSizeEdit()->text(), QStringLiteral("256"));
    QCOMPARE(dlg.IntervalEdit()->text(), QStringLiteral("500"));
    QCOMPARE(dlg.DataSizeLimitText()->text(), U(u8"1～2048 byte"));
    QCOMPARE(dlg.IntervalLimitText()->text(), U(u8"50～10000 ms"));
    QCOMPARE(dlg.SentDataText()->text(), QStringLiteral("0"));
    QCOMPARE(dlg.SentCountText()->text(), QStringLiteral("0"));
    QVERIFY(dlg.StartButton()->isEnabled());
    QVERIFY(!dlg.StopButton()->isEnabled());
    QCOMPARE(GetMainChannel().GetRxMode(), RX_TEST);
    QCOMPARE(GetMainChannel().GetTestTotal(), 0L);
    QCOMPARE(GetMainChannel().GetTestNG(), 0L);
}

void CommTestDlgTest::endingReturnsToNormalReception_data() {
    QTest::addColumn<QString>("how");
    for (const char* how : {"escape", "close box", "reject", "hide", "destroy", "while sending"})
        QTest::newRow(how) << QString::fromLatin1(how);
}

// Whatever way the dialog ends, the main channel must be back in normal reception; otherwise it
// would go on judging ordinary data as test frames.
void CommTestDlgTest::endingReturnsToNormalReception() {
    QFETCH(QString, how);
    UseLoop();
    CCommTestDlg& dlg = Open();
    QCOMPARE(GetMainChannel().GetRxMode(), RX_TEST);
    if (how == QLatin1String("escape")) {
        QTest::keyClick(&dlg, Qt::Key_Escape);
    } else if (how == QLatin1String("close box")) {
        dlg.close();
    } else if (how == QLatin1String("reject")) {
        dlg.reject();
    } else if (how == QLatin1String("hide")) {
        dlg.hide();
    } else if (how == QLatin1String("destroy")) {
        // `dlg` dangles after this, so the visibility check below goes through m_dlg, which is
        // null in this row.
        m_dlg.reset();
    } else {
        // The smallest size and the shortest interval bring the first frame quickly; the dialog is
        // then rejected with its timer still running.
        Start(1, 50);
        QVERIFY(QTest::qWaitFor([&] { return dlg.m_dwSendCount >= 1; }, kDeadlineMs));
        dlg.reject();
        QVERIFY(!dlg.IsSending());
    }
    if (m_dlg)
        QVERIFY(!m_dlg->isVisible());
    QCOMPARE(GetMainChannel().GetRxMode(), RX_NORMAL);
}

void CommTestDlgTest::loopJudgesItsOwnFrames_data() {
    QTest::addColumn<DWORD>("size");
    // The two limits of the size and one value between them.
    for (DWORD size : {1u, 17u, 2048u})
        QTest::newRow(std::to_string(size).c_str()) << size;
}

void CommTestDlgTest::loopJudgesItsOwnFrames() {
    QFETCH(DWORD, size);
    UseLoop();
    CCommTestDlg& dlg = Open();
    Start(size, 50);
    QVERIFY(!dlg.StartButton()->isEnabled());
    QVERIFY(dlg.StopButton()->isEnabled());
    QVERIFY(SendFrames(3));
    // May be more than the 3 asked for, so the expectations below are built from the real count.
    const DWORD sent = dlg.m_dwSendCount;
    QVERIFY(WaitForTotal(GetMainChannel(), static_cast<long>(sent)));
    QCOMPARE(GetMainChannel().GetTestNG(), 0L);
    QVERIFY(SinkShows(Verdict(static_cast<long>(sent), static_cast<long>(size))));
    QCOMPARE(dlg.SentCountText()->text(), QString::number(sent));
    // Shows the digit the last frame was filled with, for example 3 after the third frame.
    QCOMPARE(dlg.SentDataText()->text(), QString(QChar(CommTestDigit(sent))));
    QVERIFY(dlg.StartButton()->isEnabled());
    QVERIFY(!dlg.StopButton()->isEnabled());
    QCOMPARE(m_messages.Count(), size_t(0));
}

// Sends from port 1 and judges on port 2, so writer and reader share neither port nor channel.
void CommTestDlgTest::secondChannelJudgesEveryFrameAcrossACable() {
    // The far instance: its main port on the cable's other end, in test
    // reception (here the sub channel plays its main channel).
    test::PtyCable cable;
    QVERIFY(cable.Ok());
    GetPortMap().SetEntry(1, cable.EndA());
    GetPortMap().SetEntry(2, cable.EndB());
    SetMainComNo(1);
    SetSubComNo(2);
    QVERIFY(GetComPort(1).Open(1));
    QVERIFY(GetComPort(2).Open(2));
    CCommChannel& far = GetSubChannel();
    // Opening the dialog switches only the main channel to test reception, so the far side is set
    // up by hand, and before its monitor starts so that no frame is taken as normal data.
    far.SetRxMode(RX_TEST);
    far.ResetTestCount();
    far.StartLineMonitorSub();

    CCommTestDlg& dlg = Open();
    Start(256, 50);
    QVERIFY(SendFrames(40));
    const DWORD sent = dlg.m_dwSendCount;
    QVERIFY(WaitForTotal(far, static_cast<long>(sent)));
    QCOMPARE(far.GetTestNG(), 0L);
    QVERIFY(SinkShows(Verdict(static_cast<long>(sent), 256)));
    // Each frame is 256 data bytes plus the overhead, 263 in all, so 40 frames make 10520 bytes.
    // An exact match shows that nothing else went over the cable.
    QCOMPARE(cable.Carried(), sent * (256 + COMMTEST_FRAME_OVERHEAD));
}

void CommTestDlgTest::outOfRangeValuesAreRefused_data() {
    QTest::addColumn<QString>("size");
    QTest::addColumn<QString>("interval");
    QTest::addColumn<QString>("message"); // UTF-8; empty: accepted
    // When both values are out of range the size message is expected, since the size is judged
    // first.
    const QString sizeMsg = U(u8"ﾃﾞｰﾀｻｲｽﾞが範囲外です !!");
    const QString intervalMsg = U(u8"ｲﾝﾀｰﾊﾞﾙﾀｲﾑが範囲外です !!");
    const QString numberMsg = U(u8"正の整数を入力してください。");
    QTest::newRow("size 0") << "0"
                            << "500" << sizeMsg;
    QTest::newRow("size 2049") << "2049"
                               << "500" << sizeMsg;
    QTest::newRow("interval 49") << "256"
                                 << "49" << intervalMsg;
    QTest::newRow("interval 10001") << "256"
                                    << "10001" << intervalMsg;
    QTest::newRow("both out") << "0"
                              << "49" << sizeMsg;
    QTest::newRow("both out high") << "2049"
                                   << "10001" << sizeMsg;
    QTest::newRow("size empty") << ""
                                << "500" << numberMsg;
    // 4294967296 is 2^32, one more than a DWORD holds. It must be refused as a number and not wrap
    // to 0 and be reported as out of range.
    QTest::newRow("beyond 32 bits") << "256"
                                    << "4294967296" << numberMsg;
    QTest::newRow("highest") << "2048"
                             << "10000" << QString();
    QTest::newRow("lowest") << "1"
                            << "50" << QString();
}

void CommTestDlgTest::outOfRangeValuesAreRefused() {
    QFETCH(QString, size);
    QFETCH(QString, interval);
    QFETCH(QString, message);
    UseLoop();
    CCommTestDlg& dlg = Open();
    dlg.DataSizeEdit()->setText(size);
    dlg.IntervalEdit()->setText(interval);
    QTest::mouseClick(dlg.StartButton(), Qt::LeftButton);
    if (message.isEmpty()) {
        // An accepted row ends with the timer still running; cleanup() destroys the dialog and the
        // sending with it.
        QCOMPARE(m_messages.Count(), size_t(0));
        QVERIFY(dlg.IsSending());
        QCOMPARE(dlg.m_nDataSize, size.toUInt());
        QCOMPARE(dlg.m_nInterval, interval.toUInt());
        return;
    }
    // Exactly one box, even where both values are wrong.
    QCOMPARE(m_messages.Count(), size_t(1));
    QCOMPARE(QString::fromStdString(m_messages.TextsUtf8()[0]), message);
    QVERIFY(!dlg.IsSending());
    QVERIFY(dlg.StartButton()->isEnabled());
    QVERIFY(!dlg.StopButton()->isEnabled());
    // The refused text stays in the fields for the user to correct.
    QCOMPARE(dlg.DataSizeEdit()->text(), size);
    QCOMPARE(dlg.IntervalEdit()->text(), interval);
    QCOMPARE(dlg.m_dwSendCount, DWORD(0));
}

void CommTestDlgTest::doubleClickTogglesReceptionMode() {
    UseLoop();
    CCommTestDlg& dlg = Open();
    Start(1, 50);
    // Switching the reception must not disturb the sending, so the mode is toggled while frames go
    // out.
    QTest::mouseDClick(dlg.RxModeText(), Qt::LeftButton);
    QCOMPARE(dlg.RxModeText()->text(), U(u8"ノーマル"));
    QCOMPARE(GetMainChannel().GetRxMode(), RX_NORMAL);
    QVERIFY(dlg.IsSending());
    QTest::mouseDClick(dlg.RxModeText(), Qt::LeftButton);
    // The text set on switching back ends in a blank that the opening text lacks, and the
    // comparison is exact.
    QCOMPARE(dlg.RxModeText()->text(), U(u8"テスト "));
    QCOMPARE(GetMainChannel().GetRxMode(), RX_TEST);
    QVERIFY(dlg.IsSending());
}

void CommTestDlgTest::numbersGoOnAcrossStopAndRestartOnReopen() {
    UseLoop();
    CCommTestDlg& dlg = Open();
    Start(5, 50);
    QVERIFY(SendFrames(2));
    const DWORD first = dlg.m_dwSendCount;
    Start(5, 50);
    // The count goes on from the first run, so two more frames means `first + 2`.
    QVERIFY(SendFrames(first + 2));
    const DWORD sent = dlg.m_dwSendCount;
    QVERIFY(WaitForTotal(GetMainChannel(), static_cast<long>(sent)));
    QVERIFY(SinkShows(Verdict(static_cast<long>(sent), 5)));
    // Only hides the dialog; the object lives until Open() replaces it, and `dlg` must not be used
    // after that.
    dlg.reject();

    // A new run numbers from 1 and the receiver counts from 0 again.
    CCommTestDlg& again = Open();
    QCOMPARE(again.SentCountText()->text(), QStringLiteral("0"));
    QCOMPARE(GetMainChannel().GetTestTotal(), 0L);
    Start(5, 50);
    QVERIFY(SendFrames(1));
    const DWORD resent = again.m_dwSendCount;
    QVERIFY(WaitForTotal(GetMainChannel(), static_cast<long>(resent)));
    QVERIFY(SinkShows(Verdict(static_cast<long>(resent), 5)));
}

void CommTestDlgTest::enterNeitherStartsNorCloses() {
    UseLoop();
    CCommTestDlg& dlg = Open();
    for (QLineEdit* edit : {dlg.DataSizeEdit(), dlg.IntervalEdit()}) {
        // Key_Return is the main key and Key_Enter the one on the keypad; Qt reports them
        // separately.
        for (Qt::Key key : {Qt::Key_Return, Qt::Key_Enter}) {
            edit->setFocus();
            QTest::keyClick(edit, key);
            QVERIFY(dlg.isVisible());
            QVERIFY(!dlg.IsSending());
            // Rejected is also the result a QDialog starts with, so this fails if the key had
            // accepted the dialog.
            QCOMPARE(dlg.result(), int(QDialog::Rejected));
        }
    }
    // Enter on a focused button presses that button.
    dlg.StartButton()->setFocus();
    QTest::keyClick(dlg.StartButton(), Qt::Key_Return);
    QVERIFY(dlg.IsSending());
    QVERIFY(dlg.isVisible());
}

void CommTestDlgTest::heldLineKeepsOneTickAndWholeFramesInOrder() {
    test::PtyPeer peer(1);
    QVERIFY(peer.Ok());
    CCommTestDlg& dlg = Open();
    // The longest interval: the ticks below are the test's own.
    Start(2048, 10000);
    // From here the peer takes nothing, so written bytes pile up in the line until a write can't
    // finish.
    peer.HoldReading();
    // Fill the line until a frame stays in the sender's hands.
    bool stuck = false;
    // Each round starts one frame of 2055 bytes and gives it a second to leave. The first that
    // does not is the held one; 200 rounds bound the loop if the line never fills.
    for (int i = 0; i < 200 && !stuck; ++i) {
        dlg.OnTimer();
        stuck = !QTest::qWaitFor([&] { return !dlg.IsFrameInFlight(); }, 1000);
    }
    QVERIFY(stuck);
    // Includes the frame still in hand, which was counted when it was started.
    const DWORD held = dlg.m_dwSendCount;
    // Ticks while the line is held: none starts a frame and none piles up.
    for (int i = 0; i < 5; ++i)
        dlg.OnTimer();
    QCOMPARE(dlg.m_dwSendCount, held);
    // Another send on the same sender waits behind the frame in hand.
    QCOMPARE(m_sender->Send(1, "<send>", std::chrono::milliseconds(0)),
             SendQueue::Outcome::Pending);

    // Of the five ticks only one is kept, so the count must rise by exactly one to `held + 1`.
    peer.ResumeReading();
    // The kept tick's frame follows as soon as the held one is written.
    QVERIFY(QTest::qWaitFor([&] { return dlg.m_dwSendCount == held + 1 && !dlg.IsFrameInFlight(); },
                            kDeadlineMs));
    QTest::mouseClick(dlg.StopButton(), Qt::LeftButton);
    QCOMPARE(dlg.m_dwSendCount, held + 1);

    // The text was queued before the kept tick's frame was started, so it must arrive between the
    // held frame and that last one, splitting neither.
    std::string expected;
    for (DWORD n = 1; n <= held; ++n)
        expected += BuildCommTestFrame(n, 2048);
    expected += "<send>" + BuildCommTestFrame(held + 1, 2048);
    // Marks the end for TakeUntil. No frame contains this byte: the data are digits and the size
    // field of 2048 is 00 08 00 00.
    m_sender->Send(1, "#", std::chrono::milliseconds(0));
    const std::string received = peer.TakeUntil('#');
    // The sizes are compared first, so that a loss shows as two numbers.
    QCOMPARE(received.size(), expected.size());
    QVERIFY(received == expected);
}

void CommTestDlgTest::closedPortShowsTheWriteErrorOncePerFrame() {
    UseLoop();
    CCommTestDlg& dlg = Open();
    Start(2048, 50);
    QVERIFY(QTest::qWaitFor([&] { return dlg.m_dwSendCount >= 1; }, kDeadlineMs));
    // Closed in the middle of a run: the timer goes on, and the frames that follow fail to be
    // written.
    GetComPort(1).Close();
    QVERIFY(QTest::qWaitFor([&] { return m_messages.Count() >= 3; }, kDeadlineMs));
    // The count is already reached, so this just presses Stop and waits until no frame is in
    // flight.
    QVERIFY(SendFrames(dlg.m_dwSendCount));
    // Only the frames after the close failed, each with one box.
    QVERIFY(m_messages.Count() <= dlg.m_dwSendCount);
    for (const std::string& text : m_messages.TextsUtf8())
        QCOMPARE(QString::fromStdString(text), U(u8"　Write Block Error　！！　"));
    QVERIFY(dlg.isVisible());
}

// The class with Q_OBJECT is declared in a .cpp file, so its generated moc code has to be included
// here, after the class.
QTEST_MAIN(CommTestDlgTest)
#include "CommTestDlgTest.moc"
