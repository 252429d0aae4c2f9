// ruvo-cli against the desktop program's own dialogs, on the offscreen
// platform as the GUI tests run them, over the line simulator: files move
// from ruvo-cli transfer send into the file transfer dialog's receiver and
// from the dialog's sender into ruvo-cli transfer recv (an empty file, one
// frame, one byte more, a mebibyte and three, a CP932 name); test frames of
// the test dialog are judged by ruvo-cli test recv, and those of ruvo-cli
// test send by the desktop's receiving side, with the same verdicts.

#include "CliProcess.h"
#include "LineSimulator.h"
#include "MessageRecorder.h"
#include "ModalRecorder.h"
#include "TestFiles.h"

#include "commtest/CommTestDlg.h"
#include "port/ComPort.h"
#include "port/PortMap.h"
#include "receive/CommChannel.h"
#include "receive/DisplaySink.h"
#include "send/SendQueue.h"
#include "transfer/FileTransferDlg.h"
#include "transfer/TransferMessages.h"
#include "ui/QtThreadWaiter.h"

#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>

#include <cstdio>
#include <memory>
#include <mutex>
#include <sys/stat.h>
#include <vector>

using namespace ruvo;
using namespace ruvo::test;

namespace {

constexpr WORD kDesktopPort = 3;
constexpr int kDeadlineMs = 120000;

// The receive pane's first lines, one a verdict.
class VerdictLines : public DisplaySink {
public:
    void SetTextLimit(std::size_t) override {}
    // Keeps the text up to the first line break, or all of it when there is none, and adds one
    // "\n". The lines only ever grow, which lets a test cut off what was there before. The mutex
    // allows Lines to be called while the pane is being written.
    void ReplaceText(std::string_view text) override {
        std::lock_guard lock(m_mutex);
        m_lines += std::string(text.substr(0, text.find("\r\n"))) + "\n";
    }
    void AppendText(std::string_view) override {}
    std::string Lines() const {
        std::lock_guard lock(m_mutex);
        return m_lines;
    }

private:
    mutable std::mutex m_mutex;
    std::string m_lines;
};

// The lines expected when every frame is good: total stands for both Total and OK, and NG is 0L
// because the format wants a long. Verdicts(2, 64) gives two lines, with counts 1 and 2.
std::string Verdicts(long frames, long size) {
    std::string lines;
    for (long total = 1; total <= frames; ++total) {
        char line[160];
        std::snprintf(line, sizeof line,
                      "Total= %9ld,    OK= %9ld,    NG= %9ld,   DataSize= %5ld\n", total, total, 0L,
                      size);
        lines += line;
    }
    return lines;
}

} // namespace

class DesktopTest : public QObject {
    Q_OBJECT

private:
    // The desktop's side: its message boxes and file choosers answered by
    // recorders, its waits serving the event loop, its files in a scratch
    // folder, its receive pane; the line simulator's side A is its port.
    MessageRecorder m_messages;
    ModalRecorder m_modal;
    QtThreadWaiter m_waiter;
    ScratchDir m_files;
    VerdictLines m_pane;
    tools::LineSimulator m_line{tools::LineConfig{}};

