// The capture commands through the whole program: the dialog answered through
// the modal recorder, the status bar's capture pane, a capture on loop and a
// line monitor session over two pseudo-terminal pairs read back by the real
// tshark, a start that fails, a full disk (a small tmpfs, as root) and the
// close, with the dialog's section of the settings file.

#include "AppTestSupport.h"
#include "CaptureReadBack.h"
#include "ModalRecorder.h"
#include "PtyPair.h"

#include "app/RuvoApp.h"
#include "frame/CaptureControl.h"
#include "frame/CaptureDlg.h"
#include "frame/FrameStatusBar.h"
#include "frame/MainFrame.h"
#include "frame/SignalStatusBar.h"
#include "port/ComPort.h"
#include "receive/CommChannel.h"
#include "resources/CommandIds.h"
#include "send/TxComView.h"
#include "settings/CaptureSection.h"
#include "settings/IniFile.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QtTest>

#include <sys/mount.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <string>

using namespace ruvo;
using namespace ruvo::test;

namespace {

// Upper bound for the QTRY waits below. They return as soon as their condition holds, so a
// generous value costs time only when a test is about to fail.
constexpr int kWaitMs = 20000;

// Gives a capture its own folder below the test's temporary directory. Separate folders matter
// because ReadFolder accepts only a folder that holds exactly one pcap file.
QString TestFolder(const TempCurrentDir& dir, const QString& name) {
    QDir(dir.Path()).mkpath(name);
    return dir.File(name);
}

// The bytes of every data packet of one direction, and whether the times
// never go back.
bool TimesInOrder(const std::vector<PcapPacket>& packets) {
    // Starts at the second packet so that each one has a predecessor. An empty list or a single
    // packet counts as in order, and equal times pass; only a step back fails.
    for (std::size_t i = 1; i < packets.size(); ++i) {
        if (packets[i].timeUs < packets[i - 1].timeUs)
            return false;
    }
    return true;
}

// Looks for a status event whose text begins with the given words. rfind with position 0 can match
// only at the start of the data, so "COM4 OPEN " is found whatever follows it.
bool HasEvent(const std::vector<PcapPacket>& packets, const std::string& text) {
    for (const PcapPacket& packet : packets) {
        if (packet.eventType == kRtacStatusChange && packet.data.rfind(text, 0) == 0)
            return true;
    }
    return false;
}

} // namespace

// Each test writes its settings first, if it needs any, then calls Start, runs the commands
// through the frame and reads the files back after the capture has ended. The dialog is modal, so
// a runner given to m_modal answers it from inside Execute. Port data arrives while the test
// waits, so checks on received text, the pane's size and late messages poll with QTRY, whereas the
// effects of a command are checked at once.
class CaptureCommandTest : public QObject, protected AppTestSupport {
    Q_OBJECT

private:
    // Made after the program is set up and destroyed after it is torn down, so a dialog that opens
    // during the close still meets the recorder.
    std::unique_ptr<ModalRecorder> m_modal;

    QAction* Action(int id) const { return Frame()->CommandAction(id); }
    // Refreshes the commands first, because the action otherwise still shows the state of the last
    // update and not that of the capture just started or stopped.
    bool Enabled(int id) const {
        Frame()->Commands().UpdateAll();
        return Action(id)->isEnabled();
    }
    CaptureControl& Capturing() const { return Frame()->Capturing(); }
    QLabel* Pane() const { return Frame()->StatusBar()->CapturePane(); }

