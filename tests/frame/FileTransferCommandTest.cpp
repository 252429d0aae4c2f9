// The frame's file transfer command: refused without an open main port,
// enabled only outside line monitor mode, hides both modeless dialogs for
// good and runs the dialog modally; closing it restarts the receive thread.

#include "MessageRecorder.h"
#include "ModalRecorder.h"
#include "WindowAtCreation.h"
#include "frame/MainFrame.h"
#include "port/ComPort.h"
#include "port/PortMap.h"
#include "receive/CommChannel.h"
#include "resources/CommandIds.h"
#include "resources/Utf8Text.h"
#include "send/CtrlCodeDlg.h"
#include "send/SendDlg.h"
#include "transfer/FileTransferDlg.h"
#include "ui/QtThreadWaiter.h"

#include <QAction>
#include <QPushButton>
#include <QtTest>

#include <memory>

using namespace ruvo;

// Runs the file transfer command through its action on one main window that the tests share. Qt
// Test calls the slots in the order they are declared, and state carries over: the first test
// leaves port 1 closed, and the last opens it and starts the receive thread itself. The modal
// recorder's runner stands in for the operator while the dialog is up, so what holds during the
// transfer is sampled there and what holds afterwards is checked when the command has returned.
class FileTransferCommandTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<test::MessageRecorder> m_messages;
    std::unique_ptr<test::ModalRecorder> m_modal;
    std::unique_ptr<QtThreadWaiter> m_waiter;
    std::unique_ptr<CMainFrame> m_frame;

    // States are refreshed before the trigger, because a disabled QAction would ignore it without
    // a word.
    void Trigger() {
        m_frame->Commands().UpdateAll();
        m_frame->CommandAction(ID_FILE_TRANSFER)->trigger();
    }
    bool Enabled() {
        m_frame->Commands().UpdateAll();
        return m_frame->CommandAction(ID_FILE_TRANSFER)->isEnabled();
    }

private slots:
    void initTestCase() {
        m_messages = std::make_unique<test::MessageRecorder>();
        m_modal = std::make_unique<test::ModalRecorder>();
        m_waiter = std::make_unique<QtThreadWaiter>();
        GetPortMap().SetFoundDevices({});
        GetPortMap().SetEntry(1, PORT_LOOP);
        SetMainComNo(1);
        m_frame = std::make_unique<CMainFrame>(0);
        m_frame->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_frame.get()));
    }
    // The last test leaves the receive thread running. It is told to stop and waited for before
    // the frame goes and the port is closed, and the thread waiter is kept until after that wait.
    void cleanupTestCase() {
        GetMainChannel().SetRun(0);
        GetMainChannel().WaitCommThread();
        m_frame.reset();
        GetComPort(1).Close();
        m_waiter.reset();
        m_modal.reset();
        m_messages.reset();
    }

    void refusedWithoutAnOpenMainPort() {
        GetComPort(1).Close();
        Trigger();
        QCOMPARE(m_messages->TextsUtf8(), std::vector<std::string>{reinterpret_cast<const char*>(
                                              u8"このポートは有効ではありません　！！  ")});
        QCOMPARE(m_modal->DialogCount(), 0);
        // The recorder is shared by the tests, and the last one expects no message at all.
        m_messages->Clear();
    }

    void enabledOnlyOutsideLineMonitorMode() {
        QVERIFY(Enabled());
        m_frame->SetLineMonitor(true);
        QVERIFY(!Enabled());
        m_frame->SetLineMonitor(false);
        QVERIFY(Enabled());
    }

    void hidesTheModelessDialogsAndRunsTheDialog() {
        QVERIFY(GetComPort(1).Open(1));
        // Gives the command a running receive thread to stop, so that the run flag of 0 seen
        // inside the dialog is a real change.
        GetMainChannel().StartCommThread();
        m_frame->Commands().UpdateAll();
        // Both dialogs are brought up first; otherwise finding them hidden at the end would prove
        // nothing.
        m_frame->CommandAction(ID_SEND_DLG)->trigger();
        m_frame->CommandAction(ID_CTRL_DLG)->trigger();
        QVERIFY(m_frame->SendDlg()->isVisible());
        QVERIFY(m_frame->CtrlDlg()->isVisible());

        bool idleOnOpen = false;
        QPoint placed;
        QSize shownSize;
        bool exposed = false;
        // Created before the command runs, so that it is there when the dialog's window is made.
        const test::WindowAtCreation created(U(u8"ファイル転送"));
        m_modal->SetDialogRunner([&](QDialog& dialog) {
            auto& transfer = static_cast<CFileTransferDlg&>(dialog);
            // Sampled inside the runner, since the run flag is back at 1 by the time the command
            // returns.
            idleOnOpen = transfer.StartButton()->isEnabled() && GetMainChannel().GetRun() == 0;
            // As shown, once what the showing asked for is done.
            exposed = QTest::qWaitForWindowExposed(&dialog);
            placed = dialog.frameGeometry().topLeft();
            shownSize = dialog.size();
            dialog.reject();
            return dialog.result();
        });
        // Moves the window off the origin, so a dialog merely left at (0, 0) is not taken for one
        // placed on the corner.
        m_frame->move(40, 30);
        Trigger();
        // Drops the runner, which holds references to this function's locals.
        m_modal->SetDialogRunner({});
        QCOMPARE(m_modal->DialogCount(), 1);
        QCOMPARE(m_modal->Asked().last(), U(u8"ファイル転送"));
        QVERIFY(idleOnOpen);
        // Its frame on the main window's top-left corner, with its place and
        // size already when its window was made.
        const QPoint corner = m_frame->frameGeometry().topLeft();
        QVERIFY(exposed);
        QCOMPARE(placed, corner);
        QCOMPARE(created.Geometry(), std::optional<QRect>(QRect(corner, shownSize)));
        QVERIFY(!m_frame->SendDlg()->isVisible());
        QVERIFY(!m_frame->CtrlDlg()->isVisible());
        // Checked besides the visibility: the frame's own record of the two dialogs is cleared as
        // well, so they count as closed and not as hidden for a while.
        QVERIFY(!m_frame->IsSendDlgShown());
        QVERIFY(!m_frame->IsCtrlDlgShown());
        QCOMPARE(GetMainChannel().GetRun(), 1);
        QVERIFY(GetMainChannel().m_pCommThread.IsRunning());
        QCOMPARE(m_messages->Count(), size_t(0));
    }
};

QTEST_MAIN(FileTransferCommandTest)
#include "FileTransferCommandTest.moc"
