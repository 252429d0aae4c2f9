// The document on either pane: New, Open and Save byte for byte (zero bytes
// and double-byte characters included), the save question, the recent-file
// list, the About box, mail, printing and dropped files.

#include "AppTestSupport.h"
#include "BeepRecorder.h"
#include "MessageRecorder.h"
#include "ModalRecorder.h"

#include "app/MailLauncher.h"
#include "app/RuvoApp.h"
#include "app/RuvoDoc.h"
#include "app/VersionInfoDlg.h"
#include "frame/MainFrame.h"
#include "port/ComPort.h"
#include "receive/RxComView.h"
#include "resources/CommandIds.h"
#include "send/TxComView.h"
#include "settings/IniFile.h"

#include <QAction>
#include <QFileInfo>
#include <QLabel>
#include <QPrinter>
#include <QPushButton>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QtTest>

#include <memory>

using namespace ruvo;
using namespace ruvo::test;

namespace {

// Bytes no text round trip would keep by accident: zero bytes, a lone LF,
// CR LF, control bytes, a double-byte character, half-width kana.
std::string OddBytes() {
    // The length 10 counts A, zero, B, CR, LF, C, LF, D, 0x01 and 0x7f; without it the string
    // would end after the A. The last zero byte also needs its length, and shows whether a
    // trailing zero survives.
    return std::string("A\0B\r\nC\nD\x01\x7f", 10) + Sjis(u8"表示ｶﾅ") + std::string("\0", 1);
}

// A stand-in for xdg-email, first on PATH while it lives: it records its
// arguments (one a line), waits for the file `go` when one is named, and ends
// with the exit code given.
class FakeMailProgram {
public:
    // Reads the old PATH before changing it, so the destructor can put it back. The directory is
    // placed in front of the old value, which stays because the script itself needs sleep.
    FakeMailProgram(const QString& dir, int exitCode, const QString& go = QString())
        : m_bin(dir + QStringLiteral("/bin")), m_args(dir + QStringLiteral("/mail-args")),
          m_oldPath(qgetenv("PATH")) {
        QDir().mkpath(m_bin);
        // An earlier fake in the same directory may have left its arguments behind, and they must
        // not pass for those of this run.
        QFile::remove(m_args);
        QString script = QStringLiteral("#!/bin/sh\nprintf '%s\\n' \"$@\" > '%1'\n").arg(m_args);
        // The wait comes after the arguments are written, so they can be read while the program is
        // still held.
        if (!go.isEmpty()) {
            script += QStringLiteral("while [ ! -e '%1' ]; do sleep 0.01; done\n").arg(go);
        }
        script += QStringLiteral("exit %1\n").arg(exitCode);
        WriteFileBytes(Path(), script.toStdString());
        // Without the execute permission the script would neither be found on PATH nor start.
        QFile::setPermissions(Path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv("PATH", m_bin.toLocal8Bit() + ':' + m_oldPath);
    }
    // Removes the script but leaves the recorded arguments. A path resolved earlier now names a
    // file that is gone, which mailProgramThatCannotStartIsReported relies on.
    ~FakeMailProgram() {
        qputenv("PATH", m_oldPath);
        QFile::remove(Path());
    }
    QString Path() const { return m_bin + QStringLiteral("/xdg-email"); }
    // xdg-email as the document finds it on PATH.
    static QString Resolved() {
        // Searches PATH at the time of the call, so it finds the fake only while one lives.
        return QStandardPaths::findExecutable(QStringLiteral("xdg-email"));
    }
    QStringList Arguments() const {
        QString text = QString::fromStdString(ReadFileBytes(m_args));
        // The script ends each argument with a line feed. Without the chop, "a\nb\n" would split
        // into three entries, the last one empty, and the counts of arguments below would be one
        // too high.
        if (text.endsWith(QLatin1Char('\n'))) {
            text.chop(1);
        }
        return text.split(QLatin1Char('\n'));
    }

private:
    QString m_bin;
    QString m_args;
    QByteArray m_oldPath;
};

} // namespace

// Each test begins with a started program and an untitled document. The active view decides where
// a file is read to and which text is saved, mailed or printed, so tests activate a view before
// such a command. Putting text into a view marks the document as modified; a test that is not
// about the save question clears the flag first. Messages, file choosers and dialogs are answered
// by recorders, whose lists are then compared.
class DocumentTest : public QObject, protected AppTestSupport {
    Q_OBJECT

private:
    // Every chooser answers "cancelled" and every dialog is closed unless a
    // test says otherwise: a test that gets there by mistake saves nothing.
    std::unique_ptr<ModalRecorder> m_modal;

