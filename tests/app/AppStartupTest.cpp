// Start-up and shutdown of the whole program in a temporary current
// directory: the settings file written from scratch, read back with bad
// values, kept where it holds other content, and never written when the
// start-up fails.

#include "AppTestSupport.h"
#include "BeepRecorder.h"
#include "MessageRecorder.h"
#include "PtyPair.h"

#include "DefaultSettingsFile.h"
#include "app/RuvoApp.h"
#include "frame/ComParamBar.h"
#include "frame/MainFrame.h"
#include "frame/PortSelection.h"
#include "port/ComPort.h"
#include "receive/CommChannel.h"
#include "receive/RxComView.h"
#include "resources/CommandIds.h"
#include "send/SendDlg.h"
#include "send/TxComView.h"
#include "settings/IniFile.h"
#include "settings/Settings.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QSplitter>
#include <QtTest>

using namespace ruvo;
using namespace ruvo::test;

namespace {

// The exact text expected of a settings file written from nothing but defaults.
constexpr const char* kDefaultFile = test::kDefaultSettingsFile;

} // namespace

// The tests mostly go one way: WriteIni, Start, checks on the running program, Close, and checks
// on what SavedFile reads back. WriteIni has to come before Start, because the settings are taken
// over during the start.
class AppStartupTest : public QObject, protected AppTestSupport {
    Q_OBJECT

private:
    // Closes the main window as the operator does; the settings are saved.
    void Close() {
        // A failed QVERIFY returns from this helper only; the calling test is marked as failed but
        // runs on.
        QVERIFY(m_app && m_app->MainFrame());
        m_app->MainFrame()->close();
        QVERIFY(!m_app->MainFrame()->isVisible());
        // The program is destroyed here, so a frame pointer taken before Close must not be used
        // after it.
        m_app.reset();
    }
    // Parses the file from disk at each call, so it shows the saved state only after Close.
    IniFile SavedFile() const {
        IniFile file;
        file.Load(IniPath().toStdString());
        return file;
    }

private slots:
    // Qt Test calls init and cleanup around each test function and around each data row, so no row
    // sees the program of the one before.
    void init() { SetUpProgram(); }
    void cleanup() { TearDownProgram(); }

    void noSettingsFileGivesDefaultsAndClosingWritesTheFile() {
        QVERIFY(Start());
        CMainFrame* frame = m_app->MainFrame();
        QVERIFY(frame->isVisible());
        QCOMPARE(frame->windowTitle(), QStringLiteral("無題 - Ruvo"));
        QCOMPARE(Messages(), QStringList());
        QVERIFY(GetComPort(1).IsOpen());
        QCOMPARE(GetMainComNo(), WORD(1));
        QCOMPARE(GetSubComNo(), WORD(2));
        // The list counts from 0, so port 1 is entry 0.
        QCOMPARE(frame->MainPortCombo()->currentIndex(), 0);
        QCOMPARE(frame->ParamStatusLabel()->text(),
                 QStringLiteral(" Baud= 9600,  Data= 8,  Parity= なし,  Stop= 1,  Flow= なし"));
        QCOMPARE(frame->Splitter()->orientation(), Qt::Vertical);
        QCOMPARE(GetMainChannel().GetDispMode(), WORD(2));
        QCOMPARE(frame->TxView()->GetCtrlCode(), 1);
        QCOMPARE(frame->TxView()->GetCrLfAdd(), 0);
        QCOMPARE(frame->TxView()->GetCrSend(), 0);
        QVERIFY(!frame->IsCtrlDirectSend());
        // The file must still be absent here; otherwise the comparison after Close would not show
        // that closing wrote it.
        QVERIFY(!QFileInfo::exists(IniPath()));

        Close();
        // Both sides are decoded to QString in the same way, so that a difference is printed as
        // readable text.
        QCOMPARE(QString::fromStdString(ReadFileBytes(IniPath())), QString(kDefaultFile));
        QCOMPARE(m_beeps->Count(), size_t(0));
    }

