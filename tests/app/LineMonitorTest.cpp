// Line monitor mode through the whole program: two pseudo-terminal pairs, the
// test plays the device on the main port (COM3) and the one on the sub port
// (COM4) on their masters. The mode is switched by the button as the operator
// clicks it; the questions go to the message recorder, beeps to a recorder.

#include "AppTestSupport.h"
#include "BeepRecorder.h"
#include "MessageRecorder.h"
#include "PtyPair.h"

#include "app/RuvoApp.h"
#include "app/RuvoDoc.h"
#include "base/ThreadWaiter.h"
#include "frame/ComParamBar.h"
#include "frame/FrameToolBar.h"
#include "frame/MainFrame.h"
#include "frame/SignalStatusBar.h"
#include "frame/StatusLineLabel.h"
#include "port/ComPort.h"
#include "receive/CommChannel.h"
#include "receive/PaneDisplaySink.h"
#include "receive/RxComView.h"
#include "resources/CommandIds.h"
#include "resources/Utf8Text.h"
#include "send/SendDlg.h"
#include "send/TxComView.h"
#include "settings/IniFile.h"
#include "settings/Settings.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QToolBar>
#include <QToolButton>
#include <QtTest>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <memory>
#include <string>

using namespace ruvo;
using namespace ruvo::test;

namespace {

// Compared by exact equality with the recorder's whole list, so a test that expects it also proves
// that the failed open of the sub port beeped once and nothing else beeped.
const BeepRecord kFailBeep{700, 200};
// Upper limit of the polling waits. QTRY macros return as soon as the condition holds, so a
// passing test does not spend this time.
constexpr int kWaitMs = 10000;

// Gives the 256 byte values 0 to 255 in order. The string holds a NUL as its first character, so
// its length has to come from size(); passing it on as a C string would make it empty.
std::string AllBytes() {
    std::string bytes;
    for (int i = 0; i < 256; ++i) {
        bytes += static_cast<char>(i);
    }
    return bytes;
}

} // namespace

// In the mode, bytes written to the master of m_main go through the program to m_sub and are shown
// in the send view; bytes from m_sub go to m_main and are shown in the receive view. In normal
// mode the main port's data is shown in the receive view. A test calls Start itself with the ports
// it needs and then switches with Toggle. ReadMaster proves that data has passed through the
// program, while the panes fill later and are waited for.
class LineMonitorTest : public QObject, protected AppTestSupport {
    Q_OBJECT

private:
    // Both pairs have to exist before the program starts, because their slave paths are written
    // into the settings file.
    std::unique_ptr<PtyPair> m_main; // COM3
    std::unique_ptr<PtyPair> m_sub;  // COM4

    // Starts the program with COM3 and COM4 mapped and the port numbers given.
    bool Start(int mainPort = 3, int subPort = 4) {
        // A port number without an entry here makes the open fail: Start(3, 5) writes SubPort=5,
        // while the map names just COM3 and COM4.
        const std::string ini = "[Port Map]\nCOM3=" + m_main->SlavePath() +
                                "\nCOM4=" + m_sub->SlavePath() +
                                "\n[Com Settings]\nMainPort=" + std::to_string(mainPort) +
                                "\nSubPort=" + std::to_string(subPort) + "\n";
        // The base class's Start needs its qualified name, as this overload hides it. If the
        // settings file cannot be written, the program is not started.
        return WriteIni(ini) && AppTestSupport::Start();
    }
    QAction* Action(int id) const { return Frame()->CommandAction(id); }
    // A click on a button of the communication mode bar.
    void Click(int id) {
        // Runs the command synchronously, including any question it asks, so the switch is over
        // when trigger returns.
        Action(id)->trigger();
        // Brings the check marks and enabled states up to date now; otherwise they would wait for
        // the event loop and the checks after a click could read old states.
        Frame()->Commands().UpdateAll();
    }
    // Enters or leaves the mode, depending on the current one, with the given answer to the
    // question. Messages are cleared first, so afterwards Messages() holds what this one switch
    // said. Beeps are not cleared and add up over several toggles.
    void Toggle(MsgResult answer) {
        m_messages->Clear();
        m_messages->SetNextAnswer(answer);
        Click(ID_LINE_MONITOR);
        // Puts the answer back to Ok so that a Cancel does not carry over to a later box.
        m_messages->SetNextAnswer(MsgResult::Ok);
    }
    // The operator picks port n in the sub port box.
    void PickSubPort(int n) {
        // Entries count from 0 and ports from 1: port 4 is entry 3.
        QComboBox* combo = Frame()->SubPortCombo();
        combo->setCurrentIndex(n - 1);
        // Qt emits activated for a choice by the user, not for setCurrentIndex, so the pick has to
        // be signalled by hand.
        emit combo->activated(n - 1);
    }
    // isHidden reads the widget's own state. isVisible would also be false while the main window
    // is not shown.
    bool MainToolBarShown() const { return !Frame()->MainToolBar()->isHidden(); }
    bool SignalBarShown() const { return !Frame()->SignalBarHost()->isHidden(); }
    // Holds the main port's data in the mode and the operator's send text outside it.
    std::string TxText() const { return Frame()->TxView()->GetWindowText(); }
    // Holds the sub port's data in the mode and the main port's data outside it.
    std::string RxText() const { return Frame()->RxView()->GetWindowText(); }