    // Fetched from the application on each call, because some tests end the program and start a
    // new one with a new document.
    CRuvoDoc* Doc() const { return m_app->Document(); }
    CTxComView* Tx() const { return Frame()->TxView(); }
    CRxComView* Rx() const { return Frame()->RxView(); }
    void ActivateTx() { Frame()->Commands().SetActiveView(Tx()); }
    void ActivateRx() { Frame()->Commands().SetActiveView(Rx()); }
    QString FilePath(const char* name) const { return m_dir->File(QString::fromUtf8(name)); }
    // Hides the base class's Start, so each start, including a second one within a test, gives the
    // new document its hooks. They can be set only afterwards, since the start makes the document.
    bool Start(const QStringList& args = {QStringLiteral("ruvo")}) {
        const bool started = AppTestSupport::Start(args);
        Doc()->SetHooks(TestHooks());
        return started;
    }
    // The application's document hooks.
    CRuvoDoc::Hooks TestHooks() {
        // The hooks hold the test object and look up m_app when they are called, so they reach the
        // application that is current at that time.
        CRuvoDoc::Hooks hooks;
        hooks.pathUsed = [this](const QString& p) { m_app->AddToRecentFileList(p); };
        hooks.printer = [this] { return m_app->Printer(); };
        return hooks;
    }

private slots:
    // The recorder and the answer are in place before Start, so a question during start-up is
    // already covered.
    void init() {
        SetUpProgram();
        m_modal = std::make_unique<ModalRecorder>();
        // "Save changes?" is answered "No" unless a test says otherwise.
        m_messages->SetNextAnswer(MsgResult::No);
        QVERIFY(Start());
    }

    // The program goes first, so the recorder is still there for a dialog it opens while closing.
    void cleanup() {
        TearDownProgram();
        m_modal.reset();
    }

    void openReadsIntoTheActiveViewOnly() {
        const std::string bytes = OddBytes();
        QVERIFY(WriteFileBytes(FilePath("in.txt"), bytes));
        // Received through COM1 (loop), shown by the receive thread.
        QVERIFY(GetComPort(1).WriteBlock("received", 8));
        // The receive view is filled from another thread, so its text is polled for. It has to be
        // there before the file is opened, or the later check that it is unchanged would prove
        // nothing.
        QTRY_COMPARE_WITH_TIMEOUT(Rx()->GetWindowText(), std::string("received"), 5000);
        ActivateTx();
        QVERIFY(m_app->OpenDocumentFile(FilePath("in.txt")));
        QCOMPARE(Tx()->GetWindowText(), bytes);
        QCOMPARE(Frame()->windowTitle(), QStringLiteral("in.txt - Ruvo"));
        QTRY_COMPARE_WITH_TIMEOUT(Rx()->GetWindowText(), std::string("received"), 5000);

        // The receive view takes a file as well (the recent-file list and
        // drops open into whichever view is active).
        ActivateRx();
        QVERIFY(m_app->OpenDocumentFile(FilePath("in.txt")));
        QCOMPARE(Rx()->GetWindowText(), bytes);
        ActivateTx();

        // A dropped file opens the same way.
        QVERIFY(WriteFileBytes(FilePath("drop.txt"), "dropped"));
        // Cleared so that the drop replaces the text without a save question.
        Doc()->SetModifiedFlag(false);
        // Calls the frame's hook directly, as a drop would, without building a drag event.
        Frame()->GetHooks().openDroppedFile(FilePath("drop.txt"));
        QCOMPARE(Tx()->GetWindowText(), std::string("dropped"));
        QCOMPARE(Frame()->windowTitle(), QStringLiteral("drop.txt - Ruvo"));
    }