    void closedMainPortIsSavedAsPortOne() {
        QVERIFY(WriteIni("[Com Settings]\nMainPort=7\nBaudRate=19200\n"));
        QVERIFY(Start());
        QVERIFY(!GetComPort(7).IsOpen()); // COM7 names no device here
        // A main port that cannot be opened does not fail the start: the operator gets one message
        // and the status label says that the port is invalid.
        QCOMPARE(Messages(), QStringList{QStringLiteral("　COM  7  オープンエラー　！！　")});
        QCOMPARE(m_app->MainFrame()->ParamStatusLabel()->text(),
                 QStringLiteral(" Invalid Com Port !!"));
        Close();
        IniFile saved = SavedFile();
        // The file asked for port 7, but since that port never opened, port 1 is saved in its
        // place.
        QCOMPARE(saved.GetInt(kComSettings, keys::kMainPort), 1LL);
        // The line settings of port 1, not those the file gave port 7.
        QCOMPARE(saved.GetInt(kComSettings, keys::kBaudRate), 9600LL);
    }

    void settingsFromTheFileAreAppliedAndSavedAgain() {
        // Declared before the start and alive until the test ends, since COM3 is the slave of this
        // pair while the program runs.
        PtyPair pty;
        QVERIFY(pty.Ok());
        // Each value differs from the default checked in the first test (port 3 for 1, 19200 for
        // 9600, 7 data bits for 8, and so on), so a setting that was not read would show.
        QVERIFY(WriteIni(
            "[Port Map]\nCOM3=" + pty.SlavePath() +
            "\n[Com Settings]\nMainPort=3\nSubPort=5\nBaudRate=19200\nParity=2\n"
            "ByteSize=7\nStopBits=2\n[Main Settings]\nScreen=1\nDispMode=0\n"
            "CrLf Add Flag=1\nCtrl Code Flag=0\nCr Send Flag=1\nCtrl Direct Send  Flag=1\n"));
        QVERIFY(Start());
        CMainFrame* frame = m_app->MainFrame();
        QCOMPARE(Messages(), QStringList());
        QVERIFY(GetComPort(3).IsOpen());
        QCOMPARE(GetMainComNo(), WORD(3));
        QCOMPARE(GetSubComNo(), WORD(5));
        QCOMPARE(m_app->GetPortSelection()->GetMainPortNo(), WORD(3));
        QCOMPARE(m_app->GetPortSelection()->GetSubPortNo(), WORD(5));
        // Entry 2 is COM3, counted from 0.
        QCOMPARE(frame->MainPortCombo()->currentIndex(), 2);
        // Parity=2 in the file is shown as even parity.
        QCOMPARE(frame->ParamStatusLabel()->text(),
                 QStringLiteral(" Baud= 19200,  Data= 7,  Parity= 偶数,  Stop= 2,  Flow= なし"));
        // The line settings are given once in the file and reach the sub port as well: COM5 has
        // the same rate and byte size, although nothing opened it through the port map here.
        QCOMPARE(GetComPort(5).GetDcb().BaudRate, DWORD(19200));
        QCOMPARE(GetComPort(5).GetDcb().ByteSize, BYTE(7));
        QCOMPARE(frame->Splitter()->orientation(), Qt::Horizontal);
        QCOMPARE(GetMainChannel().GetDispMode(), WORD(0));
        QCOMPARE(GetSubChannel().GetDispMode(), WORD(0));
        QCOMPARE(frame->TxView()->GetCrLfAdd(), 1);
        QCOMPARE(frame->TxView()->GetCtrlCode(), 0);
        QCOMPARE(frame->TxView()->GetCrSend(), 1);
        QVERIFY(frame->IsCtrlDirectSend());
        // The device behind the number is shown beside the fixed prompt.
        QVERIFY(
            frame->MainPortCombo()->toolTip().contains(QString::fromStdString(pty.SlavePath())));
        QVERIFY(frame->MainPortCombo()
                    ->itemData(2, Qt::ToolTipRole)
                    .toString()
                    .contains(QString::fromStdString(pty.SlavePath())));

        // The split direction changes for the next start only.
        frame->Commands().Execute(ID_SCREEN_SPLIT);
        // The command has changed the setting from 1 to 0, but the splitter on screen stays as it
        // was; the 0 turns up in the saved file below.
        QCOMPARE(frame->Splitter()->orientation(), Qt::Horizontal);
        Close();
        IniFile saved = SavedFile();
        QCOMPARE(saved.GetInt(kComSettings, keys::kMainPort), 3LL);
        QCOMPARE(saved.GetInt(kComSettings, keys::kSubPort), 5LL);
        QCOMPARE(saved.GetInt(kComSettings, keys::kBaudRate), 19200LL);
        QCOMPARE(saved.GetInt(kComSettings, keys::kParity), 2LL);
        QCOMPARE(saved.GetInt(kComSettings, keys::kByteSize), 7LL);
        QCOMPARE(saved.GetInt(kComSettings, keys::kStopBits), 2LL);
        // The one value that differs from the file given at the start, because of the split
        // command above.
        QCOMPARE(saved.GetInt(kMainSettings, keys::kScreen), 0LL);
        QCOMPARE(saved.GetInt(kMainSettings, keys::kDispMode), 0LL);
        QCOMPARE(saved.GetInt(kMainSettings, keys::kCrLfAdd), 1LL);
        QCOMPARE(saved.GetInt(kMainSettings, keys::kCtrlCode), 0LL);
        QCOMPARE(saved.GetInt(kMainSettings, keys::kCrSend), 1LL);
        QCOMPARE(saved.GetInt(kMainSettings, keys::kCtrlDirectSend), 1LL);
        // The port map entry must survive the rewriting of the file.
        QCOMPARE(saved.GetString(kPortMapSection, "COM3"), pty.SlavePath());
    }