    // Compared whole, with its tabs and line breaks. It differs from the leaving question in the
    // first line, which is how the tests tell which way a switch went.
    static QString EnterQuestion() {
        return QStringLiteral("ラインモニタモードに切替えますか ？　\t\t\t\r\n\r\n"
                              "切替えは送信側を止めてから行ってください　");
    }
    static QString LeaveQuestion() {
        return QStringLiteral("ラインモニタモードを終了しますか ？　\t\t\t\r\n\r\n"
                              "切替えは送信側を止めてから行ってください　");
    }

private slots:
    // The program is not started here, since the tests need different port numbers in the settings
    // file.
    void init() {
        SetUpProgram();
        m_main = std::make_unique<PtyPair>();
        m_sub = std::make_unique<PtyPair>();
        QVERIFY(m_main->Ok() && m_sub->Ok());
    }

    void cleanup() {
        // The program goes down first, while the masters are still open, so its ports and threads
        // do not lose their devices during the shutdown.
        TearDownProgram();
        m_main.reset();
        m_sub.reset();
    }

    void cancelOnTheEnteringQuestionChangesNothing() {
        QVERIFY(Start());
        // Entering discards the send text, so text that is still there afterwards shows that
        // Cancel came before any change.
        Frame()->TxView()->SetWindowText("my send text");
        Toggle(MsgResult::Cancel);
        QCOMPARE(Messages(), QStringList{EnterQuestion()});
        const MessageRequest question = m_messages->Requests().front();
        QCOMPARE(question.buttons, MsgButtons::OkCancel);
        QCOMPARE(question.icon, MsgIcon::Exclamation);
        QVERIFY(question.caption.empty()); // the application title
        QVERIFY(!Frame()->IsLineMonitor());
        QVERIFY(!Action(ID_LINE_MONITOR)->isChecked());
        QVERIFY(MainToolBarShown());
        QVERIFY(SignalBarShown());
        QCOMPARE(TxText(), std::string("my send text"));
        QVERIFY(Frame()->SubPortCombo()->isHidden());
        QVERIFY(!GetComPort(4).IsOpen());
        // The normal receiving thread has to survive a cancelled switch, and no thread may have
        // been set up for the sub channel.
        QVERIFY(GetMainChannel().m_pCommThread.IsRunning());
        QVERIFY(!GetSubChannel().m_pCommThread.IsRecorded());
    }