    void saveWritesTheActiveViewsBytes() {
        const std::string bytes = OddBytes();
        Rx()->SetWindowText(bytes);
        Tx()->SetWindowText(Sjis(u8"送信テキスト"));
        ActivateRx();
        // With true the file becomes the document's own, as the path compared below shows; the
        // later plain Save therefore writes to it.
        QVERIFY(Doc()->DoSave(FilePath("rx.txt"), true));
        QCOMPARE(ReadFileBytes(FilePath("rx.txt")), bytes);
        QCOMPARE(Doc()->GetPathName(), QFileInfo(FilePath("rx.txt")).absoluteFilePath());

        ActivateTx();
        Frame()->Commands().Execute(ID_FILE_SAVE); // to the document's path
        // The same file now holds the other view's text: Save follows the view that is active at
        // the time, not the one the file was first saved from.
        QCOMPARE(ReadFileBytes(FilePath("rx.txt")), Sjis(u8"送信テキスト"));

        // Save As with a name typed without extension: ".txt" is added.
        m_modal->SetNextFileName(FilePath("copy"));
        Frame()->Commands().Execute(ID_FILE_SAVE_AS);
        // The chooser opens at the document's current path, not at the new name.
        QCOMPARE(m_modal->StartPaths(),
                 QStringList{QFileInfo(FilePath("rx.txt")).absoluteFilePath()});
        QCOMPARE(ReadFileBytes(FilePath("copy.txt")), Sjis(u8"送信テキスト"));
        QCOMPARE(Frame()->windowTitle(), QStringLiteral("copy.txt - Ruvo"));
        QCOMPARE(Messages(), QStringList());
    }

    void untitledSaveAsksForAName() {
        Tx()->SetWindowText("x");
        // No name queued: the chooser is cancelled.
        QVERIFY(!Doc()->DoFileSave());
        // An untitled document is offered under its title with ".txt" added. After the cancel it
        // must still count as modified, or the text could be lost without a question.
        QCOMPARE(m_modal->StartPaths(), QStringList{QStringLiteral("無題.txt")});
        QVERIFY(Doc()->IsModified());
    }

    void failedReadAndWriteChangeNothing() {
        Tx()->SetWindowText("keep");
        // Setting the text marked the document as modified. With the flag cleared, the one message
        // counted below can only be the read error.
        Doc()->SetModifiedFlag(false);
        QVERIFY(!m_app->OpenDocumentFile(FilePath("none.txt")));
        QCOMPARE(Tx()->GetWindowText(), std::string("keep"));
        QCOMPARE(m_messages->Count(), size_t(1));
        QVERIFY(Messages().front().contains(QStringLiteral("none.txt")));
        QCOMPARE(Frame()->windowTitle(), QStringLiteral("無題 - Ruvo"));

        // Empties the record so that the failed save is counted on its own.
        m_messages->Clear();
        QVERIFY(!Doc()->DoSave(FilePath("no/such/dir/out.txt"), true));
        QCOMPARE(m_messages->Count(), size_t(1));
        // The path stays empty although the save asked to take it over: a failed write does not
        // rename the document.
        QCOMPARE(Doc()->GetPathName(), QString());
    }

    void newClearsAfterTheFirstNewDocument() {
        // The start-up made the first new document; this one clears.
        Tx()->SetWindowText("send text");
        Rx()->SetWindowText("received");
        Doc()->SetModifiedFlag(false);
        // Just one view is active, yet both must be empty afterwards; New is not limited to the
        // active view as Open is.
        ActivateRx();
        Frame()->Commands().Execute(ID_FILE_NEW);
        QCOMPARE(Tx()->GetWindowText(), std::string());
        QCOMPARE(Rx()->GetWindowText(), std::string());
        QCOMPARE(Frame()->windowTitle(), QStringLiteral("無題 - Ruvo"));
    }