    // The column names and types must match the QFETCH lines in badValues, and each row gives its
    // values in the order of the columns.
    void badValues_data() {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<int>("mainPort");
        QTest::addColumn<int>("subPort");
        // Expected for a bad main port only; a bad sub port falls back to 2, and bad line settings
        // are taken, without a message.
        const QStringList refused{QStringLiteral(" ポート　No　が　不正です　!!")};
        QTest::newRow("MainPort 0") << "MainPort=0" << refused << 1 << 2;
        // 25 is the first number past the end of the port table.
        QTest::newRow("MainPort above 24") << "MainPort=25" << refused << 1 << 2;
        // 65537 is 0x10001: cut down to a 16-bit WORD it would become 1, a valid port. The
        // expected message shows that the range is checked before the number is narrowed.
        QTest::newRow("MainPort 65537") << "MainPort=65537" << refused << 1 << 2;
        QTest::newRow("MainPort negative") << "MainPort=-3" << refused << 1 << 2;
        QTest::newRow("MainPort no number") << "MainPort=COM1" << refused << 1 << 2;
        QTest::newRow("SubPort 0") << "SubPort=0" << QStringList() << 1 << 2;
        QTest::newRow("SubPort above 24") << "SubPort=99" << QStringList() << 1 << 2;
        QTest::newRow("SubPort negative") << "SubPort=-1" << QStringList() << 1 << 2;
        QTest::newRow("SubPort no number") << "SubPort=x" << QStringList() << 1 << 2;
        QTest::newRow("baud rate 0") << "BaudRate=0" << QStringList() << 1 << 2;
        // 4294967295 is the largest value a 32-bit DWORD can hold.
        QTest::newRow("baud rate huge") << "BaudRate=4294967295" << QStringList() << 1 << 2;
        QTest::newRow("parity 9") << "Parity=9" << QStringList() << 1 << 2;
        QTest::newRow("byte size 3") << "ByteSize=3" << QStringList() << 1 << 2;
        QTest::newRow("byte size 200") << "ByteSize=200" << QStringList() << 1 << 2;
        QTest::newRow("stop bits 7") << "StopBits=7" << QStringList() << 1 << 2;
    }

    // Each bad value: the program comes up, the port table is reached only
    // with 1..24, and the value the file held is what is saved again.
    void badValues() {
        QFETCH(QString, line);
        QFETCH(QStringList, messages);
        QFETCH(int, mainPort);
        QFETCH(int, subPort);
        QVERIFY(WriteIni("[Com Settings]\n" + line.toStdString() + "\n"));
        QVERIFY(Start());
        QCOMPARE(Messages(), messages);
        QCOMPARE(int(GetMainComNo()), mainPort);
        QCOMPARE(int(GetSubComNo()), subPort);
        QCOMPARE(int(m_app->GetPortSelection()->GetMainPortNo()), mainPort);
        QCOMPARE(int(m_app->GetPortSelection()->GetSubPortNo()), subPort);
        // Even with a line setting that makes no sense, such as ByteSize=3, the main port has to
        // open.
        QVERIFY(GetComPort(WORD(mainPort)).IsOpen());
        QVERIFY(!m_app->MainFrame()->ParamStatusLabel()->text().isEmpty());
        Close();

        IniFile saved = SavedFile();
        // The line of the row is parsed by the same class as the saved file, so both sides of the
        // comparison follow the same rules for numbers.
        IniFile given;
        given.LoadText("[Com Settings]\n" + line.toStdString() + "\n");
        for (const char* key : {keys::kBaudRate, keys::kParity, keys::kByteSize, keys::kStopBits}) {
            // A row sets a single key; the others have no value in given and are skipped. For
            // BaudRate=0 that leaves one comparison, 0 with 0.
            if (given.GetInt(kComSettings, key)) {
                QCOMPARE(saved.GetInt(kComSettings, key), given.GetInt(kComSettings, key));
            }
        }
        // Port numbers, unlike the line settings, are saved as corrected: a file with MainPort=25
        // holds 1 afterwards.
        QCOMPARE(saved.GetInt(kComSettings, keys::kMainPort), (long long)mainPort);
        QCOMPARE(saved.GetInt(kComSettings, keys::kSubPort), (long long)subPort);
    }