    void enteringShowsBothDirectionsAndPassesEveryByteOn() {
        QVERIFY(Start());
        Frame()->TxView()->SetWindowText("my send text");
        Toggle(MsgResult::Ok);
        QCOMPARE(Messages(), QStringList{EnterQuestion()});
        QVERIFY(Frame()->IsLineMonitorMode());
        QVERIFY(Action(ID_LINE_MONITOR)->isChecked());
        QVERIFY(!MainToolBarShown());
        QVERIFY(!SignalBarShown());
        // The run flag of the modem thread goes with the signal bar: 0 while the bar is hidden, 1
        // while it is shown.
        QCOMPARE(GetMainChannel().GetModemRun(), BOOL(0));
        QCOMPARE(TxText(), std::string()); // the send text is discarded
        QCOMPARE(Frame()->windowTitle(), QStringLiteral("無題 - Ruvo"));
        QVERIFY(!Frame()->SubPortCombo()->isHidden());
        QVERIFY(!Frame()->SubPortLabel()->isHidden());
        QCOMPARE(Frame()->SubPortLabel()->text(), QStringLiteral("Sub Port"));
        QCOMPARE(Frame()->SubPortCombo()->currentIndex(), 3);
        QVERIFY(GetComPort(4).IsOpen());
        // A failed open of the sub port beeps, so silence confirms the open checked above.
        QCOMPARE(m_beeps->Count(), size_t(0));
        QVERIFY(GetMainChannel().m_pCommThread.IsRunning());
        QVERIFY(GetSubChannel().m_pCommThread.IsRunning());

        // Every byte value, both ways, unchanged; each direction in its pane.
        const std::string bytes = AllBytes();
        // The prefixes differ so that data in the wrong pane or going the wrong way is noticed.
        // The counts include them: 5 + 256 = 261 bytes one way, 4 + 256 = 260 the other.
        QVERIFY(m_main->WriteMaster("main:" + bytes));
        QCOMPARE(m_sub->ReadMaster(5 + bytes.size()), "main:" + bytes);
        QVERIFY(m_sub->WriteMaster("sub:" + bytes));
        QCOMPARE(m_main->ReadMaster(4 + bytes.size()), "sub:" + bytes);
        // The raw data is compared byte for byte. The panes are then compared with the channel's
        // text form instead, because that form does not show every byte value as itself.
        QTRY_COMPARE_WITH_TIMEOUT(GetMainChannel().GetRxData(), "main:" + bytes, kWaitMs);
        QTRY_COMPARE_WITH_TIMEOUT(GetSubChannel().GetRxData(), "sub:" + bytes, kWaitMs);
        QTRY_COMPARE_WITH_TIMEOUT(TxText(), GetMainChannel().GetDispText(DISP_TEXT), kWaitMs);
        QTRY_COMPARE_WITH_TIMEOUT(RxText(), GetSubChannel().GetDispText(DISP_TEXT), kWaitMs);
        // rfind with position 0 matches at the start or not at all, so this asks whether the text
        // begins with the prefix. Without it, two empty texts would satisfy the compares above.
        QVERIFY(TxText().rfind("main:", 0) == 0);
        QVERIFY(RxText().rfind("sub:", 0) == 0);

        // The send view refuses typing in the mode.
        const std::string shown = TxText();
        Frame()->TxView()->setFocus();
        QTest::keyClicks(Frame()->TxView(), QStringLiteral("typed"));
        QCOMPARE(TxText(), shown);

        // The commands the mode refuses, and the check mark of the mode.
        for (int id : {ID_SEND_DLG, ID_CTRL_DLG, ID_COMM_TEST, ID_FILE_TRANSFER, ID_VIEW_TOOLBAR,
                       ID_VIEW_SIGNAL_BAR}) {
            // The id goes into the failure text, as the loop checks six commands on the same line.
            QVERIFY2(!Action(id)->isEnabled(), qPrintable(QString::number(id)));
        }
        QVERIFY(Action(ID_DISP_STOP)->isEnabled());
        QVERIFY(Action(ID_LINE_MONITOR)->isEnabled());
    }

    void displayStopPassesDataOnWithoutShowingIt() {
        QVERIFY(Start());
        Toggle(MsgResult::Ok);
        QVERIFY(m_main->WriteMaster("one"));
        QCOMPARE(m_sub->ReadMaster(3), std::string("one"));
        // The text has to be in the pane before the display is stopped; otherwise "one" might be
        // missing for a reason that has nothing to do with the stop.
        QTRY_COMPARE_WITH_TIMEOUT(TxText(), std::string("one"), kWaitMs);

        Click(ID_DISP_STOP);
        QVERIFY(Action(ID_DISP_STOP)->isChecked());
        // One button stops both channels, so both flags are checked.
        QCOMPARE(GetMainChannel().GetDispStop(), BOOL(1));
        QCOMPARE(GetSubChannel().GetDispStop(), BOOL(1));
        QVERIFY(MainToolBarShown()); // to save, print or copy the frozen text
        QVERIFY(m_main->WriteMaster("two"));
        QCOMPARE(m_sub->ReadMaster(3), std::string("two"));
        QVERIFY(m_sub->WriteMaster("back"));
        QCOMPARE(m_main->ReadMaster(4), std::string("back"));
        // A later block passed on means the passes of those blocks are over.
        QVERIFY(m_main->WriteMaster("x"));
        QCOMPARE(m_sub->ReadMaster(1), std::string("x"));
        QVERIFY(m_sub->WriteMaster("y"));
        QCOMPARE(m_main->ReadMaster(1), std::string("y"));
        // The checks below expect text to be absent, and waiting with QTRY would pass at once. The
        // marker bytes and this flush come first so that late output has its chance to appear.
        Frame()->RxView()->Sink()->Flush();
        Frame()->Commands().UpdateAll();
        // The stop also keeps data out of the channel's stored bytes: "two" and "x" were passed on
        // but are not recorded.
        QCOMPARE(GetMainChannel().GetRxData(), std::string("one"));
        QCOMPARE(GetSubChannel().GetRxData(), std::string());
        QCOMPARE(TxText(), std::string("one"));
        QCOMPARE(RxText(), std::string());
        QVERIFY(MainToolBarShown()); // the state rule keeps it

        Click(ID_DISP_STOP);
        QCOMPARE(GetMainChannel().GetDispStop(), BOOL(0));
        QVERIFY(!MainToolBarShown());
        QVERIFY(m_main->WriteMaster("three"));
        QCOMPARE(m_sub->ReadMaster(5), std::string("three"));
        // What came during the stop is not shown later: the pane goes from "one" to "onethree",
        // without "two" or "x".
        QTRY_COMPARE_WITH_TIMEOUT(TxText(), std::string("onethree"), kWaitMs);
    }

