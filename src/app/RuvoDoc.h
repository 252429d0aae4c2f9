#pragma once
// The document of the main window. It holds no data of its own: its content
// is the text of whichever pane is active, the send view or the receive view,
// taken as raw bytes. New empties the active view and clears both windows
// (except the very first new document, made at start-up); Open replaces the
// active view's text by a file's bytes; Save and Save As write the active
// view's bytes, byte for byte, with no header and no terminator.
//
// It is the document link of the frame's command routing, a command map with
// the handlers of save, save as, print, print preview and send mail, and it
// widens that routing to the view that is not active (RouteCmdToAllViews).
// The save chooser and the print dialogs run through ui/ModalUi.h.
//
// The modified flag is set whenever a view's text changes (typing, received
// data, clearing), as the edit views always did; New and Open first offer to
// save a modified document ("はい" saves, "いいえ" goes on, "ｷｬﾝｾﾙ" stops).
//
// Failures: a file that cannot be read or written is reported in a message
// box with the system's reason; the document and the views stay as they were.
// Saving writes a new file beside the old one and renames it into place, so a
// failed save never leaves a half-written file. Mail: the saved file (or, for
// an untitled or modified document, a copy of the active view's bytes in a
// temporary folder) goes to the desktop's mail program through
// `xdg-email --attach`; the command is disabled where xdg-email is missing.
// xdg-email runs without the UI waiting for it (MailLauncher); when it cannot
// be started or ends with an error (no mail program set up), a message box
// says so: "メール プログラムを起動できません。" and the reason below it.
//
// UI thread only.

#include "app/MailLauncher.h"
#include "ui/CommandMap.h"

#include <QObject>
#include <QString>

#include <functional>
#include <string>

class QPrinter;
class QWidget;

namespace ruvo {

class CMainFrame;
class CommandTable;

// Marks that the next new-document step is the one made at start-up.
extern int g_bFirstNewDocument;

class CRuvoDoc : public QObject, public CommandMap {
    Q_OBJECT
public:
    // Files larger than this are refused instead of freezing the pane.
    static constexpr qint64 kMaxFileSize = 64ll * 1024 * 1024;

    explicit CRuvoDoc(CMainFrame* frame, QObject* parent = nullptr);
    ~CRuvoDoc() override;

    // ---- the framework's document steps ----
    // New: true unless the framework step failed (it does not).
    bool OnNewDocument();
    // Reads the file into the active view; false (after a message) when it
    // cannot be read. The path and title follow only a successful read.
    bool OnOpenDocument(const QString& path);
    // Writes the active view's bytes; false (after a message) on failure.
    bool OnSaveDocument(const QString& path);
    // Asks whether to save a modified document; true to go on.
    bool SaveModified();
    bool DoFileSave();
    bool DoSave(const QString& path, bool replace);

    // The active view's bytes (storing) or their replacement (loading).
    // Nothing happens when neither view is active.
    void Serialize(bool storing, std::string& bytes);

    // Offers the command to the views other than activeView, in order.
    bool RouteCmdToAllViews(CommandTarget* activeView, int id);

    // ---- state ----
    bool IsModified() const { return m_bModified; }
    void SetModifiedFlag(bool modified = true) { m_bModified = modified; }
    void SetTitle(const QString& title);
    QString GetPathName() const { return m_path; }
    // Sets the path and the title (the file's name); adds it to the recent
    // files through the path hook.
    void SetPathName(const QString& path, bool addToRecent = true);
    // The untitled title of a new document.
    void ResetTitle();

    // ---- printing and mail ----
    void PrintActiveView(QPrinter& printer);
    bool CanSendMail() const;
    // Hands the document to the mail program; false when no run was started
    // (no program, or the attachment could not be written). How the run ends
    // is told by Mail()'s finished signal, and in a message box when it failed.
    bool SendMail();
    MailLauncher* Mail() { return &m_mail; }
    QString MailProgram() const { return m_mailProgram; }
    void SetMailProgram(const QString& program) { m_mailProgram = program; }

    // ---- what the document asks of its surroundings ----
    // Its links to the application, and the one way out to another program
    // (tests record the mail program's start instead of running it).
    struct Hooks {
        // A path that was opened or saved (for the recent-file list).
        std::function<void(const QString& path)> pathUsed;
        // The printer that printing uses (the application's).
        std::function<QPrinter*()> printer;
    };
    void SetHooks(Hooks hooks);

    QWidget* ActiveView() const;

private:
    void WatchViews();
    void RegisterCommands();
    void OnFilePrint();
    void OnFilePrintPreview();
    QString PromptSaveFileName(const QString& suggested);
    void ShowFileError(const char8_t* format, const QString& path, const QString& reason);
    QString MailAttachment();
    void OnMailFinished(bool ok, const QString& reason);

    CMainFrame* m_frame;
    Hooks m_hooks;
    QString m_path;
    QString m_title;
    QString m_mailProgram;
    QString m_mailDir;
    MailLauncher m_mail;
    bool m_bModified = false;
};

} // namespace ruvo
