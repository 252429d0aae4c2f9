// The frame's communication test command on the real main window: its
// refusals, its state rule, and a whole run on the loop plug through the
// modal-dialog seam, with the receive view showing the verdicts and emptied
// when the dialog returns.

#include "MessageRecorder.h"
#include "ModalRecorder.h"
#include "WindowAtCreation.h"

#include "base/Cp932.h"
#include "commtest/CommTestDlg.h"
#include "frame/MainFrame.h"
#include "port/ComPort.h"
#include "port/PortMap.h"
#include "receive/CommChannel.h"
#include "receive/DispMode.h"
#include "receive/RxComView.h"
#include "resources/CommandIds.h"
#include "resources/Utf8Text.h"
#include "ui/QtThreadWaiter.h"

#include <QAction>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

#include <memory>
#include <string>
#include <vector>

using namespace ruvo;

namespace {

// Bounds each of the two waits of the whole run on its own. qWaitFor returns as soon as its
// condition holds, so the full 20 seconds are spent only when a verdict or its display fails to
// come.
constexpr int kDeadlineMs = 20000;

// Writes a flow control kind into port 1's DCB: 1 turns on Xon/Xoff both ways, 2 turns on CTS
// output flow with the RTS handshake, and 0 leaves both off with RTS simply enabled. Each call
// sets all four fields, so nothing of the previous kind is left when the kind changes.
void SetFlowKind(WORD kind) {
    DCB& dcb = GetComPort(1).GetDcb();
    dcb.fOutX = dcb.fInX = kind == 1;
    dcb.fOutxCtsFlow = kind == 2;
    dcb.fRtsControl = kind == 2 ? RTS_CONTROL_HANDSHAKE : RTS_CONTROL_ENABLE;
}

} // namespace

// Drives the communication test command as the operator would, through its action in the command
// table, on a fresh main window per test. Messages land in one recorder and dialogs in another,
// whose runner plays the operator while the command waits for the dialog to return. The port, its
// DCB and the main channel are global and outlive the window, so init() sets the port up before
// the window is made and cleanup() puts the channel back for the next test.
class CommTestCommandTest : public QObject {
    Q_OBJECT

private:
    test::MessageRecorder m_messages;
    std::unique_ptr<QtThreadWaiter> m_waiter;
    std::unique_ptr<test::ModalRecorder> m_modal;
    std::unique_ptr<CMainFrame> m_frame;
    std::vector<std::string> m_log;

    // The refresh comes first because a disabled QAction ignores trigger(); without it the command
    // would run or not by the state of some earlier refresh.
    void Trigger() {
        m_frame->Commands().UpdateAll();
        m_frame->CommandAction(ID_COMM_TEST)->trigger();
    }
    bool Enabled() {
        m_frame->Commands().UpdateAll();
        return m_frame->CommandAction(ID_COMM_TEST)->isEnabled();
    }
    // A run that only records the reception mode it found.
    void RecordModeRunner(std::vector<WORD>& modes) {
        // The runner is called while the command waits for its dialog, so what it records is the
        // mode set for the run. It keeps a reference to modes, which therefore has to live until
        // the command returns.
        m_modal->SetDialogRunner([&modes](QDialog& dialog) {
            modes.push_back(GetMainChannel().GetRxMode());
            dialog.reject();
            return int(QDialog::Rejected);
        });
    }

private slots:
    void initTestCase() {
        m_waiter = std::make_unique<QtThreadWaiter>();
        GetPortMap().SetFoundDevices({});
        GetPortMap().SetEntry(1, PORT_LOOP);
    }
    void init() {
        m_messages.Clear();
        m_log.clear();
        // A new recorder for each test, so DialogCount() and Asked() tell of this test alone.
        m_modal = std::make_unique<test::ModalRecorder>();
        SetMainComNo(1);
        SetFlowKind(0);
        QVERIFY(GetComPort(1).Open(1));
        m_frame = std::make_unique<CMainFrame>();
        CMainFrame::Hooks hooks;
        // Logs the frame's request to clear the document's modified mark; the whole run expects
        // exactly one.
        hooks.clearDocumentModified = [this] { m_log.push_back("modified"); };
        m_frame->SetHooks(std::move(hooks));
        m_frame->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_frame.get()));
    }
    void cleanup() {
        m_frame->close();
        m_frame.reset();
        m_modal.reset();
        GetComPort(1).Close();
        SetFlowKind(0);
        // Closing the frame leaves the channel's run flag at 0, so it is set to 1 again here; the
        // mode and the received text are reset for the same reason.
        GetMainChannel().SetRun(1);
        GetMainChannel().SetRxMode(RX_NORMAL);
        GetMainChannel().ClearRxText();
    }
    void cleanupTestCase() { m_waiter.reset(); }

    void refusesAClosedPortAndXonXoff();
    void acceptsNoneAndHardwareFlowControl_data();
    void acceptsNoneAndHardwareFlowControl();
    void enabledOnlyOutsideLineMonitorMode();
    void runJudgesOnTheReceiveViewThenClearsIt();
};