    void theFrozenTextIsWhatIsSaved() {
        QVERIFY(Start());
        Toggle(MsgResult::Ok);
        QVERIFY(m_sub->WriteMaster("before"));
        QCOMPARE(m_main->ReadMaster(6), std::string("before"));
        QTRY_COMPARE_WITH_TIMEOUT(RxText(), std::string("before"), kWaitMs);
        Click(ID_DISP_STOP);
        QVERIFY(m_sub->WriteMaster("during"));
        // Reading the block at the other end proves that the program handled it before the file is
        // saved.
        QCOMPARE(m_main->ReadMaster(6), std::string("during"));

        // The receive pane is made the active view before saving, as its text is the one expected
        // in the file.
        Frame()->Commands().SetActiveView(Frame()->RxView());
        const QString path = m_dir->File(QStringLiteral("frozen.txt"));
        QVERIFY(m_app->Document()->OnSaveDocument(path));
        QCOMPARE(ReadFileBytes(path), std::string("before"));
        QCOMPARE(GetSubChannel().GetRxData(), std::string("before"));
    }

    void leavingRestoresTheNormalThreadAndTheBars() {
        QVERIFY(Start());
        Toggle(MsgResult::Ok);
        // The stop is left on when the mode ends, so that the checks below show that leaving
        // clears it.
        Click(ID_DISP_STOP);
        QVERIFY(MainToolBarShown());

        // Cancel on the leaving question keeps the mode and the button.
        Toggle(MsgResult::Cancel);
        QCOMPARE(Messages(), QStringList{LeaveQuestion()});
        QVERIFY(Frame()->IsLineMonitor());
        QVERIFY(Action(ID_LINE_MONITOR)->isChecked());
        QVERIFY(GetSubChannel().m_pCommThread.IsRunning());

        Toggle(MsgResult::Ok);
        QCOMPARE(Messages(), QStringList{LeaveQuestion()});
        QVERIFY(!Frame()->IsLineMonitor());
        QVERIFY(!Action(ID_LINE_MONITOR)->isChecked());
        QVERIFY(!Action(ID_DISP_STOP)->isChecked());
        QVERIFY(!Action(ID_DISP_STOP)->isEnabled());
        // A flag left at 1 would keep the display stopped in normal mode, where the button is
        // disabled and the operator could not release it.
        QCOMPARE(GetMainChannel().GetDispStop(), BOOL(0));
        QVERIFY(MainToolBarShown());
        QVERIFY(SignalBarShown());
        QCOMPARE(GetMainChannel().GetModemRun(), BOOL(1));
        QVERIFY(GetMainChannel().m_pModemThread.IsRunning());
        QVERIFY(Frame()->SubPortCombo()->isHidden());
        QVERIFY(Frame()->SubPortLabel()->isHidden());
        // Leaving closes the sub port and keeps the main port open for the normal thread.
        QVERIFY(!GetComPort(4).IsOpen());
        QVERIFY(GetComPort(3).IsOpen());
        QVERIFY(!GetSubChannel().m_pCommThread.IsRecorded());
        QVERIFY(Action(ID_VIEW_TOOLBAR)->isEnabled());

        // The normal thread: the main port's data in the receive view, nothing
        // passed on.
        QVERIFY(m_main->WriteMaster("normal"));
        // The exact compare also shows that the receive pane had nothing else in it after the
        // switch.
        QTRY_COMPARE_WITH_TIMEOUT(RxText(), std::string("normal"), kWaitMs);
        // A check for silence, so its wait is short. It comes after the pane has shown the data,
        // when the program has already dealt with it.
        QCOMPARE(m_sub->ReadMaster(1, std::chrono::milliseconds(100)), std::string());
    }

