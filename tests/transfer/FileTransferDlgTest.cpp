// The file transfer dialog on real widgets (offscreen), on a main port that
// the line simulator joins to a core transfer endpoint playing the other Ruvo.

#include "LineSimulator.h"
#include "MessageRecorder.h"
#include "ModalRecorder.h"
#include "TestFiles.h"
#include "TransferEndpoint.h"

#include "base/Cp932.h"
#include "port/ComPort.h"
#include "port/PortMap.h"
#include "receive/CommChannel.h"
#include "resources/Utf8Text.h"
#include "transfer/FileTransferDlg.h"
#include "transfer/TransferMessages.h"
#include "ui/QtThreadWaiter.h"

#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>

#include <algorithm>
#include <memory>
#include <vector>

using namespace ruvo;
using namespace ruvo::test;

namespace {

// These are numbers in the port map, not device names; the map entry set for the main port points
// it at end A of the simulated line, while the peer is built on end B.
constexpr WORD kMainPort = 3;
constexpr WORD kPeerPort = 4;
// Upper limit for the polled waits, which return as soon as their condition holds, so a large
// value costs time only when a test fails.
constexpr int kDeadlineMs = 60000;

// Takes a copy, so the caller's list keeps its order. Expected texts are sorted because the
// dialog's and the peer's messages reach one recorder in no fixed order.
std::vector<std::string> Sorted(std::vector<std::string> texts) {
    std::sort(texts.begin(), texts.end());
    return texts;
}

} // namespace

// The line, the ports and the peer are set up once and shared by the test functions, while each
// test opens its own dialog. A test may count on the receive thread running when it begins:
// opening the dialog stops that thread, closing it starts the thread again, and cleanup() closes a
// dialog that a test left open. The helpers use QVERIFY, which on failure returns only from the
// helper itself, so a caller that must not go on checks currentTestFailed().
class FileTransferDlgTest : public QObject {
    Q_OBJECT

private:
    // Records the messages of the dialog and of the peer alike, so a completed transfer counts
    // two.
    std::unique_ptr<MessageRecorder> m_messages;
    std::unique_ptr<ModalRecorder> m_modal;
    std::unique_ptr<QtThreadWaiter> m_waiter;
    // End A belongs to the main port and end B to the peer. A line put in place by Rewire() stays
    // for the tests that follow.
    std::unique_ptr<tools::LineSimulator> m_line;
    std::unique_ptr<TransferEndpoint> m_peer;
    std::unique_ptr<ScratchDir> m_files;
    std::unique_ptr<CFileTransferDlg> m_dlg;