void CommTestCommandTest::refusesAClosedPortAndXonXoff() {
    struct Case {
        bool open;
        WORD flow;
        const char8_t* message;
    };
    // The second row breaks both rules at once, a closed port and Xon/Xoff, and expects the closed
    // port's message: the port is looked at before the flow control.
    const Case cases[] = {
        {false, 0, u8"このポートは有効ではありません　！！  "},
        {false, 1, u8"このポートは有効ではありません　！！  "},
        {true, 1, u8" Xon/Xoff フロー制御時　はサポートしていません。"},
    };
    for (const Case& c : cases) {
        m_messages.Clear();
        SetFlowKind(c.flow);
        if (c.open)
            QVERIFY(GetComPort(1).Open(1));
        else
            GetComPort(1).Close();
        Trigger();
        QCOMPARE(m_messages.Count(), size_t(1));
        QCOMPARE(m_messages.Requests()[0].text, Cp932(c.message));
        QCOMPARE(m_modal->DialogCount(), 0);
        // A refusal comes before the switch to the test mode, so there is nothing to switch back.
        QCOMPARE(GetMainChannel().GetRxMode(), RX_NORMAL);
    }
}

void CommTestCommandTest::acceptsNoneAndHardwareFlowControl_data() {
    QTest::addColumn<WORD>("flow");
    QTest::newRow("none") << WORD(0);
    QTest::newRow("hardware") << WORD(2);
}

void CommTestCommandTest::acceptsNoneAndHardwareFlowControl() {
    QFETCH(WORD, flow);
    SetFlowKind(flow);
    // Makes sure the DCB fields written above are read back as the kind meant, so that a pass is
    // not owed to a different flow kind.
    QCOMPARE(GetComPort(1).GetFlowKind(), flow);
    std::vector<WORD> modes;
    RecordModeRunner(modes);
    Trigger();
    QCOMPARE(m_messages.Count(), size_t(0));
    QCOMPARE(m_modal->DialogCount(), 1);
    // value(0) gives an empty string when no dialog was asked for, so the comparison fails instead
    // of reading past the list.
    QCOMPARE(m_modal->Asked().value(0), QString::fromUtf8("通信テスト"));
    // Test mode belongs to the time the dialog is open: RX_TEST inside the runner, RX_NORMAL again
    // once the command has returned.
    QCOMPARE(modes, std::vector<WORD>{RX_TEST});
    QCOMPARE(GetMainChannel().GetRxMode(), RX_NORMAL);
}

void CommTestCommandTest::enabledOnlyOutsideLineMonitorMode() {
    QVERIFY(Enabled());
    m_frame->SetLineMonitor(true);
    QVERIFY(!Enabled());
    m_frame->SetLineMonitor(false);
    QVERIFY(Enabled());
}

void CommTestCommandTest::runJudgesOnTheReceiveViewThenClearsIt() {
    m_frame->RxView()->OnInitialUpdate();
    CRxComView* view = m_frame->RxView();
    std::string shown;
    QPoint placed;
    QSize shownSize;
    bool exposed = false;
    // Has to exist before the command runs, since it catches the geometry at the moment the window
    // with this title is made.
    const test::WindowAtCreation created(U(u8"通信テスト"));
    m_modal->SetDialogRunner([&](QDialog& dialog) {
        // As shown, once what the showing asked for is done.
        exposed = QTest::qWaitForWindowExposed(&dialog);
        placed = dialog.frameGeometry().topLeft();
        shownSize = dialog.size();
        auto& test = static_cast<CCommTestDlg&>(dialog);
        test.DataSizeEdit()->setText(QStringLiteral("17"));
        test.IntervalEdit()->setText(QStringLiteral("50"));
        QTest::mouseClick(test.StartButton(), Qt::LeftButton);
        // Waits first for three judged blocks in the channel, then for the view to begin with the
        // totals line: the count and its display are not taken to change together.
        const bool judged =
            QTest::qWaitFor([&] { return GetMainChannel().GetTestTotal() >= 3; }, kDeadlineMs);
        const bool visible =
            QTest::qWaitFor([&] { return view->Text().rfind("Total=", 0) == 0; }, kDeadlineMs);
        // The text is copied while the dialog is still up, because the command empties the view
        // when the dialog returns.
        shown = view->Text();
        // Leaves while sending, as the operator may.
        if (judged && visible)
            QTest::keyClick(&dialog, Qt::Key_Escape);
        return dialog.result();
    });
    Trigger();
    QCOMPARE(m_modal->DialogCount(), 1);
    // 220 pixels left of the main window's right edge, 30 below its top, by
    // the frames; with its place and size already when its window was made.
    const QRect outer = m_frame->frameGeometry();
    // For a window whose frame starts at (100, 50) and is 600 wide, this gives x = 100 + 600 - 220
    // = 480 and y = 80.
    const QPoint beside(outer.x() + outer.width() - 220, outer.y() + 30);
    QVERIFY(exposed);
    QCOMPARE(placed, beside);
    QCOMPARE(created.Geometry(), std::optional<QRect>(QRect(beside, shownSize)));
    // The 17 typed into the data size box comes back here, right-aligned in six places, next to a
    // failure count of 0. The total is left out of the pattern because it depends on how many
    // blocks got through.
    QVERIFY2(shown.find(",    NG=         0,   DataSize=    17\r\n") != std::string::npos,
             shown.c_str());
    QCOMPARE(GetMainChannel().GetTestNG(), 0L);
    QCOMPARE(GetMainChannel().GetRxMode(), RX_NORMAL);
    QCOMPARE(view->GetWindowTextLength(), 0);
    QCOMPARE(GetMainChannel().GetRxDataSize(), std::size_t(0));
    QCOMPARE(m_log, std::vector<std::string>{"modified"});
}

QTEST_MAIN(CommTestCommandTest)
#include "CommTestCommandTest.moc"