    // An unknown mode is shown as text and kept: the file gets it back.
    void unknownDisplayModeShowsTextAndIsSavedAsRead() {
        QVERIFY(WriteIni("[Main Settings]\nDispMode=9\n"));
        QVERIFY(Start());
        // The unknown number itself is kept as the mode, not replaced by a known one; that is what
        // allows it to be saved again.
        QCOMPARE(GetMainChannel().GetDispMode(), WORD(9));
        QCOMPARE(GetSubChannel().GetDispMode(), WORD(9));
        // Two ASCII letters and a two-byte Shift-JIS character, so that text shown in any other
        // form would not compare equal.
        const std::string line = "AB" + Sjis(u8"あ");
        QVERIFY(GetComPort(1).WriteBlock(line.data(), line.size()));
        // What is written to port 1 comes back as received data, but not at once, so the check is
        // repeated for up to five seconds while events are processed.
        QTRY_COMPARE_WITH_TIMEOUT(GetRxComView()->GetWindowText(), line, 5000);
        Close();
        QCOMPARE(SavedFile().GetInt(kMainSettings, keys::kDispMode), 9LL);
    }

    // The folder went away while the program ran (a removed stick, a deleted
    // folder): the close says once that the settings were not saved.
    void settingsThatCannotBeSavedAreReportedOnceAtClose() {
        QVERIFY(Start());
        // Asked for while the folder still exists; once it is removed, the current directory has
        // no path to report.
        const std::string path = SettingsPathInCurrentDir();
        QVERIFY(QDir(m_dir->Path()).removeRecursively());
        Close();
        // The whole list is compared, so a second message would fail the test. The text is the
        // notice, the path and the system's words for the error, each on its own line.
        QCOMPARE(Messages(),
                 QStringList{QStringLiteral("設定ファイルを保存できません　！！　\r\n") +
                             QString::fromStdString(path) +
                             QStringLiteral("\r\nNo such file or directory")});
    }

    void readOnlySettingsFileIsLeftAloneWithoutAWord() {
        const std::string text = "[Com Settings]\nBaudRate=19200\n";
        QVERIFY(WriteIni(text));
        QVERIFY(QFile::setPermissions(IniPath(), QFileDevice::ReadOwner | QFileDevice::ReadGroup));
        QVERIFY(Start());
        // Changes a setting, so that the close has something new that it could write.
        m_app->MainFrame()->Commands().Execute(ID_SCREEN_SPLIT);
        Close();
        QCOMPARE(Messages(), QStringList());
        QCOMPARE(ReadFileBytes(IniPath()), text);
        // Hidden files are listed too, so that a temporary file left beside the settings would be
        // noticed.
        QCOMPARE(QDir(m_dir->Path()).entryList(QDir::Files | QDir::Hidden),
                 QStringList{QStringLiteral("Ruvo.ini")});
    }

    void otherContentOfTheFileIsKept() {
        // Four kinds of foreign content: a comment line, a port map entry, an unknown key in a
        // known section and an unknown section. The Shift-JIS value checks that bytes outside
        // ASCII come through unchanged.
        QVERIFY(WriteIni("; my notes\n[Port Map]\nCOM1=loop\n[Com Settings]\nBaudRate=38400\n"
                         "Comment=" +
                         Sjis(u8"受信テスト") + "\n[Somebody Else]\nkey=value\n"));
        QVERIFY(Start());
        Close();
        const std::string text = ReadFileBytes(IniPath());
        // rfind with position 0 can match only at the very start, so this tests that the note is
        // still the first line.
        QVERIFY(text.rfind("; my notes\n", 0) == 0);
        IniFile saved = SavedFile();
        QCOMPARE(saved.GetString(kPortMapSection, "COM1"), std::string("loop"));
        QCOMPARE(saved.GetString(kComSettings, "Comment"), Sjis(u8"受信テスト"));
        QCOMPARE(saved.GetString("Somebody Else", "key"), std::string("value"));
        QCOMPARE(saved.GetInt(kComSettings, keys::kBaudRate), 38400LL);
        // The file given had no such key; saving adds the missing settings with their defaults
        // beside the foreign content.
        QCOMPARE(saved.GetInt(kMainSettings, keys::kCtrlDirectSend), 0LL);
    }