    void newAsksBeforeDroppingChanges() {
        Tx()->SetWindowText("typed");
        QVERIFY(Doc()->IsModified());
        // Cancel must stop the command before anything is cleared, so the typed text is still
        // there for the second round, where No drops it.
        m_messages->SetNextAnswer(MsgResult::Cancel);
        m_app->OnFileNew();
        QCOMPARE(Messages(), QStringList{QStringLiteral("無題 への変更を保存しますか?")});
        QCOMPARE(m_messages->Requests().front().buttons, MsgButtons::YesNoCancel);
        QCOMPARE(Tx()->GetWindowText(), std::string("typed"));

        m_messages->SetNextAnswer(MsgResult::No);
        m_app->OnFileNew();
        QCOMPARE(Tx()->GetWindowText(), std::string());
        QVERIFY(!Doc()->IsModified());
    }

    void startedWithAFileTheFirstNewClearsNothing() {
        // Ends the program that init started, so that this one can start with a file on its
        // command line.
        StopProgram();
        QVERIFY(WriteFileBytes(FilePath("start.txt"), "from file"));
        QVERIFY(Start({QStringLiteral("ruvo"), FilePath("start.txt")}));
        // The first call after such a start keeps the file's text, and the second one clears it.
        // The text came from a file and was not changed, so neither call has changes to ask about.
        m_app->OnFileNew();
        QCOMPARE(Tx()->GetWindowText(), std::string("from file"));
        m_app->OnFileNew();
        QCOMPARE(Tx()->GetWindowText(), std::string());
    }

    void recentFilesKeepFourAndComeBack() {
        // Five files go in and four are kept, newest first, so a.txt falls out. Each file holds
        // its own name, which lets the text show later which one was opened.
        for (const char* name : {"a.txt", "b.txt", "c.txt", "d.txt", "e.txt"}) {
            QVERIFY(WriteFileBytes(FilePath(name), name));
            QVERIFY(m_app->OpenDocumentFile(FilePath(name)));
        }
        QStringList expected;
        for (const char* name : {"e.txt", "d.txt", "c.txt", "b.txt"}) {
            expected << QFileInfo(FilePath(name)).absoluteFilePath();
        }
        QCOMPARE(m_app->RecentFiles(), expected);
        QCOMPARE(Frame()->RecentFiles(), expected);

        // An entry of the list opens like File Open.
        Frame()->Commands().Execute(ID_FILE_MRU_FILE1 + 2);
        QCOMPARE(Tx()->GetWindowText(), std::string("c.txt"));
        // Index 2 is c.txt. Opening it moves it to the front, so e, d, c, b becomes c, e, d, b and
        // the length stays four.
        expected.move(2, 0);
        QCOMPARE(m_app->RecentFiles(), expected);

        // Kept in the same settings file, and read back at the next start.
        Frame()->close();
        // The application has to be gone before the file is read, so that what it writes at its
        // end is included.
        m_app.reset();
        IniFile saved;
        saved.Load(IniPath().toStdString());
        QCOMPARE(QString::fromStdString(*saved.GetString("Recent File List", "File1")),
                 expected.front());
        // The key is written with two spaces before "Flag" and must be looked up in the same form.
        // Finding it shows that the list and the main settings share one file.
        QVERIFY(saved.HasKey("Main Settings", "Ctrl Direct Send  Flag"));
        // The port table and the other global state outlive the application object, so they are
        // put back by hand before the second start.
        ResetProgramState();
        QVERIFY(Start());
        QCOMPARE(m_app->RecentFiles(), expected);

        // A file that has gone leaves the list when it is chosen.
        QVERIFY(QFile::remove(expected[1]));
        // Entry 1 is e.txt, just deleted. The one message reports the failed open, and the other
        // three entries keep their order.
        m_app->OpenRecentFile(1);
        QCOMPARE(m_messages->Count(), size_t(1));
        expected.removeAt(1);
        QCOMPARE(m_app->RecentFiles(), expected);
    }