    void leavingWithTheDisplayRunningShowsTheMainToolBar() {
        QVERIFY(Start());
        // Real mouse clicks follow, so the window has to be on the screen first.
        QVERIFY(QTest::qWaitForWindowExposed(Frame()));
        auto* button = qobject_cast<QToolButton*>(
            Frame()->CommModeBar()->widgetForAction(Action(ID_LINE_MONITOR)));
        QVERIFY(button);
        // The click arms a state refresh, which falls due in the event loop
        // that the wait for the threads runs, unless the threads happen to
        // have ended before the wait begins: this wait lets it fall due each
        // time.
        class RefreshingWaiter : public ThreadWaiter {
        public:
            // m_previous is read in the initializer list, before the body installs this object. In
            // the other order the waiter would store itself and WaitUntilDone would call itself
            // without end.
            explicit RefreshingWaiter(CommandTable& commands)
                : m_commands(commands), m_previous(GetThreadWaiter()) {
                SetThreadWaiter(this);
            }
            // Restores the earlier waiter, as this object lives on the test's stack and the
            // program still waits for threads in cleanup.
            ~RefreshingWaiter() override { SetThreadWaiter(m_previous); }
            void WaitUntilDone(ThreadCompletion& completion) override {
                // Runs the state rules in the middle of a switch, before the old threads have
                // ended. The tool bar must still come out right once the switch is complete.
                m_commands.UpdateAll();
                m_previous->WaitUntilDone(completion);
            }

        private:
            CommandTable& m_commands;
            ThreadWaiter* m_previous;
        } waiter(Frame()->Commands());
        // Each round enters and leaves once, which shows that no state left by one round spoils
        // the next.
        for (int round = 0; round < 3; ++round) {
            QTest::mouseClick(button, Qt::LeftButton);
            QVERIFY(Frame()->IsLineMonitor());
            QVERIFY(!MainToolBarShown());
            QTest::mouseClick(button, Qt::LeftButton);
            QVERIFY(!Frame()->IsLineMonitor());
            QVERIFY2(MainToolBarShown(), qPrintable(QString::number(round)));
            // Another refresh must not undo what the switch set: the bar's state has to agree with
            // the state rules.
            Frame()->Commands().UpdateAll();
            QVERIFY(MainToolBarShown());
        }
    }

    void theSubPortControlsTakeNoWidthFromTheWindow() {
        QVERIFY(Start());
        QVERIFY(QTest::qWaitForWindowExposed(Frame()));
        const QSize before = Frame()->size();
        QCOMPARE(before, QSize(600, 570));
        Toggle(MsgResult::Ok);
        // Delivers the pending layout requests at once, so a window that had to grow for the new
        // controls would have done so before its size is compared.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QCOMPARE(Frame()->size(), before);
        // Every control of the COM parameter bar is on it whole; the status
        // line gave them its room.
        const QWidget* panel = Frame()->ComParamBar()->Panel();
        // The casts give both entries the same pointer type, which the braced list needs for its
        // element type to be deduced.
        for (QWidget* control : {static_cast<QWidget*>(Frame()->SubPortLabel()),
                                 static_cast<QWidget*>(Frame()->SubPortCombo())}) {
            QVERIFY(control->isVisible());
            // mapTo gives the control's top left corner in the panel's coordinates. The rectangle
            // built from it must lie wholly inside the panel.
            QVERIFY(
                panel->rect().contains(QRect(control->mapTo(panel, QPoint()), control->size())));
            // Being inside the panel is not enough: a control squeezed below its minimum width
            // would be there but could not be read.
            QVERIFY(control->width() >= control->minimumSizeHint().width());
        }
        // The longest summary may not fit then: it is cut with an ellipsis,
        // and its tool tip holds it whole.
        auto* status = qobject_cast<StatusLineLabel*>(Frame()->ParamStatusLabel());
        QVERIFY(status);
        const QString longest =
            U(u8" Baud= 115200,  Data= 8,  Parity= ｽﾍﾟｰｽ,  Stop= 1.5,  Flow= ﾊｰﾄﾞ ");
        status->setText(longest);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QCOMPARE(Frame()->size(), before);
        QCOMPARE(status->text(), longest);
        // Whether the text fits depends on the font of the machine, so both outcomes are accepted
        // and each is checked against its own rule.
        if (status->IsCut()) {
            QVERIFY(status->ShownText().endsWith(QChar(0x2026)));
            // A cut line puts its full text above its ordinary tool tip; an uncut one shows the
            // ordinary tip alone.
            QCOMPARE(status->ShownTip(), longest + QLatin1Char('\n') + status->toolTip());
        } else {
            QCOMPARE(status->ShownText(), longest);
        }

        // Leaving gives the room back.
        Toggle(MsgResult::Ok);
        // Set again so that the check does not depend on what the switch left in the label.
        status->setText(longest);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QCOMPARE(Frame()->size(), before);
        QVERIFY(!status->IsCut());
        QCOMPARE(status->ShownText(), longest);
        QCOMPARE(status->ShownTip(), status->toolTip());
    }

