// What the status bar's message pane says about the ports, in the program's
// Japanese: why a pick did not open (real pseudo-terminals, a held device, a
// refused connection), a device that went away and came back (a pseudo-
// terminal behind a link, hung up and replaced), and that each text's own
// words fit the pane of the 600-pixel main window.

#include "BeepRecorder.h"
#include "FrameStandIn.h"
#include "MessageRecorder.h"
#include "PtyPair.h"
#include "Ser2Net.h"

#include "frame/ComParamBar.h"
#include "frame/FrameStatusBar.h"
#include "frame/MainFrame.h"
#include "frame/MessagePaneLabel.h"
#include "frame/PortEventsStatus.h"
#include "frame/PortSelection.h"
#include "frame/PortStatusText.h"
#include "port/ComPort.h"
#include "port/PortMap.h"
#include "ui/QtThreadWaiter.h"

#include <QComboBox>
#include <QtTest>

#include <fcntl.h>
#include <filesystem>
#include <memory>
#include <sys/file.h>
#include <unistd.h>

using namespace ruvo;
using namespace ruvo::test;
namespace fs = std::filesystem;

namespace {

// A u8 literal is an array of char8_t, which does not convert to the const char* that fromUtf8
// takes. The cast is allowed because char may alias any type. The text must end in a null, since
// no length is passed.
QString U8(const char8_t* text) {
    return QString::fromUtf8(reinterpret_cast<const char*>(text));
}

// The obstacle that aPickThatDoesNotOpenSaysWhy sets up before its pick. Data rows carry only this
// value because Qt Test builds them before init() has made the pseudo-terminal.
enum class Situation { NoDevice, HeldByOurOtherPort, HeldByAnotherProgram, ServerRefuses };

} // namespace

class PortStatusTextTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<QtThreadWaiter> m_waiter;
    std::unique_ptr<MessageRecorder> m_messages;
    std::unique_ptr<BeepRecorder> m_beeps;
    std::unique_ptr<FrameStandIn> m_frame;
    std::unique_ptr<CComParamBar> m_bar;
    std::unique_ptr<PortSelection> m_sel;
    // Built on *m_sel, so it has to be destroyed before m_sel.
    std::unique_ptr<PortEventsStatus> m_events;
    std::unique_ptr<PtyPair> m_pty;
    fs::path m_dir;
    std::string m_link; // a second name of the pseudo-terminal

    QString Status() const { return QString::fromStdString(m_frame->LastStatusUtf8()); }
    // Takes a port number, not an index: port 5 is entry 4. Qt emits activated only when a user
    // chooses an entry, so setting the index alone would not count as a pick and the signal is
    // emitted by hand.
    void Pick(int port) {
        m_bar->MainPortCombo()->setCurrentIndex(port - 1);
        emit m_bar->MainPortCombo()->activated(port - 1);
    }
    // The texts with the test's device names in place of their stand-ins.
    QString Real(QString text) const {
        // The parameter is a copy, so replacing in place leaves the caller's text alone. A text
        // without either mark comes back unchanged.
        return text.replace(QStringLiteral("<pty>"), QString::fromStdString(m_pty->SlavePath()))
            .replace(QStringLiteral("<link>"), QString::fromStdString(m_link));
    }