    void pathsWithoutACp932FormStayOutOfTheList() {
        // The settings file holds CP932: such a path would come back changed.
        const QString odd = m_dir->File(QStringLiteral("note\u00e9\U0001F600.txt"));
        QVERIFY(WriteFileBytes(odd, "x"));
        QVERIFY(m_app->OpenDocumentFile(odd));
        // The file still opens normally; only its entry in the list is left out. Neither the
        // accented letter nor the emoji exists in CP932.
        QCOMPARE(Tx()->GetWindowText(), std::string("x"));
        QCOMPARE(m_app->RecentFiles(), QStringList());
        // Kanji and half-width kana do have CP932 forms, so a path that is not ASCII is kept as
        // long as it can be written and read back unchanged.
        const QString kanji = m_dir->File(QStringLiteral("受信ﾃﾞｰﾀ.txt"));
        QVERIFY(WriteFileBytes(kanji, "y"));
        QVERIFY(m_app->OpenDocumentFile(kanji));
        QCOMPARE(m_app->RecentFiles(), QStringList{QFileInfo(kanji).absoluteFilePath()});
    }

    void commandOfTheInactiveViewIsRouted() {
        // File Open is disabled in the receive view and enabled in the send
        // view; with the receive view active, the doc and app never decide it.
        ActivateRx();
        QVERIFY(!Frame()->Commands().IsCommandEnabled(ID_FILE_OPEN));
        ActivateTx();
        QVERIFY(Frame()->Commands().IsCommandEnabled(ID_FILE_OPEN));
        // The document offers a command to the other view.
        QVERIFY(!Doc()->RouteCmdToAllViews(Tx(), -12345));
    }

    void aboutBoxShowsTheVersion() {
        QString caption;
        QString text;
        bool okIsDefault = false;
        // What the dialog shows is copied out here and compared after the command, since the
        // dialog is reachable only while the runner has it.
        m_modal->SetDialogRunner([&](QDialog& dialog) {
            auto& about = dynamic_cast<CVersionInfoDlg&>(dialog);
            caption = about.windowTitle();
            text = about.VersionLabel()->text();
            okIsDefault = about.OkButton()->isDefault();
            return int(QDialog::Accepted);
        });
        Frame()->Commands().Execute(ID_APP_ABOUT);
        QCOMPARE(caption, QStringLiteral("Ruvoのﾊﾞｰｼﾞｮﾝ情報"));
        QCOMPARE(text, QStringLiteral("Ruvo Version 1.2"));
        QVERIFY(okIsDefault);
    }