    // Returns with the receive thread told to stop but perhaps still running; a test that touches
    // the main port itself has to wait for the thread's end first.
    void Open() {
        m_dlg = std::make_unique<CFileTransferDlg>();
        m_dlg->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_dlg.get()));
    }
    // Leaves the browse buttons out, because which of them is enabled depends on the direction
    // chosen.
    bool Idle() const {
        return m_dlg->StartButton()->isEnabled() && !m_dlg->StopButton()->isEnabled() &&
               m_dlg->ReceiveRadio()->isEnabled() && m_dlg->SendRadio()->isEnabled();
    }
    // Not the plain opposite of Idle(): each control must have changed over, and both browse
    // buttons must be off whatever the direction. A half-switched dialog is neither idle nor busy.
    bool Busy() const {
        return !m_dlg->StartButton()->isEnabled() && m_dlg->StopButton()->isEnabled() &&
               !m_dlg->ReceiveRadio()->isEnabled() && !m_dlg->SendRadio()->isEnabled() &&
               !m_dlg->FileBrowse()->isEnabled() && !m_dlg->FolderBrowse()->isEnabled();
    }
    // Checks both groups, so a change of direction that enables one side without disabling the
    // other fails.
    bool ReceiveSideEnabled() const {
        return m_dlg->RecvFolderLabel()->isEnabled() && m_dlg->RecvFolderEdit()->isEnabled() &&
               m_dlg->FolderBrowse()->isEnabled() && !m_dlg->SendFileLabel()->isEnabled() &&
               !m_dlg->SendFileEdit()->isEnabled() && !m_dlg->FileBrowse()->isEnabled();
    }
    bool SendSideEnabled() const {
        return !m_dlg->RecvFolderLabel()->isEnabled() && !m_dlg->RecvFolderEdit()->isEnabled() &&
               !m_dlg->FolderBrowse()->isEnabled() && m_dlg->SendFileLabel()->isEnabled() &&
               m_dlg->SendFileEdit()->isEnabled() && m_dlg->FileBrowse()->isEnabled();
    }
    // The answer is stored before the click, since the chooser is asked during it. It serves one
    // question only: a later click with no new answer counts as cancelled.
    void ChooseFolder(const std::string& folder) {
        m_modal->SetNextFileName(QString::fromStdString(folder));
        QTest::mouseClick(m_dlg->FolderBrowse(), Qt::LeftButton);
    }
    void ChooseSend(const std::string& path) {
        // The direction comes first, because the file button is disabled while the dialog is set
        // to receive and a click on it would do nothing.
        QTest::mouseClick(m_dlg->SendRadio(), Qt::LeftButton);
        m_modal->SetNextFileName(QString::fromStdString(path));
        QTest::mouseClick(m_dlg->FileBrowse(), Qt::LeftButton);
    }
    // The scratch folder lives through the whole run, so each caller passes a name of its own to
    // start with an empty folder.
    std::string NewFolder(const std::string& name) {
        const std::string folder = *m_files / name;
        ::mkdir(folder.c_str(), 0755);
        return folder;
    }
    // Joins the main port and the peer by a fresh simulator (no thread may
    // read the main port meanwhile: the dialog must be open).
    void Rewire(tools::LineConfig config) {
        // Both users of the old line let go of it before it is replaced: the peer holds end B and
        // the main port end A.
        m_peer.reset();
        GetComPort(kMainPort).Close();
        m_line = std::make_unique<tools::LineSimulator>(std::move(config));
        QVERIFY(m_line->Open());
        m_line->Start();
        // The new simulator has its own paths, and Open() is given only the port number, so the
        // map entry must be renewed first.
        QVERIFY(GetPortMap().SetEntry(kMainPort, m_line->PathA()));
        QVERIFY(GetComPort(kMainPort).Open(kMainPort));
        m_peer = std::make_unique<TransferEndpoint>(kPeerPort, m_line->PathB());
        QVERIFY(m_peer->Ok());
    }
    // One transfer between the dialog and the peer, the receiver started
    // first; returns once both have ended.
    void TransferOnce(bool dialogReceives, const std::string& source, const std::string& folder) {
        // The receiver has to be listening before the sender starts, as the sender sends its ENQ
        // only once. The dialog is the receiver in this branch and the peer in the other.
        if (dialogReceives) {
            ChooseFolder(folder);
            QTest::mouseClick(m_dlg->StartButton(), Qt::LeftButton);
            QVERIFY(m_peer->StartSend(source));
        } else {
            m_peer->StartReceive(folder);
            ChooseSend(source);
            QTest::mouseClick(m_dlg->StartButton(), Qt::LeftButton);
        }
        // Polls with the event loop running, which lets the dialog handle the end of its thread; a
        // plain blocking wait would keep it busy.
        QTRY_VERIFY_WITH_TIMEOUT(Idle(), kDeadlineMs);
        QVERIFY(m_peer->WaitEnded());
    }
    // Empties the recorder as it reads, so the next transfer's messages are compared alone.
    std::vector<std::string> SortedMessages() {
        std::vector<std::string> texts = m_messages->TextsUtf8();
        std::sort(texts.begin(), texts.end());
        m_messages->Clear();
        return texts;
    }
    // Both parts are needed: just after the dialog opens the run flag is already 0 while the
    // thread may still be on its way out.
    bool CommThreadRuns() {
        return GetMainChannel().GetRun() == 1 && GetMainChannel().m_pCommThread.IsRunning();
    }