    void subPortThatCannotOpenGivesXAndTheBeep() {
        QVERIFY(Start(3, 5)); // COM5 names no device
        Toggle(MsgResult::Ok);
        // The order matters: the question comes first, and the error box follows once the operator
        // has agreed.
        QCOMPARE(Messages(), (QStringList{EnterQuestion(),
                                          QStringLiteral("　COM  5  オープンエラー　！！　")}));
        QCOMPARE(m_beeps->Beeps(), std::vector<BeepRecord>{kFailBeep});
        QCOMPARE(Frame()->SubPortLabel()->text(), QStringLiteral("XXXXXX"));
        QVERIFY(Frame()->IsLineMonitor());
        // Both threads run all the same; the data of the main port is shown.
        QVERIFY(GetMainChannel().m_pCommThread.IsRunning());
        QVERIFY(GetSubChannel().m_pCommThread.IsRunning());

        // Another sub port picked in the now visible combo box restarts both.
        m_messages->Clear();
        QComboBox* combo = Frame()->SubPortCombo();
        // Entry 3 is COM4, which is mapped to a device. The port that failed, COM5, is entry 4.
        combo->setCurrentIndex(3);
        emit combo->activated(3);
        QCOMPARE(Frame()->SubPortLabel()->text(), QStringLiteral("Sub Port"));
        // A pick inside the mode asks no question, and a successful open shows no box.
        QCOMPARE(Messages(), QStringList());
        QVERIFY(m_main->WriteMaster("ping"));
        QCOMPARE(m_sub->ReadMaster(4), std::string("ping"));
        QVERIFY(m_sub->WriteMaster("pong"));
        QCOMPARE(m_main->ReadMaster(4), std::string("pong"));
    }

    void theNextEntryOpensTheSubPortPickedLastThatOpened() {
        QVERIFY(Start(3, 5)); // COM5 names no device
        Toggle(MsgResult::Ok);
        QCOMPARE(Frame()->SubPortLabel()->text(), QStringLiteral("XXXXXX"));
        PickSubPort(4);
        QCOMPARE(Frame()->SubPortLabel()->text(), QStringLiteral("Sub Port"));
        PickSubPort(6); // no device either: a pick that is not remembered
        QCOMPARE(Frame()->SubPortLabel()->text(), QStringLiteral("XXXXXX"));
        Toggle(MsgResult::Ok);
        // The settings file is read back below, so the program has to have written it by then.
        StopProgram(); // saves
        IniFile saved;
        QVERIFY(saved.Load(IniPath().toStdString()) == IniFile::LoadResult::Loaded);
        // Two values are kept: the last pick, 6, although it failed to open, and separately the
        // last pick that did open, 4.
        QCOMPARE(saved.GetInt(kComSettings, keys::kSubPort), 6LL);
        QCOMPARE(saved.GetInt(kRuvoSection, keys::kLastSubPort), 4LL);

        // The next start's first entry opens it, without a word.
        QVERIFY(AppTestSupport::Start());
        // Drops whatever the start itself reported, so that the compares below cover the entry
        // alone.
        m_messages->Clear();
        m_beeps->Clear();
        Toggle(MsgResult::Ok);
        QCOMPARE(Messages(), QStringList{EnterQuestion()});
        QCOMPARE(m_beeps->Count(), size_t(0));
        QCOMPARE(Frame()->SubPortLabel()->text(), QStringLiteral("Sub Port"));
        // Entry 3 is COM4: the remembered port wins over SubPort=6 from the settings file.
        QCOMPARE(Frame()->SubPortCombo()->currentIndex(), 3);
        QVERIFY(GetComPort(4).IsOpen());
        QVERIFY(m_main->WriteMaster("again"));
        QCOMPARE(m_sub->ReadMaster(5), std::string("again"));
    }