    // Runs the start command; the dialog's folder becomes folder and OK is
    // clicked (when it is enabled). The dialog is kept for a look inside.
    void StartThroughDialog(const QString& folder,
                            const std::function<void(CCaptureDlg&)>& more = {}) {
        // The runner refers to this function's locals and parameters. That holds because it runs
        // inside Execute below, and it is replaced by an empty one afterwards so that no later
        // dialog calls it with references that have ended.
        m_modal->SetDialogRunner([&](QDialog& dialog) {
            auto* capture = qobject_cast<CCaptureDlg*>(&dialog);
            // Another kind of dialog gives null here and is cancelled, which leaves the capture
            // not running. The int conversions keep the lambda's return types equal, as result()
            // is an int.
            if (!capture)
                return int(QDialog::Rejected);
            capture->FolderEdit()->setText(folder);
            // Runs after the folder is set and before OK is looked at, so the callback sees the
            // folder in the field and its own changes still decide whether OK is enabled.
            if (more)
                more(*capture);
            // A click on a disabled button does nothing, so a refused set of choices is reported
            // as a cancelled dialog.
            if (!capture->OkButton()->isEnabled())
                return int(QDialog::Rejected);
            QTest::mouseClick(capture->OkButton(), Qt::LeftButton);
            return capture->result();
        });
        QVERIFY(Frame()->Commands().Execute(ID_CAPTURE_START));
        m_modal->SetDialogRunner({});
    }

    // What the dialog shows of the choices the settings file gave, and when
    // its OK can be clicked.
    void CheckChoicesShown(CCaptureDlg& capture) {
        // The expected values are those dialogShowsAndKeepsItsChoices writes to the settings file:
        // pcap off, gap 12, rotation 2. The file has no entry for the log there, and the box is
        // expected to be checked.
        QCOMPARE(capture.windowTitle(), QStringLiteral("ｷｬﾌﾟﾁｬ開始"));
        QCOMPARE(capture.FolderEdit()->text(), m_dir->Path());
        QVERIFY(!capture.PcapCheck()->isChecked());
        QVERIFY(capture.LogCheck()->isChecked());
        QCOMPARE(capture.GapEdit()->text(), QStringLiteral("12"));
        QCOMPARE(capture.RotateSpin()->value(), 2);
        // OK only with a file to write, a folder and a gap it can take.
        QVERIFY(capture.OkButton()->isEnabled());
        // Pcap is already off, so switching the log off leaves no file to write and OK goes grey.
        // Switching pcap on brings it back with the log still off.
        capture.LogCheck()->setChecked(false);
        QVERIFY(!capture.OkButton()->isEnabled());
        capture.PcapCheck()->setChecked(true);
        QVERIFY(capture.OkButton()->isEnabled());
        // A folder of nothing but spaces counts as no folder.
        capture.FolderEdit()->setText(QStringLiteral("  "));
        QVERIFY(!capture.OkButton()->isEnabled());
        capture.FolderEdit()->setText(m_dir->Path());
        // A gap of 60001 is refused, while the empty field tested next is accepted. The folder is
        // put back first so that the gap alone decides.
        capture.GapEdit()->setText(QStringLiteral("60001"));
        QVERIFY(!capture.OkButton()->isEnabled());
        capture.GapEdit()->setText(QString());
        QVERIFY(capture.OkButton()->isEnabled());
        // Leaves the dialog with choices that differ from the settings, so the caller can cancel
        // it and check that the edits were dropped.
        capture.RotateSpin()->setValue(5);
    }

    static TsharkRead ReadFolder(const QString& folder) {
        // No pcap file, or several, gives an empty result rather than a reading of whichever file
        // comes first.
        const std::vector<std::string> files = CaptureFiles(folder.toStdString(), "pcap");
        if (files.size() != 1)
            return {};
        return ReadWithTshark(files.front());
    }

private slots:
    // Qt Test calls this before each test function and cleanup after it, also when the test has
    // failed. Start is left to the tests, since some must write the settings file beforehand.
    void init() {
        SetUpProgram();
        m_modal = std::make_unique<ModalRecorder>();
    }

    void cleanup() {
        TearDownProgram();
        m_modal.reset();
    }