    void dialogsOpenAtTheLastCloseComeBack() {
        QVERIFY(WriteIni("[Main Settings]\nSend Dlg Disp Flag=1\n"));
        QVERIFY(Start());
        CMainFrame* frame = m_app->MainFrame();
        // The dialog may appear only after Start has returned, once events are processed. The
        // pointer is tested first because there may be no dialog yet.
        QTRY_VERIFY_WITH_TIMEOUT(frame->SendDlg() && frame->SendDlg()->isVisible(), 5000);
        QVERIFY(frame->IsSendDlgShown());
        QVERIFY(!frame->IsCtrlDlgShown());
        Close();
        QCOMPARE(SavedFile().GetInt(kMainSettings, keys::kSendDlgShown), 1LL);
        // The dialog that was not open is saved as 0, so it stays away at the next start.
        QCOMPARE(SavedFile().GetInt(kMainSettings, keys::kCtrlDlgShown), 0LL);
    }

    void dialogsAreRefusedWhenTheMainPortDidNotOpen() {
        QVERIFY(WriteIni("[Com Settings]\nMainPort=6\n[Main Settings]\nSend Dlg Disp Flag=1\n"
                         "Ctrl Dlg Disp Flag=1\n"));
        QVERIFY(Start());
        const QString refused = QStringLiteral("このポートは有効ではありません　！！  ");
        // Three messages in a fixed order: the failed open, then one refusal for each of the two
        // dialogs that the file asks for. They need not all be there when Start returns, hence the
        // wait.
        QTRY_COMPARE_WITH_TIMEOUT(
            Messages(),
            (QStringList{QStringLiteral("　COM  6  オープンエラー　！！　"), refused, refused}),
            5000);
        QVERIFY(!m_app->MainFrame()->IsSendDlgShown());
        Close();
    }

    void fileOnTheCommandLineOpensIntoTheSendView() {
        // The length is given because the literal holds a zero byte: 6 characters, CR, LF, the
        // zero and 0x01 make 10. Without it the string would end after 8 bytes.
        const std::string bytes = std::string("line 1\r\n\0\x01", 10) + Sjis(u8"漢字") + "\n";
        const QString path = m_dir->File(QStringLiteral("start.txt"));
        QVERIFY(WriteFileBytes(path, bytes));
        QVERIFY(Start({QStringLiteral("ruvo"), path}));
        // Compared byte for byte, so neither the zero byte nor the line ends may be changed by
        // loading; the last line ends in a bare LF on purpose of this check.
        QCOMPARE(m_app->MainFrame()->TxView()->GetWindowText(), bytes);
        QCOMPARE(m_app->MainFrame()->windowTitle(), QStringLiteral("start.txt - Ruvo"));
        // The title shows the bare file name, while the list of recent files keeps the absolute
        // path.
        QCOMPARE(m_app->RecentFiles(), QStringList{QFileInfo(path).absoluteFilePath()});
        Close();
    }

    void failedStartUpWritesNoSettings() {
        QVERIFY(!Start({QStringLiteral("ruvo"), m_dir->File(QStringLiteral("missing.txt"))}));
        // m_app still exists after a failed start and is asked for the exit code: 1 for a file
        // that cannot be opened, 2 below for an unknown option.
        QCOMPARE(m_app->StartupExitCode(), 1);
        QCOMPARE(m_messages->Count(), size_t(1));
        QVERIFY(Messages().front().contains(QStringLiteral("missing.txt")));
        // Destroyed without Close, since there was no successful start to close; this path must
        // not write the settings either.
        m_app.reset();
        QVERIFY(!QFileInfo::exists(IniPath()));

        QVERIFY(!Start({QStringLiteral("ruvo"), QStringLiteral("--no-such-option")}));
        QCOMPARE(m_app->StartupExitCode(), 2);
        m_app.reset();
        QVERIFY(!QFileInfo::exists(IniPath()));
    }
};

// Supplies main with the application object that the widgets need. The moc output is included
// below because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(AppStartupTest)
#include "AppStartupTest.moc"