    void mailHandsTheFileToTheMailProgram() {
        // An empty path means no mail program was found, and the command is then disabled.
        Doc()->SetMailProgram(QString());
        QVERIFY(!Frame()->Commands().IsCommandEnabled(ID_FILE_SEND_MAIL));

        // A stand-in xdg-email on PATH records its arguments and succeeds.
        FakeMailProgram fake(m_dir->Path(), 0);
        Doc()->SetMailProgram(fake.Resolved());
        QCOMPARE(Doc()->MailProgram(), fake.Path());
        QVERIFY(Frame()->Commands().IsCommandEnabled(ID_FILE_SEND_MAIL));
        Tx()->SetWindowText(OddBytes());
        ActivateTx();
        // The spy must exist before the command runs, or a signal sent early would be missed.
        QSignalSpy finished(Doc()->Mail(), &MailLauncher::finished);
        QVERIFY(Frame()->Commands().Execute(ID_FILE_SEND_MAIL));
        QVERIFY(finished.wait(10000));
        // The signal's first argument tells whether the mail program succeeded. Taking the entry
        // out empties the spy for the second mail.
        QCOMPARE(finished.takeFirst().at(0).toBool(), true);
        QStringList args = fake.Arguments();
        QCOMPARE(args.size(), 4);
        QCOMPARE(args[0], QStringLiteral("--subject"));
        QCOMPARE(args[1], QStringLiteral("無題.txt"));
        QCOMPARE(args[2], QStringLiteral("--attach"));
        // The unsaved text is attached as a file named after the title, with its bytes unchanged.
        // The program leaves that file behind, so the test removes it and then its directory,
        // which rmdir deletes only when it is empty.
        QCOMPARE(QFileInfo(args[3]).fileName(), QStringLiteral("無題.txt"));
        QCOMPARE(ReadFileBytes(args[3]), OddBytes());
        QFile::remove(args[3]);
        QDir().rmdir(QFileInfo(args[3]).path());
        QCOMPARE(Messages(), QStringList());

        // A saved, unchanged document is attached as it is.
        QVERIFY(Doc()->DoSave(FilePath("saved.txt"), true));
        QVERIFY(Doc()->SendMail());
        QVERIFY(finished.wait(10000));
        // The script overwrites its record on each run, so these are the arguments of the second
        // mail.
        args = fake.Arguments();
        QCOMPARE(args.size(), 4);
        // The attachment is the document's own file and not a copy, so it must not be removed the
        // way the first one was.
        QCOMPARE(args[3], QFileInfo(FilePath("saved.txt")).absoluteFilePath());
        QCOMPARE(Messages(), QStringList());
    }

    // Each row runs the test below once, with its own init and cleanup. Codes 3 and 4 share one
    // explanation and differ in the number shown; code 1 gets the general text.
    void failedMailProgramIsReported_data() {
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("reason");
        QTest::newRow("no mail program")
            << 3
            << QStringLiteral("メール プログラムが設定されていません (xdg-email の終了コード 3)。");
        QTest::newRow("action failed")
            << 4
            << QStringLiteral("メール プログラムが設定されていません (xdg-email の終了コード 4)。");
        QTest::newRow("other error")
            << 1 << QStringLiteral("xdg-email が終了コード 1 で終わりました。");
    }

    void failedMailProgramIsReported() {
        QFETCH(int, exitCode);
        QFETCH(QString, reason);
        // The stand-in holds until told to end: the UI goes on meanwhile.
        FakeMailProgram fake(m_dir->Path(), exitCode, FilePath("go"));
        Doc()->SetMailProgram(fake.Resolved());
        Tx()->SetWindowText("mail");
        ActivateTx();
        QSignalSpy finished(Doc()->Mail(), &MailLauncher::finished);
        QVERIFY(Doc()->SendMail());
        // The script is still waiting for the file "go", so the mail must be counted as running
        // and no message may have come yet. SendMail has therefore returned without waiting for
        // the program.
        QCOMPARE(Doc()->Mail()->RunningCount(), 1);
        QCOMPARE(Messages(), QStringList());
        // The file's existence alone lets the script go on, so it can be empty.
        QVERIFY(WriteFileBytes(FilePath("go"), ""));
        QVERIFY(finished.wait(10000));
        QCOMPARE(finished.takeFirst().at(0).toBool(), false);
        QCOMPARE(Messages(),
                 QStringList{QStringLiteral("メール プログラムを起動できません。\r\n") + reason});
        QCOMPARE(Doc()->Mail()->RunningCount(), 0);
    }