    void captureOnLoopKeepsWhatWasSentAndReceived() {
        QVERIFY(Start()); // COM1 is loop
        QVERIFY(GetComPort(1).IsOpen());
        QVERIFY(Enabled(ID_CAPTURE_START));
        QVERIFY(!Enabled(ID_CAPTURE_STOP));
        QVERIFY(Pane()->isHidden());
        QVERIFY(!Capturing().RefreshTimer().isActive()); // no wake-ups while idle

        const QString folder = TestFolder(*m_dir, QStringLiteral("captures"));
        QString shownFolder;
        // StartThroughDialog has already put the folder into the field, so the chooser opened by
        // the button should start there, and its queued answer is the same folder.
        StartThroughDialog(folder, [&](CCaptureDlg& dialog) {
            // The folder chooser starts where the field points.
            m_modal->SetNextFileName(folder);
            QTest::mouseClick(dialog.BrowseButton(), Qt::LeftButton);
            shownFolder = dialog.FolderEdit()->text();
        });
        QCOMPARE(shownFolder, folder);
        QCOMPARE(m_modal->StartPaths().value(0), folder);
        QVERIFY(Capturing().IsRunning());
        QVERIFY(!Enabled(ID_CAPTURE_START));
        QVERIFY(Enabled(ID_CAPTURE_STOP));
        QVERIFY(!Pane()->isHidden());
        QVERIFY(Pane()->text().startsWith(QStringLiteral("CAP ")));
        QVERIFY(Capturing().RefreshTimer().isActive());

        // Sent from the send view (zero and 0xFF bytes through tokens, a
        // CP932 text), echoed by loop; an RTS click between.
        CTxComView* tx = Frame()->TxView();
        // Nothing is appended to the text, so the echo can be compared with exactly the bytes
        // given.
        tx->SetCrLfAdd(0);
        const std::string sent = std::string("<00><ff>AB") + Sjis(u8"日本語ﾃｷｽﾄ");
        // The tokens <00> and <ff> stand for one byte each, so this part is 4 bytes long. The
        // length is passed because the zero byte would otherwise end the string, and the literal
        // is split because "\xffAB" would be read as one long hex escape.
        const std::string bytes = std::string("\x00\xff"
                                              "AB",
                                              4) +
                                  Sjis(u8"日本語ﾃｷｽﾄ");
        tx->SetWindowText(sent);
        tx->SendAll();
        // The whole echo must be back before RTS is clicked; the first text then belongs to the
        // old state of the line and "after" to the new one.
        QTRY_COMPARE_WITH_TIMEOUT(GetMainChannel().GetRxData(), bytes, kWaitMs);
        // Works out the expected state before the click: the exclusive or turns 1 into 0 and 0
        // into 1.
        const BOOL rts = GetComPort(1).GetRts() ^ 1;
        Frame()->SignalBar()->OnLampRts();
        tx->SetWindowText("after");
        tx->SendAll();
        QTRY_COMPARE_WITH_TIMEOUT(GetMainChannel().GetRxData(), bytes + "after", kWaitMs);
        // The pane follows the files as they grow.
        QTRY_VERIFY_WITH_TIMEOUT(Pane()->text() != QStringLiteral("CAP 0 B"), kWaitMs);

        QVERIFY(Frame()->Commands().Execute(ID_CAPTURE_STOP));
        QVERIFY(!Capturing().IsRunning());
        QVERIFY(Pane()->isHidden());
        QVERIFY(!Capturing().RefreshTimer().isActive());
        QVERIFY(Enabled(ID_CAPTURE_START));
        QVERIFY(!Enabled(ID_CAPTURE_STOP));

        const TsharkRead read = ReadFolder(folder);
        QVERIFY(read.ok);
        // Loop returns what it is sent, so both directions must hold the same bytes.
        QCOMPARE(DataOf(read.packets, kRtacDataTx), bytes + "after");
        QCOMPARE(DataOf(read.packets, kRtacDataRx), bytes + "after");
        QVERIFY(TimesInOrder(read.packets));
        QCOMPARE(read.packets.back().eventType, kRtacComplete);
        // What went after the click carries RTS as set.
        int lastTxRts = -1;
        // Keeps the value of the last TX packet. The start value of -1 equals neither state of the
        // line, so a capture without TX packets fails the comparison.
        for (const PcapPacket& packet : read.packets) {
            if (packet.eventType == kRtacDataTx)
                lastTxRts = packet.rts;
        }
        QCOMPARE(lastTxRts, int(rts));
        bool ok = false;
        const std::vector<LogEntry> log =
            ReadLog(CaptureFiles(folder.toStdString(), "log").at(0), &ok);
        QVERIFY(ok);
        std::string loggedTx;
        // One text may be spread over several log entries, so the TX entries are joined before
        // they are compared.
        for (const LogEntry& entry : log) {
            if (entry.word == "TX")
                loggedTx += entry.bytes;
        }
        QCOMPARE(loggedTx, bytes + "after");
    }