    void equalPortNumbersKeepTheMainPortOpenOnLeaving() {
        QVERIFY(Start(3, 3));
        Toggle(MsgResult::Ok);
        // The object is already open as the main port: a failed open.
        QCOMPARE(m_beeps->Beeps(), std::vector<BeepRecord>{kFailBeep});
        QCOMPARE(Frame()->SubPortLabel()->text(), QStringLiteral("XXXXXX"));
        // The delicate step: leaving closes the sub port, but here that number is also the main
        // port's, which must stay open.
        Toggle(MsgResult::Ok);
        QVERIFY(!Frame()->IsLineMonitor());
        QVERIFY(GetComPort(3).IsOpen());
        QVERIFY(m_main->WriteMaster("still open"));
        QTRY_COMPARE_WITH_TIMEOUT(RxText(), std::string("still open"), kWaitMs);
    }

    void portConflictsAreRefusedInTheMode() {
        QVERIFY(Start());
        Toggle(MsgResult::Ok);
        // Removes the question of the entry, so the list holds the refusal alone.
        m_messages->Clear();
        QComboBox* mainCombo = Frame()->MainPortCombo();
        // Entry 3 is COM4, which the sub port has open.
        mainCombo->setCurrentIndex(3);
        emit mainCombo->activated(3);
        QCOMPARE(Messages(), QStringList{QStringLiteral("サブポートが使用しています。　！！　")});
        // The refused pick is taken back: the box returns to entry 2, COM3, so it keeps naming the
        // port in use.
        QCOMPARE(mainCombo->currentIndex(), 2);
        QVERIFY(GetComPort(3).IsOpen());

        m_messages->Clear();
        QComboBox* subCombo = Frame()->SubPortCombo();
        // The same conflict from the other side: entry 2 is COM3, the main port, and the box goes
        // back to entry 3.
        subCombo->setCurrentIndex(2);
        emit subCombo->activated(2);
        QCOMPARE(Messages(), QStringList{QStringLiteral("メインポートが使用しています。　！！　")});
        QCOMPARE(subCombo->currentIndex(), 3);
        QVERIFY(GetComPort(4).IsOpen());
        // Forwarding goes on untouched.
        QVERIFY(m_main->WriteMaster("ok"));
        QCOMPARE(m_sub->ReadMaster(2), std::string("ok"));
    }

    void signalBarHiddenBeforeEnteringIsShownInTheModeAndHiddenAfter() {
        QVERIFY(Start());
        QVERIFY(SignalBarShown());
        QVERIFY(Action(ID_VIEW_SIGNAL_BAR)->isChecked());
        Click(ID_VIEW_SIGNAL_BAR);
        QVERIFY(!SignalBarShown());
        QVERIFY(!Action(ID_VIEW_SIGNAL_BAR)->isChecked());
        QCOMPARE(GetMainChannel().GetModemRun(), BOOL(0));
        // The cleared flag asks the thread to end and does not stop it on the spot, hence the
        // wait.
        QTRY_VERIFY_WITH_TIMEOUT(!GetMainChannel().m_pModemThread.IsRunning(), kWaitMs);

        Toggle(MsgResult::Ok);
        // Entering turns the bar's state round: one hidden before is shown in the mode, while one
        // shown before is hidden. Leaving turns it back.
        QVERIFY(SignalBarShown());
        QVERIFY(GetMainChannel().m_pModemThread.IsRunning());
        QVERIFY(Action(ID_VIEW_SIGNAL_BAR)->isChecked());
        // The command is disabled in the mode, so the bar cannot be switched there and leaving
        // finds it as entering left it.
        QVERIFY(!Action(ID_VIEW_SIGNAL_BAR)->isEnabled());

        Toggle(MsgResult::Ok);
        QVERIFY(!SignalBarShown());
        QCOMPARE(GetMainChannel().GetModemRun(), BOOL(0));
    }