    void mailProgramThatCannotStartIsReported() {
        QString program;
        {
            // The inner block ends the fake's life and deletes its script, while the path found
            // for it is kept.
            FakeMailProgram fake(m_dir->Path(), 0);
            program = fake.Resolved();
        } // gone after it was found
        Doc()->SetMailProgram(program);
        Tx()->SetWindowText("mail");
        ActivateTx();
        QSignalSpy finished(Doc()->Mail(), &MailLauncher::finished);
        // True even though the program cannot be run: the failure is reported through the signal
        // and the message, not through the return value.
        QVERIFY(Doc()->SendMail());
        // The signal may already have come during SendMail. Waiting for another one would then
        // time out, so the count is looked at first.
        QVERIFY(finished.count() == 1 || finished.wait(10000));
        const QStringList texts = Messages();
        QCOMPARE(texts.size(), 1);
        // Only the beginning is compared, as the text in the brackets is the reason given for the
        // failed start.
        QVERIFY2(texts[0].startsWith(QStringLiteral("メール プログラムを起動できません。\r\n") +
                                     program + QStringLiteral(" を実行できません (")),
                 qPrintable(texts[0]));
    }

    void printWritesTheActiveView() {
        Tx()->SetWindowText(Sjis(u8"印刷する行\r\nline 2"));
        ActivateTx();
        QPrinter printer(QPrinter::HighResolution);
        // Printing to a PDF file needs no real printer and leaves something to check. The printer
        // is handed over directly, so no print dialog takes part.
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(FilePath("out.pdf"));
        Doc()->PrintActiveView(printer);
        // A PDF file begins with "%PDF". This shows that a document was written, not what its
        // pages contain.
        QVERIFY(ReadFileBytes(FilePath("out.pdf")).rfind("%PDF", 0) == 0);
        QVERIFY(Frame()->Commands().IsCommandEnabled(ID_FILE_PRINT));
        QVERIFY(Frame()->Commands().IsCommandEnabled(ID_FILE_PRINT_PREVIEW));
    }

    void openAsksForTheFileToOpen() {
        QVERIFY(WriteFileBytes(FilePath("chosen.txt"), "chosen"));
        Tx()->SetWindowText("kept");
        // The text counts as changed, and without this the save question would come before the
        // chooser.
        Doc()->SetModifiedFlag(false);
        ActivateTx();
        QVERIFY(Frame()->Commands().Execute(ID_FILE_OPEN)); // cancelled: nothing queued
        QCOMPARE(Tx()->GetWindowText(), std::string("kept"));
        m_modal->SetNextFileName(FilePath("chosen.txt"));
        QVERIFY(Frame()->Commands().Execute(ID_FILE_OPEN));
        QCOMPARE(Tx()->GetWindowText(), std::string("chosen"));
        QCOMPARE(Frame()->windowTitle(), QStringLiteral("chosen.txt - Ruvo"));
        // Both rounds, the cancelled one and the answered one, showed the chooser under the same
        // title.
        QCOMPARE(m_modal->Asked(), QStringList(2, QStringLiteral("開く")));
    }

    void printCommandPrintsOnlyWhenConfirmed() {
        Tx()->SetWindowText(Sjis(u8"印刷する行"));
        ActivateTx();
        // The command prints on the application's own printer, reached through the document's
        // hook, so the format and file name set here apply to it.
        QPrinter* printer = m_app->Printer();
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(FilePath("cmd.pdf"));
        int answer = QDialog::Rejected;
        // The runner reads the answer through a reference, so changing the variable below is
        // enough to confirm the second dialog.
        m_modal->SetDialogRunner([&](QDialog&) { return answer; });
        QVERIFY(Frame()->Commands().Execute(ID_FILE_PRINT));
        // A rejected dialog must leave no file at all, not even an empty one.
        QVERIFY(!QFileInfo::exists(FilePath("cmd.pdf")));
        answer = QDialog::Accepted;
        QVERIFY(Frame()->Commands().Execute(ID_FILE_PRINT));
        QVERIFY(ReadFileBytes(FilePath("cmd.pdf")).rfind("%PDF", 0) == 0);
        QCOMPARE(m_modal->DialogCount(), 2);
    }
};

// Runs the private slots with init and cleanup around each. A slot whose name ends in _data is not
// run as a test but supplies the rows for the one it is named after.
QTEST_MAIN(DocumentTest)
#include "DocumentTest.moc"