    void lineMonitorSessionKeepsBothDirections() {
        PtyPair main; // COM3: its device's data is RX
        PtyPair sub;  // COM4: its device's data is TX
        QVERIFY(main.Ok() && sub.Ok());
        // The pairs must exist first, because their slave paths go into the port map. The file has
        // to be in place before Start for COM3 and COM4 to be the main and sub port.
        QVERIFY(WriteIni("[Port Map]\nCOM3=" + main.SlavePath() + "\nCOM4=" + sub.SlavePath() +
                         "\n[Com Settings]\nMainPort=3\nSubPort=4\n"));
        QVERIFY(Start());
        const QString across = TestFolder(*m_dir, QStringLiteral("across"));
        const QString within = TestFolder(*m_dir, QStringLiteral("within"));

        // A capture that is running when the mode is entered and left.
        StartThroughDialog(across);
        QVERIFY(Capturing().IsRunning());
        // The same action enters and leaves the mode, so the state is checked after each trigger.
        Action(ID_LINE_MONITOR)->trigger();
        QVERIFY(Frame()->IsLineMonitor());
        QVERIFY(Capturing().GetCapture().IsLineMonitor());
        // The length 3 keeps the zero byte in the middle of the string.
        const std::string fromMain = std::string("\x05\x00\xff", 3) + Sjis(u8"要求ﾃﾞｰﾀ");
        const std::string fromSub = "\x06" + Sjis(u8"応答します\r\n");
        QVERIFY(main.WriteMaster(fromMain));
        // In this mode what one device sends comes out at the other, so each side's data is read
        // at the opposite master.
        QCOMPARE(sub.ReadMaster(fromMain.size()), fromMain);
        QVERIFY(sub.WriteMaster(fromSub));
        QCOMPARE(main.ReadMaster(fromSub.size()), fromSub);
        // Both channels must have taken their data before the mode is left, or the capture could
        // miss what is still on its way.
        QTRY_COMPARE_WITH_TIMEOUT(GetSubChannel().GetRxData(), fromSub, kWaitMs);
        QTRY_COMPARE_WITH_TIMEOUT(GetMainChannel().GetRxData(), fromMain, kWaitMs);
        Action(ID_LINE_MONITOR)->trigger();
        QVERIFY(!Frame()->IsLineMonitor());
        QVERIFY(!Capturing().GetCapture().IsLineMonitor());
        QVERIFY(Frame()->Commands().Execute(ID_CAPTURE_STOP));

        const TsharkRead read = ReadFolder(across);
        QVERIFY(read.ok);
        QCOMPARE(DataOf(read.packets, kRtacDataRx), fromMain);
        QCOMPARE(DataOf(read.packets, kRtacDataTx), fromSub);
        QVERIFY(TimesInOrder(read.packets));
        // The sub port is opened on entering the mode and closed on leaving it, and a capture that
        // spans both must hold both events.
        QVERIFY(HasEvent(read.packets, "COM4 OPEN "));
        QVERIFY(HasEvent(read.packets, "COM4 CLOSE"));

        // A capture started in the mode records the sub port's data as TX too.
        Action(ID_LINE_MONITOR)->trigger();
        QVERIFY(Frame()->IsLineMonitor());
        StartThroughDialog(within);
        QVERIFY(main.WriteMaster("ping"));
        QCOMPARE(sub.ReadMaster(4), std::string("ping"));
        QVERIFY(sub.WriteMaster("pong"));
        QCOMPARE(main.ReadMaster(4), std::string("pong"));
        QTRY_COMPARE_WITH_TIMEOUT(GetSubChannel().GetRxData(), std::string("pong"), kWaitMs);
        // Stops the capture while the mode is still on, unlike the first session, where the mode
        // was left before the stop.
        QVERIFY(Frame()->Commands().Execute(ID_CAPTURE_STOP));
        const TsharkRead inMode = ReadFolder(within);
        QVERIFY(inMode.ok);
        QCOMPARE(DataOf(inMode.packets, kRtacDataRx), std::string("ping"));
        QCOMPARE(DataOf(inMode.packets, kRtacDataTx), std::string("pong"));
    }