private slots:
    void initTestCase() {
        m_messages = std::make_unique<MessageRecorder>();
        m_modal = std::make_unique<ModalRecorder>();
        m_waiter = std::make_unique<QtThreadWaiter>();
        m_files = std::make_unique<ScratchDir>();
        m_line = std::make_unique<tools::LineSimulator>(tools::LineConfig{});
        // The line must be open before its paths are handed to the port map and the peer.
        QVERIFY(m_line->Open());
        m_line->Start();
        GetPortMap().SetFoundDevices({});
        QVERIFY(GetPortMap().SetEntry(kMainPort, m_line->PathA()));
        SetMainComNo(kMainPort);
        QVERIFY(GetComPort(kMainPort).Open(kMainPort));
        m_peer = std::make_unique<TransferEndpoint>(kPeerPort, m_line->PathB());
        QVERIFY(m_peer->Ok());
        // Comes last, because the thread reads the main port, which has to be open by then.
        GetMainChannel().StartCommThread();
    }
    void cleanup() {
        // Skips a dialog the test has closed itself. For one left open, by a failed check for
        // instance, reject() brings the receive thread back for the next test.
        if (m_dlg && m_dlg->isVisible()) {
            m_dlg->reject();
        }
        m_dlg.reset();
        // The peer is stopped and waited for before the messages are cleared; otherwise a late
        // message of its transfer would count in the next test.
        m_peer->Stop();
        m_peer->WaitEnded(std::chrono::seconds(30));
        m_messages->Clear();
    }
    void cleanupTestCase() {
        // The thread is told to stop and waited for before its port is closed. The line goes only
        // after both its ends are released.
        GetMainChannel().SetRun(0);
        GetMainChannel().WaitCommThread();
        m_peer.reset();
        GetComPort(kMainPort).Close();
        m_line.reset();
        m_files.reset();
        m_waiter.reset();
        m_modal.reset();
        m_messages.reset();
    }

    void openingStopsTheReceiveThreadAndShowsTheIdleReceiveSide() {
        QVERIFY(CommThreadRuns());
        Open();
        QCOMPARE(m_dlg->windowTitle(), U(u8"ファイル転送"));
        QCOMPARE(GetMainChannel().GetRun(), 0);
        // The flag drops at once, but the thread notices it a little later, so its end is polled
        // for.
        QTRY_VERIFY_WITH_TIMEOUT(!GetMainChannel().m_pCommThread.IsRunning(), kDeadlineMs);
        QVERIFY(m_dlg->ReceiveRadio()->isChecked());
        QCOMPARE(m_dlg->ReceiveRadio()->text(), U(u8"受信"));
        QCOMPARE(m_dlg->SendRadio()->text(), U(u8"送信"));
        QVERIFY(Idle());
        QVERIFY(ReceiveSideEnabled());
        QCOMPARE(m_dlg->Progress()->minimum(), 0);
        QCOMPARE(m_dlg->Progress()->maximum(), 100);
        QCOMPARE(m_dlg->Progress()->value(), 0);
        QVERIFY(m_dlg->SendFileEdit()->isReadOnly());
        QVERIFY(m_dlg->RecvFolderEdit()->text().isEmpty());

        QTest::mouseClick(m_dlg->SendRadio(), Qt::LeftButton);
        // m_nDirection is 1 for sending and 0 for receiving.
        QCOMPARE(m_dlg->m_nDirection, 1);
        QVERIFY(SendSideEnabled());
        QTest::mouseClick(m_dlg->ReceiveRadio(), Qt::LeftButton);
        QCOMPARE(m_dlg->m_nDirection, 0);
        QVERIFY(ReceiveSideEnabled());
    }

    void choosersFillTheirFieldsAndCancelAsStated() {
        Open();
        ChooseFolder("/some/folder");
        QCOMPARE(m_dlg->RecvFolderEdit()->text(), QStringLiteral("/some/folder"));
        // No answer was stored for this click. Cancelling empties the folder field, whereas
        // cancelling the file chooser below keeps the earlier path.
        QTest::mouseClick(m_dlg->FolderBrowse(), Qt::LeftButton); // cancelled
        QVERIFY(m_dlg->RecvFolderEdit()->text().isEmpty());
        QCOMPARE(m_modal->Asked().last(), U(u8"フォルダを選択して下さい。"));

        ChooseSend("/some/file.bin");
        QCOMPARE(m_dlg->SendFileEdit()->text(), QStringLiteral("/some/file.bin"));
        QTest::mouseClick(m_dlg->FileBrowse(), Qt::LeftButton); // cancelled
        QCOMPARE(m_dlg->SendFileEdit()->text(), QStringLiteral("/some/file.bin"));
    }

    void startWithoutAChoiceIsRefusedAndStaysIdle() {
        Open();
        QTest::mouseClick(m_dlg->StartButton(), Qt::LeftButton);
        // Comparing the whole list also proves that the refusal is reported once and with nothing
        // beside it.
        QCOMPARE(m_messages->TextsUtf8(),
                 std::vector<std::string>{U8(transfer_text::kNoRecvFolder)});
        QVERIFY(Idle());
        m_messages->Clear();
        QTest::mouseClick(m_dlg->SendRadio(), Qt::LeftButton);
        QTest::mouseClick(m_dlg->StartButton(), Qt::LeftButton);
        QCOMPARE(m_messages->TextsUtf8(), std::vector<std::string>{U8(transfer_text::kNoSendFile)});
        QVERIFY(Idle());
        QVERIFY(SendSideEnabled());
        // A file that cannot be opened any more: reported, no thread.
        m_messages->Clear();
        // This name is never written to the scratch folder, so the dialog holds a path but the
        // file cannot be opened.
        ChooseSend(*m_files / "vanished.bin");
        QTest::mouseClick(m_dlg->StartButton(), Qt::LeftButton);
        QCOMPARE(m_messages->Count(), size_t(1));
        QVERIFY(Idle());
        QVERIFY(!GetMainChannel().m_pFileSendThread.IsRunning());
    }

    void enterDoesNothingAndEscapeClosesRestartingTheReceiveThread() {
        Open();
        // In a QDialog the Return key normally presses the default button, which here could start
        // a transfer or close the window.
        QTest::keyClick(m_dlg.get(), Qt::Key_Return);
        QVERIFY(m_dlg->isVisible());
        QTest::keyClick(m_dlg.get(), Qt::Key_Escape);
        QVERIFY(!m_dlg->isVisible());
        QCOMPARE(m_dlg->result(), int(QDialog::Rejected));
        // Checked without polling: the receive thread must be running again by the time the key
        // press returns.
        QVERIFY(CommThreadRuns());
    }

    void receivesAFileAndReturnsToIdle() {
        const std::string source = *m_files / "incoming.bin";
        const std::string content = PatternBytes(10000, 9);
        QVERIFY(WriteFile(source, content));
        const std::string folder = NewFolder("in");
        Open();
        ChooseFolder(folder);
        QTest::mouseClick(m_dlg->StartButton(), Qt::LeftButton);
        // The peer has sent nothing yet, so the receiver is surely still waiting and the busy
        // state cannot be missed.
        QVERIFY(Busy());
        QVERIFY(m_peer->StartSend(source));
        QTRY_VERIFY_WITH_TIMEOUT(Idle(), kDeadlineMs);
        QVERIFY(m_peer->WaitEnded());
        QCOMPARE(m_dlg->NameField()->text(), QStringLiteral("incoming.bin"));
        QCOMPARE(m_dlg->LengthField()->text(), QStringLiteral("10000"));
        QCOMPARE(m_dlg->Progress()->value(), 100);
        QVERIFY(ReadFile(folder + "/incoming.bin") == content);
        QVERIFY(ReceiveSideEnabled());
        QCOMPARE(m_messages->Count(), size_t(2)); // both sides' success messages
    }

    void sendsAFileShowingItsNameAndLengthAtStart() {
        const std::string source = *m_files / "outgoing.bin";
        const std::string content = PatternBytes(7000, 10);
        QVERIFY(WriteFile(source, content));
        const std::string folder = NewFolder("out");
        m_peer->StartReceive(folder);
        Open();
        ChooseSend(source);
        QTest::mouseClick(m_dlg->StartButton(), Qt::LeftButton);
        // Read right after the click with no wait: the sender's name and length must be shown by
        // Start itself, not by later progress.
        QCOMPARE(m_dlg->NameField()->text(), QStringLiteral("outgoing.bin"));
        QCOMPARE(m_dlg->LengthField()->text(), QStringLiteral("7000"));
        QTRY_VERIFY_WITH_TIMEOUT(Idle(), kDeadlineMs);
        QVERIFY(m_peer->WaitEnded());
        QVERIFY(ReadFile(folder + "/outgoing.bin") == content);
        QVERIFY(SendSideEnabled());
    }

    void startAfterStopRunsOneThreadAndIgnoresTheOldStop() {
        const std::string source = *m_files / "again.bin";
        const std::string content = PatternBytes(5000, 11);
        QVERIFY(WriteFile(source, content));
        const std::string folder = NewFolder("again");
        Open();
        ChooseFolder(folder);
        QTest::mouseClick(m_dlg->StartButton(), Qt::LeftButton);
        QVERIFY(Busy());
        QTest::mouseClick(m_dlg->StopButton(), Qt::LeftButton);
        QVERIFY(Idle()); // at once, before the thread has ended
        QTest::mouseClick(m_dlg->StartButton(), Qt::LeftButton);
        QVERIFY(Busy());
        // The first thread's own Stop came while Start waited for it to end;
        // it must not have ended this transfer.
        QVERIFY(m_peer->StartSend(source));
        QTRY_VERIFY_WITH_TIMEOUT(Idle(), kDeadlineMs);
        QVERIFY(m_peer->WaitEnded());
        QVERIFY(ReadFile(folder + "/again.bin") == content);
        // Two messages for the completed transfer and none for the stopped one.
        QCOMPARE(m_messages->Count(), size_t(2));
    }

    void closingDuringATransferEndsItsThreadFirst() {
        const std::string folder = NewFolder("closing");
        Open();
        ChooseFolder(folder);
        QTest::mouseClick(m_dlg->StartButton(), Qt::LeftButton);
        // The peer never sends in this test, so the thread is still waiting when Escape arrives.
        QVERIFY(GetMainChannel().m_pFileRecvThread.IsRunning());
        QTest::keyClick(m_dlg.get(), Qt::Key_Escape);
        QVERIFY(!m_dlg->isVisible());
        // Not polled either: closing has to wait for the transfer thread before it restarts the
        // receive thread, or two threads would read the main port together.
        QVERIFY(!GetMainChannel().m_pFileRecvThread.IsRunning());
        QVERIFY(CommThreadRuns());
        QCOMPARE(m_messages->Count(), size_t(0));
    }

    // A transfer refused by the receiver leaves the frame the sender sent
    // after it in the receiver's input; with both dialogs left open, the
    // next Start must not take it for the start of the retry.
    void aFailedTransferCanBeRetriedWithBothDialogsLeftOpen() {
        for (const bool dialogReceives : {true, false}) {
            const char* side = dialogReceives ? "retry-in.bin" : "retry-out.bin";
            qInfo("%s", side);
            const std::string name = side;
            const std::string source = *m_files / name;
            const std::string content = PatternBytes(5000, 12);
            QVERIFY(WriteFile(source, content));
            const std::string folder = NewFolder(dialogReceives ? "retry-in" : "retry-out");
            Open();
            // Rewire() closes the main port, so the receive thread must have left it.
            QTRY_VERIFY_WITH_TIMEOUT(!GetMainChannel().m_pCommThread.IsRunning(), kDeadlineMs);
            // A bit of the first data frame flipped on its way to the receiver.
            tools::LineConfig config;
            // Skips the ENQ (1), the header (292 and the name) and the frame's type and length
            // (3), then goes 100 bytes into the content. For retry-in.bin, 12 characters, that is
            // 1 + 292 + 12 + 3 + 100 = 408. The main port is end A, so the data runs from B to A
            // when the dialog receives.
            const std::uint64_t at = 1 + 292 + name.size() + 3 + 100;
            (dialogReceives ? config.bToA : config.aToB).flipAt = {at};
            Rewire(config);
            // A failed check inside Rewire() ends only Rewire(), and going on would use a line
            // that is not there.
            if (QTest::currentTestFailed()) {
                return;
            }
            TransferOnce(dialogReceives, source, folder);
            const std::vector<std::string> failed =
                Sorted({U8(transfer_text::kDataSumNg), U8(transfer_text::kSendError)});
            // The receiver reports the wrong checksum and the sender the refusal.
            QCOMPARE(SortedMessages(), failed);
            // The sender has ended: what it sent after the refused frame (one
            // whole frame) reaches the receiver's port and waits there.
            CComPort& receiving = GetComPort(dialogReceives ? kMainPort : kPeerPort);
            // Without this wait the retry could begin before the leftover frame arrives and would
            // not meet the case under test. The 5000 bytes need more than two frames of 2052
            // bytes, so the second one is full.
            QTRY_COMPARE_WITH_TIMEOUT(receiving.GetInQueueCount(), WORD(2052), kDeadlineMs);

            // Runs on the same line with no rewiring, which would throw the leftover frame away.
            // The flip position counts from the start of the line's traffic and is already past,
            // so this attempt goes through undamaged.
            TransferOnce(dialogReceives, source, folder);
            const std::vector<std::string> done =
                Sorted({U8(transfer_text::kRecvDone), U8(transfer_text::kSendDone)});
            QCOMPARE(SortedMessages(), done);
            QVERIFY(ReadFile(folder + "/" + name) == content);
            // Closed here and not left to cleanup(), because the next round opens a new dialog and
            // expects the receive thread to have run in between.
            m_dlg->reject();
            QVERIFY(CommThreadRuns());
        }
    }

    // The operator on the other side presses Stop in the middle of the
    // transfer: this dialog does not wait for ever with Stop enabled, it
    // ends by itself with its message and is idle again.
    void aTransferStoppedOnTheOtherSideEndsHereWithAMessage() {
        for (const bool dialogReceives : {true, false}) {
            qInfo("%s", dialogReceives ? "the sender stops" : "the receiver stops");
            const std::string name = dialogReceives ? "halted-in.bin" : "halted-out.bin";
            const std::string source = *m_files / name;
            // Even at eight bits a byte, 115200 baud carries 14400 bytes a second, so these 262144
            // bytes take more than 18 seconds and the stop at about 5 percent falls well inside
            // the transfer.
            QVERIFY(WriteFile(source, PatternBytes(256 * 1024, 13)));
            const std::string folder = NewFolder(dialogReceives ? "halted-in" : "halted-out");
            Open();
            QTRY_VERIFY_WITH_TIMEOUT(!GetMainChannel().m_pCommThread.IsRunning(), kDeadlineMs);
            tools::LineConfig config;
            config.baud = 115200; // long enough a transfer to be stopped in its middle
            Rewire(config);
            if (QTest::currentTestFailed()) {
                return;
            }
            if (dialogReceives) {
                ChooseFolder(folder);
                QTest::mouseClick(m_dlg->StartButton(), Qt::LeftButton);
                QVERIFY(m_peer->StartSend(source));
                // Progress is read on the sending side in both branches: from the peer's observer
                // here, from the dialog's bar in the other.
                QVERIFY(m_peer->Observer().WaitProgress(5, std::chrono::seconds(60)));
            } else {
                m_peer->StartReceive(folder);
                ChooseSend(source);
                QTest::mouseClick(m_dlg->StartButton(), Qt::LeftButton);
                QTRY_VERIFY_WITH_TIMEOUT(m_dlg->Progress()->value() >= 5, kDeadlineMs);
            }
            m_peer->Stop();
            QVERIFY(m_peer->WaitEnded());
            // The peer's end alone changes nothing here; the dialog leaves the busy state only
            // when its own wait for the silent line runs out.
            QVERIFY(Busy());
            QTRY_VERIFY_WITH_TIMEOUT(Idle(), kDeadlineMs);
            const char8_t* expected =
                dialogReceives ? transfer_text::kDataShort : transfer_text::kSendTimeout;
            // One message in all: the side that was stopped by its operator reports nothing.
            QCOMPARE(SortedMessages(), std::vector<std::string>{U8(expected)});
            // The folder was new, so a file of this name could only be the incomplete one.
            QVERIFY(!Exists(folder + "/" + name));
            m_dlg->reject();
            QVERIFY(CommThreadRuns());
        }
    }
};

// Creates the QApplication the widgets need and runs the private slots in the order they are
// declared.
QTEST_MAIN(FileTransferDlgTest)
#include "FileTransferDlgTest.moc"