    void dialogsHiddenInTheModeStayHiddenAfterIt() {
        QVERIFY(Start());
        Click(ID_SEND_DLG);
        Click(ID_CTRL_DLG);
        QVERIFY(Frame()->SendDlg()->isVisible());
        Toggle(MsgResult::Ok);
        QVERIFY(!Frame()->SendDlg()->isVisible());
        QVERIFY(!Frame()->IsSendDlgShown());
        QVERIFY(!Frame()->IsCtrlDlgShown());
        Toggle(MsgResult::Ok);
        // Entering closes the dialogs for good. Leaving does not reopen them, but the command is
        // enabled again so the operator can.
        QVERIFY(!Frame()->SendDlg()->isVisible());
        QVERIFY(!Action(ID_SEND_DLG)->isChecked());
        QVERIFY(Action(ID_SEND_DLG)->isEnabled());
    }

    void closeEndsWhileTheSubDeviceTakesNoData() {
        QVERIFY(Start());
        Toggle(MsgResult::Ok);
        // The device on the sub port stops taking data: its line fills up
        // (written through the test's own descriptor of the sub port's line).
        const int line = m_sub->Slave();
        ::fcntl(line, F_SETFL, ::fcntl(line, F_GETFL) | O_NONBLOCK);
        // The descriptor is non-blocking, so writing such blocks stops with an error when the line
        // is full instead of hanging the test.
        const std::string block(4096, 'f');
        // Writes until the line takes no more, then polls it with no waiting time. A result of 0
        // means that it is not ready for writing, so true stands for a full line.
        auto fill = [&] {
            while (::write(line, block.data(), block.size()) > 0) {
            }
            pollfd fd{line, POLLOUT, 0};
            return ::poll(&fd, 1, 0) == 0;
        };
        // Gives the main channel's thread data to pass on to the blocked line, so that it gets
        // stuck in its write.
        QVERIFY(m_main->WriteMaster(std::string(8192, 'm')));
        // The line is filled anew at each try, since room may appear while the terminal moves data
        // along. The wait ends when the line is full and the channel reports that it is holding
        // data.
        QTRY_VERIFY_WITH_TIMEOUT(fill() && GetMainChannel().GetForwardHold().IsHolding(), kWaitMs);

        // Must return although a thread is held in a write; a close that merely waited for that
        // thread would hang here.
        QVERIFY(Frame()->close());
        QVERIFY(!Frame()->isVisible());
        QVERIFY(!GetMainChannel().m_pCommThread.IsRecorded());
        QVERIFY(!GetSubChannel().m_pCommThread.IsRecorded());
        QVERIFY(!GetComPort(4).IsOpen()); // closed to end the held write
    }

    void aToggleAskedForDuringTheQuestionIsIgnored() {
        QVERIFY(Start());
        // A box whose event loop delivers another click on the button.
        class ClickingBoxes : public MessageBoxService {
        public:
            explicit ClickingBoxes(QAction* button) : m_button(button) {
                SetMessageBoxService(this);
            }
            ~ClickingBoxes() override { SetMessageBoxService(nullptr); }
            MsgResult Show(const MessageRequest&) override {
                // Counted before the nested click. If that click were not ignored, it would bring
                // up another box, and the count would pass 1.
                ++asked;
                m_button->trigger();
                return MsgResult::Ok;
            }
            int asked = 0;

        private:
            QAction* m_button;
        } boxes(Action(ID_LINE_MONITOR));
        Click(ID_LINE_MONITOR);
        QCOMPARE(boxes.asked, 1);
        QVERIFY(Frame()->IsLineMonitor());
        // A checkable action flips its mark at each trigger, so two triggers alone would leave it
        // off. The mark has to follow the mode instead.
        QVERIFY(Action(ID_LINE_MONITOR)->isChecked());
        QVERIFY(GetMainChannel().m_pCommThread.IsRunning());
        QVERIFY(GetSubChannel().m_pCommThread.IsRunning());
        // One copy of the data at the other end, with both threads running, shows that the mode
        // was entered properly despite the second click.
        QVERIFY(m_main->WriteMaster("once"));
        QCOMPARE(m_sub->ReadMaster(4), std::string("once"));
    }

    void closeInTheModeStopsBothThreads() {
        QVERIFY(Start());
        Toggle(MsgResult::Ok);
        QVERIFY(Frame()->close());
        // Closing from the mode has to end three threads: one for each port and the one for the
        // modem signals.
        QVERIFY(!GetMainChannel().m_pCommThread.IsRecorded());
        QVERIFY(!GetSubChannel().m_pCommThread.IsRecorded());
        QVERIFY(!GetMainChannel().m_pModemThread.IsRecorded());
    }
};

// Supplies main with a QApplication and runs the private slots as tests. The moc file is included
// below because the Q_OBJECT class is defined in a source file.
QTEST_MAIN(LineMonitorTest)
#include "LineMonitorTest.moc"