    void dialogShowsAndKeepsItsChoices() {
        QVERIFY(WriteIni("[Capture Settings]\nFolder=" + m_dir->Path().toStdString() +
                         "\nPcap Flag=0\nGap Time=12\nRotate Size=2\n"));
        QVERIFY(Start());
        int checked = 0;
        // QVERIFY and QCOMPARE in the helper return from the helper alone, so the counter shows
        // that the dialog came up exactly once, not that its checks passed. The cast to a
        // reference throws for any other dialog.
        m_modal->SetDialogRunner([&](QDialog& dialog) -> int {
            CheckChoicesShown(dynamic_cast<CCaptureDlg&>(dialog));
            ++checked;
            return QDialog::Rejected;
        });
        QVERIFY(Frame()->Commands().Execute(ID_CAPTURE_START));
        QCOMPARE(checked, 1);
        QVERIFY(!Capturing().IsRunning());
        // A cancelled dialog keeps nothing.
        QCOMPARE(Capturing().Choices().gapMs, 12u);

        const QString folder = TestFolder(*m_dir, QStringLiteral("kept"));
        // Pcap is off in the settings, so it is switched on before the log goes off; the final
        // state has a file to write and OK can be clicked.
        StartThroughDialog(folder, [](CCaptureDlg& dialog) {
            dialog.PcapCheck()->setChecked(true);
            dialog.LogCheck()->setChecked(false);
            dialog.GapEdit()->setText(QStringLiteral("7"));
            dialog.RotateSpin()->setValue(3);
        });
        QVERIFY(Capturing().IsRunning());
        QCOMPARE(CaptureFiles(folder.toStdString(), "log").size(), size_t(0));
        QCOMPARE(CaptureFiles(folder.toStdString(), "pcap").size(), size_t(1));

        // Closing ends the capture with complete files and keeps the choices.
        StopProgram();
        // No stop command was given. The complete event at the end shows that closing the program
        // finished the file.
        const TsharkRead read = ReadFolder(folder);
        QVERIFY(read.ok);
        QCOMPARE(read.packets.back().eventType, kRtacComplete);
        IniFile file;
        QCOMPARE(file.Load(IniPath().toStdString()), IniFile::LoadResult::Loaded);
        // Compared with a section read afresh from the file on disk, so the values have really
        // been written and not just kept in memory.
        CaptureSection expected;
        expected.folder = folder.toStdString();
        expected.writePcap = true;
        expected.writeLog = false;
        expected.gapMs = 7;
        expected.rotateMiB = 3;
        QCOMPARE(CaptureSection::ReadFrom(file), expected);
    }

    void startThatFailsShowsOneMessageAndRunsNothing() {
        QVERIFY(Start());
        // Not made with TestFolder, so the folder does not exist when the capture tries to create
        // its files.
        const QString missing = m_dir->File(QStringLiteral("no-such-folder"));
        StartThroughDialog(missing);
        QVERIFY(!Capturing().IsRunning());
        QVERIFY(Pane()->isHidden());
        QVERIFY(!Capturing().RefreshTimer().isActive());
        QVERIFY(Enabled(ID_CAPTURE_START));
        const QStringList messages = Messages();
        QCOMPARE(messages.size(), 1);
        // The message has three lines: what failed, the file's path and the reason. Only the start
        // of the path is compared, up to the port's name.
        const QStringList lines = messages.front().split(QStringLiteral("\r\n"));
        QCOMPARE(lines.size(), 3);
        QCOMPARE(lines[0], QStringLiteral("キャプチャを開始できません　！！　"));
        QVERIFY2(lines[1].startsWith(missing + QStringLiteral("/COM1_")), qPrintable(lines[1]));
        QCOMPARE(lines[2], QStringLiteral("ファイルまたはフォルダがありません"));
    }