    // Both buttons are looked at, so a dialog counts as idle only when it can be started and has
    // nothing to stop. The tests use it to tell that a transfer has ended.
    bool Idle(const CFileTransferDlg& dlg) const {
        return dlg.StartButton()->isEnabled() && !dlg.StopButton()->isEnabled();
    }
    // The size also seeds the pattern, so ExpectArrived can work out the contents again without
    // the source file. Times are set after writing, which would change them. An empty path tells
    // the caller that a step failed.
    std::string Source(const QString& name, std::size_t size) {
        const std::string path = m_files / name.toStdString();
        const bool written = WriteFile(path, PatternBytes(size, static_cast<unsigned>(size)));
        return written && SetTimes(path, 1600000000, 1600000100) ? path : std::string();
    }
    // Callers put the size into the name. The sizes in Sizes all differ, so each row gets a folder
    // of its own and cannot find a file left by another.
    std::string NewFolder(const std::string& name) {
        const std::string folder = m_files / name;
        ::mkdir(folder.c_str(), 0755);
        return folder;
    }
    static void ExpectArrived(const std::string& path, std::size_t size) {
        QVERIFY(ReadFile(path) == PatternBytes(size, static_cast<unsigned>(size)));
        struct stat st {};
        QVERIFY(StatNoFollow(path, st));
        // 1600000000 is the time Source gave the file, so a file merely created on arrival would
        // fail here. Only whole seconds are compared.
        QCOMPARE(st.st_mtim.tv_sec, 1600000000L);
    }
    // The rows shared by both directions. 2048 bytes fill one frame and 2049 need a second; the
    // large file has 1048576 + 3 = 1048579 bytes, so it does not end on a frame's edge.
    static void Sizes() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<qulonglong>("size");
        QTest::newRow("empty") << QStringLiteral("empty.bin") << qulonglong(0);
        QTest::newRow("one frame") << QStringLiteral("frame.bin") << qulonglong(2048);
        QTest::newRow("one byte more") << QStringLiteral("more.bin") << qulonglong(2049);
        QTest::newRow("a mebibyte and three")
            << QStringLiteral("large.bin") << qulonglong((1u << 20) + 3);
        QTest::newRow("CP932 name") << QString::fromUtf8("受信データ.txt") << qulonglong(5000);
    }