private slots:
    void initTestCase() { m_waiter = std::make_unique<QtThreadWaiter>(); }
    void cleanupTestCase() { m_waiter.reset(); }

    void init() {
        m_messages = std::make_unique<MessageRecorder>();
        m_beeps = std::make_unique<BeepRecorder>();
        m_frame = std::make_unique<FrameStandIn>();
        m_pty = std::make_unique<PtyPair>();
        QVERIFY(m_pty->Ok());
        // The process id keeps two runs at the same time out of each other's directory.
        // create_symlink throws if the name exists, so cleanup() must remove the directory before
        // the next init().
        m_dir = fs::temp_directory_path() / ("ruvo-status-" + std::to_string(::getpid()));
        fs::create_directories(m_dir);
        m_link = (m_dir / "adapter").string();
        fs::create_symlink(m_pty->SlavePath(), m_link);
        GetPortMap().SetFoundDevices({});
        // COM3 and COM5 lead to the same pseudo-terminal, one by its own path and one through the
        // link, so opening one makes the other busy. COM6 gets no entry, which the "no device" row
        // relies on.
        GetPortMap().SetEntry(1, PORT_LOOP);
        GetPortMap().SetEntry(3, m_pty->SlavePath());
        GetPortMap().SetEntry(5, m_link);
        m_bar = std::make_unique<CComParamBar>();
        m_sel = std::make_unique<PortSelection>(m_bar.get());
        m_events = std::make_unique<PortEventsStatus>(*m_sel);
        m_sel->SelectMainPort(1);
    }

    void cleanup() {
        // The port objects outlive the test, so they are closed first, while the selection, the
        // link and the pseudo-terminal still exist.
        for (WORD n = 1; n <= COM_PORT_MAX; ++n) {
            GetComPort(n).Close();
        }
        m_events.reset();
        m_sel.reset();
        m_bar.reset();
        GetPortMap().ClearEntries();
        SetMainComNo(1);
        std::error_code ignored;
        // The error_code overload reports a failure without throwing. remove_all deletes the link
        // itself and does not follow it to the device.
        fs::remove_all(m_dir, ignored);
        m_pty.reset();
        m_frame.reset();
        m_beeps.reset();
        m_messages.reset();
    }

    // The marks <pty> and <link> are filled in by Real(), while <server> is replaced in the test
    // because its TCP port is chosen there.
    void aPickThatDoesNotOpenSaysWhy_data() {
        QTest::addColumn<Situation>("situation");
        QTest::addColumn<int>("port");
        QTest::addColumn<QString>("told");
        QTest::newRow("no device")
            << Situation::NoDevice << 6 << U8(u8"COM6: ﾃﾞﾊﾞｲｽが割り当てられていません");
        QTest::newRow("held by our COM3") << Situation::HeldByOurOtherPort << 5
                                          << U8(u8"COM5: ﾃﾞﾊﾞｲｽは COM3 で使用中です（<link>）");
        QTest::newRow("held by another program")
            << Situation::HeldByAnotherProgram << 3
            << U8(u8"COM3: ﾃﾞﾊﾞｲｽは他のﾌﾟﾛｸﾞﾗﾑが使用中です（<pty>）");
        QTest::newRow("server refuses")
            << Situation::ServerRefuses << 7
            << U8(u8"COM7: ｻｰﾊﾞｰに接続できません（<server>: Connection refused）");
    }
    void aPickThatDoesNotOpenSaysWhy() {
        QFETCH(Situation, situation);
        QFETCH(int, port);
        QFETCH(QString, told);
        int held = -1;
        switch (situation) {
        case Situation::NoDevice:
            break;
        case Situation::HeldByOurOtherPort:
            // COM3 is opened directly, not through the selection, so COM1 is still the main port
            // when COM5 is picked.
            QVERIFY(GetComPort(3).Open(3));
            break;
        case Situation::HeldByAnotherProgram:
            // flock belongs to the open file description, so this second open conflicts with the
            // port's own even within one process. O_NOCTTY keeps the terminal from becoming the
            // controlling one, and LOCK_NB makes a taken lock fail at once instead of blocking.
            held = ::open(m_pty->SlavePath().c_str(), O_RDWR | O_NOCTTY);
            QVERIFY(held >= 0 && ::flock(held, LOCK_EX | LOCK_NB) == 0);
            break;
        case Situation::ServerRefuses: {
            // The expected text needs a refused connection, so nothing may be listening on this
            // port.
            const std::string server = "tcp://127.0.0.1:" + std::to_string(FreeTcpPort());
            GetPortMap().SetEntry(7, server);
            told.replace(QStringLiteral("<server>"), QString::fromStdString(server));
            break;
        }
        }
        Pick(port);
        // Released before the checks, because a failing QVERIFY returns from the function and
        // would leave the descriptor and its lock behind.
        if (held >= 0) {
            ::close(held);
        }
        QVERIFY(!GetComPort(static_cast<WORD>(port)).IsOpen());
        QCOMPARE(m_messages->Count(), size_t(1)); // the port layer's box came first
        QCOMPARE(Status(), Real(told));
    }

    void aPortOpenAlreadySaysSo() {
        // COM1 is the main port: the sub port on the same number cannot open.
        QVERIFY(GetComPort(1).IsOpen());
        QVERIFY(!m_sel->OpenSubPort(1));
        QCOMPARE(Status(), U8(u8"COM1: 既にｵｰﾌﾟﾝしています"));
    }

    void permissionAdviceOnlyWhereJoiningAGroupHelps_data() {
        QTest::addColumn<QString>("group");
        QTest::addColumn<QString>("told");
        QTest::newRow("group helps") << "dialout"
                                     << U8(u8"COM3: dialout ｸﾞﾙｰﾌﾟに参加し、再ﾛｸﾞｲﾝしてください"
                                           u8"（/dev/ttyUSB0: Permission denied）");
        QTest::newRow("no group helps") << QString() << "COM3: /dev/ttyUSB0: Permission denied";
    }
    void permissionAdviceOnlyWhereJoiningAGroupHelps() {
        // Which group helps is PermissionGroup's to say (the port layer's
        // tests); a refused open cannot be staged for root.
        QFETCH(QString, group);
        QFETCH(QString, told);
        // Filled by hand and only formatted, so no device is opened. With an empty group the text
        // falls back to the plain system error.
        PortStatusText::OpenFailure failure;
        failure.port = 3;
        failure.device = "/dev/ttyUSB0";
        failure.error = MakeOsError(EACCES, "/dev/ttyUSB0");
        failure.group = group.toStdString();
        QCOMPARE(QString::fromStdString(PortStatusText::Failed(failure)), told);
    }

    void aDeviceThatGoesAwayAndComesBackIsTold() {
        Pick(5); // the link
        QVERIFY(GetComPort(5).IsOpen());
        m_pty->CloseMaster();
        // With the link gone the path leads nowhere, so the device cannot be found again until the
        // test makes a new link.
        fs::remove(m_link);
        char byte = 0;
        QVERIFY(!GetComPort(5).ReadBlock(&byte, 1)); // notices the hang-up
        // The text need not be there when ReadBlock returns, so this keeps serving events until it
        // matches or the time runs out.
        QTRY_COMPARE(Status(),
                     Real(U8(u8"COM5: ﾃﾞﾊﾞｲｽが外れました。戻るのを待っています（<link>）")));

        PtyPair second;
        QVERIFY(second.Ok());
        // The new pseudo-terminal may have another path of its own; the port finds it because the
        // link has the old name.
        fs::create_symlink(second.SlavePath(), m_link);
        QTRY_COMPARE_WITH_TIMEOUT(Status(), Real(U8(u8"COM5: ﾃﾞﾊﾞｲｽが戻りました（<link>）")),
                                  20000);
        // second is destroyed at the end of this function, before cleanup() runs, so the port is
        // closed while its device still exists.
        GetComPort(5).Close();
    }

    void eachTextsOwnWordsFitThePaneOfTheWindow() {
        // From here on Status() must not be called, as it would go through the null m_frame. The
        // later reset in cleanup() does nothing.
        m_frame.reset(); // the main window is the frame now
        CMainFrame window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(window.width(), 600);
        const std::string device = "/dev/ttyUSB0";
        const std::string server = "rfc2217://rack-7:3001";
        // busy and elsewhere differ only in the fifth value, 4 against 0: a port of this program
        // holds the device, or none does.
        PortStatusText::OpenFailure busy{3, device, MakeOsError(EBUSY, device), false, 4, {}};
        PortStatusText::OpenFailure elsewhere{3, device, MakeOsError(EBUSY, device), false, 0, {}};
        // The two-digit port number makes the fixed words one character longer than COM3 would.
        PortStatusText::OpenFailure none{13, {}, MakeCallerError("COM13"), false, 0, {}};
        PortStatusText::OpenFailure open{13, device, {}, true, 0, {}};
        PortStatusText::OpenFailure group{13,    device, MakeOsError(EACCES, device),
                                          false, 0,      "dialout"};
        PortStatusText::OpenFailure refused{13,    server, MakeOsError(ECONNREFUSED, server),
                                            false, 0,      {}};
        const std::string texts[] = {
            PortStatusText::Lost(13, device),       PortStatusText::Back(13, device),
            PortStatusText::Connecting(13, server), PortStatusText::Failed(busy),
            PortStatusText::Failed(elsewhere),      PortStatusText::Failed(none),
            PortStatusText::Failed(open),           PortStatusText::Failed(group),
            PortStatusText::Failed(refused)};
        MessagePaneLabel* pane = window.StatusBar()->MessagePane();
        for (const std::string& text : texts) {
            // The words end at the full-width bracket, U+FF08, that opens the device part. For a
            // text without one, indexOf gives -1 and left(-1) returns the whole text, so all of it
            // has to fit.
            const QString whole = QString::fromStdString(text);
            window.StatusBar()->SetMessageText(whole);
            // What the device is may be cut; what happened is shown.
            const QString words = whole.left(whole.indexOf(QChar(0xFF08)));
            QVERIFY2(pane->text().startsWith(words), qPrintable(whole));
            // The tooltip must be set exactly when the pane has cut the text, and empty otherwise.
            QCOMPARE(pane->toolTip().isEmpty(), !pane->IsCut());
        }
        window.close();
    }
};

QTEST_MAIN(PortStatusTextTest)
#include "PortStatusTextTest.moc"