    void fullDiskStopsTheCaptureWithItsMessage() {
        const QString disk = TestFolder(*m_dir, QStringLiteral("disk"));
        // The user is tested first, so mount is not tried without root. The limit of 256k applies
        // to this folder alone.
        if (::geteuid() != 0 ||
            ::mount("tmpfs", disk.toLocal8Bit().constData(), "tmpfs", 0, "size=256k") != 0)
            QSKIP("a small tmpfs needs root");
        // Unmounts on each way out, including the early return of a failed QVERIFY. The program is
        // still running then, as cleanup comes later, so the mount is detached lazily in case
        // files on it are open.
        struct Unmount {
            QString path;
            ~Unmount() { ::umount2(path.toLocal8Bit().constData(), MNT_DETACH); }
        } unmount{disk};
        PtyPair line;
        QVERIFY(line.Ok());
        QVERIFY(
            WriteIni("[Port Map]\nCOM3=" + line.SlavePath() + "\n[Com Settings]\nMainPort=3\n"));
        QVERIFY(Start());
        StartThroughDialog(disk);
        QVERIFY(Capturing().IsRunning());

        // 2 MiB, eight times the size of the disk. The term i / 251 shifts the pattern so that it
        // does not simply repeat after 256 bytes: byte 1 is 7, byte 251 is 1757 + 1 = 1758, which
        // is stored as 222.
        std::string bytes(2u << 20, '\0');
        for (std::size_t i = 0; i < bytes.size(); ++i)
            bytes[i] = static_cast<char>(i * 7 + i / 251);
        QVERIFY(line.WriteMaster(bytes));
        QTRY_COMPARE_WITH_TIMEOUT(m_messages->Count(), size_t(1), kWaitMs);
        // value() gives an empty string for a line that is not there, so a shorter message fails
        // the comparison instead of ending the program.
        const QStringList lines = Messages().front().split(QStringLiteral("\r\n"));
        QCOMPARE(lines.value(0),
                 QStringLiteral(
                     "キャプチャファイルに書き込めないため、キャプチャを停止しました　！！　"));
        QVERIFY2(lines.value(1).startsWith(disk + QStringLiteral("/COM3_")),
                 qPrintable(lines.value(1)));
        QCOMPARE(lines.value(2), QStringLiteral("ディスクの空き容量がありません"));
        QCOMPARE(lines.value(4), QStringLiteral("受信はそのまま続けています　"));
        QVERIFY(!Capturing().IsRunning());
        QVERIFY(Pane()->isHidden());
        QVERIFY(!Capturing().RefreshTimer().isActive());
        QVERIFY(Enabled(ID_CAPTURE_START));

        // Reception goes on, and nothing more is said.
        QVERIFY(line.WriteMaster("still here"));
        QTRY_VERIFY_WITH_TIMEOUT(GetMainChannel().GetRxData().ends_with(
                                     bytes.substr(bytes.size() - 1000) + "still here"),
                                 kWaitMs);
        // The count is still one after more data has arrived, so the stopped capture does not
        // report the full disk again.
        QCOMPARE(m_messages->Count(), size_t(1));
        // What the disk holds opens whole.
        const std::vector<std::string> files = CaptureFiles(disk.toStdString(), "pcap");
        // The number of files is left open here, so the first one is read directly and not through
        // ReadFolder, which wants exactly one.
        QVERIFY(!files.empty());
        QVERIFY(ReadWithTshark(files.front()).ok);
    }
};

// Makes a main that creates the application object and runs the private slots. The moc file is
// included below because the class with Q_OBJECT is defined in this source file.
QTEST_MAIN(CaptureCommandTest)
#include "CaptureCommandTest.moc"