private slots:
    // The order matters: the line must be open before its path is entered for the port, and the
    // entry must be there before the port is opened. The pane is set before the thread starts, so
    // no verdict can go past it.
    void initTestCase() {
        QVERIFY(m_line.Open());
        m_line.Start();
        GetPortMap().SetFoundDevices({});
        QVERIFY(GetPortMap().SetEntry(kDesktopPort, m_line.PathA()));
        SetMainComNo(kDesktopPort);
        QVERIFY(GetComPort(kDesktopPort).Open(kDesktopPort));
        SetDisplaySink(DisplayPane::Receive, &m_pane);
        GetMainChannel().StartCommThread();
    }
    // Runs after every data row, so each transfer can expect exactly one message in the list.
    void cleanup() { m_messages.Clear(); }
    void cleanupTestCase() {
        // The thread is told to stop and waited for before the pane is taken away and the port
        // closed, so it cannot use either afterwards.
        GetMainChannel().SetRun(0);
        GetMainChannel().WaitCommThread();
        SetDisplaySink(DisplayPane::Receive, nullptr);
        GetComPort(kDesktopPort).Close();
    }

    void fileFromTheCommandLineIntoTheDialog_data() { Sizes(); }
    void fileFromTheCommandLineIntoTheDialog() {
        QFETCH(QString, name);
        QFETCH(qulonglong, size);
        const std::string source = Source(name, size);
        QVERIFY(!source.empty());
        const std::string folder = NewFolder("into-dialog-" + std::to_string(size));
        CFileTransferDlg dlg;
        dlg.show();
        // The answer must be ready before the click, because the file chooser opens within it.
        m_modal.SetNextFileName(QString::fromStdString(folder));
        QTest::mouseClick(dlg.FolderBrowse(), Qt::LeftButton);
        QTest::mouseClick(dlg.StartButton(), Qt::LeftButton);
        // Shows that receiving has really begun. Without this, the wait for Idle below could be
        // met by a dialog that never started.
        QVERIFY(!Idle(dlg));
        CliProcess sender({"transfer", "send", m_line.PathB(), source});
        // This wait serves the event loop that the dialog needs. sender.Wait() blocks the loop, so
        // it comes only after the dialog has finished.
        QTRY_VERIFY_WITH_TIMEOUT(Idle(dlg), kDeadlineMs);
        QCOMPARE(sender.Wait(), 0);
        ExpectArrived(folder + "/" + name.toStdString(), size);
        QCOMPARE(m_messages.TextsUtf8(), std::vector<std::string>{U8(transfer_text::kRecvDone)});
        dlg.reject();
    }

    void fileFromTheDialogToTheCommandLine_data() { Sizes(); }
    void fileFromTheDialogToTheCommandLine() {
        QFETCH(QString, name);
        QFETCH(qulonglong, size);
        const std::string source = Source(name, size);
        QVERIFY(!source.empty());
        const std::string folder = NewFolder("from-dialog-" + std::to_string(size));
        CFileTransferDlg dlg;
        dlg.show();
        // The main channel's thread must have stopped before the transfer begins; the wait keeps
        // the event loop running until it has.
        QTRY_VERIFY_WITH_TIMEOUT(!GetMainChannel().m_pCommThread.IsRunning(), kDeadlineMs);
        CliProcess receiver({"transfer", "recv", m_line.PathB(), folder});
        // The dialog may send only once the other side listens.
        QVERIFY(receiver.WaitForError(": waiting for files"));
        // The direction is chosen before the file, so that the browse button is used with the
        // dialog set to send.
        QTest::mouseClick(dlg.SendRadio(), Qt::LeftButton);
        m_modal.SetNextFileName(QString::fromStdString(source));
        QTest::mouseClick(dlg.FileBrowse(), Qt::LeftButton);
        QTest::mouseClick(dlg.StartButton(), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(Idle(dlg), kDeadlineMs);
        QCOMPARE(receiver.Wait(), 0);
        ExpectArrived(folder + "/" + name.toStdString(), size);
        QCOMPARE(m_messages.TextsUtf8(), std::vector<std::string>{U8(transfer_text::kSendDone)});
        dlg.reject();
    }

    void framesOfTheDialogAreJudgedByTheCommandLine() {
        // Started before the dialog, so that the first frame sent is also the first one judged.
        CliProcess receiver({"test", "recv", m_line.PathB(), "--count", "12"});
        QVERIFY(receiver.WaitForError(": waiting for test frames"));
        auto sender = std::make_shared<SendQueue>();
        CCommTestDlg dlg(sender);
        dlg.show();
        dlg.DataSizeEdit()->setText(QStringLiteral("64"));
        dlg.IntervalEdit()->setText(QStringLiteral("50"));
        QTest::mouseClick(dlg.StartButton(), Qt::LeftButton);
        // The dialog sends until it is stopped, so more than twelve frames may go out. The
        // receiver ends at its own count, and its output still holds twelve verdicts.
        QTRY_VERIFY_WITH_TIMEOUT(dlg.m_dwSendCount >= 12, kDeadlineMs);
        QTest::mouseClick(dlg.StopButton(), Qt::LeftButton);
        QCOMPARE(receiver.Wait(), 0);
        QCOMPARE(receiver.Output(), Verdicts(12, 64));
        dlg.reject();
    }

    void framesOfTheCommandLineAreJudgedByTheDesktop() {
        auto sender = std::make_shared<SendQueue>();
        CCommTestDlg dlg(sender);
        dlg.show();
        // The pane serves the whole class and may hold lines of earlier tests; only what comes
        // after this length is compared.
        const std::string before = m_pane.Lines();
        const CliResult cli = RunCli(
            {"test", "send", m_line.PathB(), "--count", "12", "--size", "64", "--interval", "50"});
        QCOMPARE(cli.code, 0);
        // RunCli returns when the sender has ended, but the last verdicts may reach the pane
        // later, so the comparison is repeated until the deadline.
        QTRY_COMPARE_WITH_TIMEOUT(m_pane.Lines().substr(before.size()), Verdicts(12, 64),
                                  kDeadlineMs);
        dlg.reject();
    }
};

// Supplies main with the application object that the dialogs need. A class with Q_OBJECT defined
// in a .cpp file also needs its moc file included, as below.
QTEST_MAIN(DesktopTest)
#include "DesktopTest.moc"
