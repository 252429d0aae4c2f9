/*
 * Holds the document's path, title and modified flag, and moves its text between files and the
 * active pane, the send or the receive view, which stores the text itself. Opening and saving both
 * go through Serialize, as does the copy made for a mail. DoFileSave and SaveModified lead into
 * DoSave, which finds a file name, lets OnSaveDocument write and only then adopts the path. The
 * frame is told each new title, while the application hears of used paths and lends its printer
 * through hooks.
 */
#include "app/RuvoDoc.h"

#include "base/Cp932.h"
#include "base/MessageBoxService.h"
#include "frame/MainFrame.h"
#include "receive/RxComView.h"
#include "resources/CommandIds.h"
#include "resources/Utf8Text.h"
#include "send/TxComView.h"
#include "ui/CmdUI.h"
#include "ui/Cp932Codec.h"
#include "ui/ModalUi.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QSaveFile>
#include <QStandardPaths>
#include <QStringList>
#include <QTemporaryDir>

namespace ruvo {

// Counts for the whole process, not for each document: set until the first OnNewDocument has run.
int g_bFirstNewDocument = 1;

namespace {

// The file dialog's filter of the document type, and every file.
QString FileFilter() {
    return U(u8"Ruvo ﾌｧｲﾙ (*.txt);;すべてのﾌｧｲﾙ (*)");
}

} // namespace

// The frame's views must exist already, since WatchViews connects to them once. xdg-email is also
// looked up just here; an empty result leaves the mail command disabled for this object's
// lifetime.
CRuvoDoc::CRuvoDoc(CMainFrame* frame, QObject* parent)
    : QObject(parent), m_frame(frame),
      m_mailProgram(QStandardPaths::findExecutable(QStringLiteral("xdg-email"))) {
    ResetTitle();
    WatchViews();
    RegisterCommands();
    connect(&m_mail, &MailLauncher::finished, this, &CRuvoDoc::OnMailFinished);
}

CRuvoDoc::~CRuvoDoc() = default;

void CRuvoDoc::SetHooks(Hooks hooks) {
    m_hooks = std::move(hooks);
}

void CRuvoDoc::WatchViews() {
    if (!m_frame) {
        return;
    }
    for (CEditView* view :
         {static_cast<CEditView*>(m_frame->TxView()), static_cast<CEditView*>(m_frame->RxView())}) {
        if (view) {
            // Text set by the program can raise this signal as well as typing, which is why New
            // and Open clear m_bModified as their last step.
            connect(view, &QPlainTextEdit::textChanged, this, [this] { m_bModified = true; });
        }
    }
}

// Gives null when something other than the two views is active, so loading, saving and printing
// work on these panes only.
QWidget* CRuvoDoc::ActiveView() const {
    if (!m_frame) {
        return nullptr;
    }
    QWidget* active = m_frame->ActiveViewWidget();
    if (active && (active == static_cast<QWidget*>(m_frame->TxView()) ||
                   active == static_cast<QWidget*>(m_frame->RxView()))) {
        return active;
    }
    return nullptr;
}

void CRuvoDoc::SetTitle(const QString& title) {
    m_title = title;
    if (m_frame) {
        m_frame->SetDocumentTitle(title);
    }
}

void CRuvoDoc::ResetTitle() {
    m_path.clear();
    SetTitle(CMainFrame::UntitledTitle());
}

void CRuvoDoc::SetPathName(const QString& path, bool addToRecent) {
    // Opening logs/a.txt from /srv stores /srv/logs/a.txt here and shows a.txt as the title.
    m_path = QFileInfo(path).absoluteFilePath();
    SetTitle(QFileInfo(m_path).fileName());
    if (addToRecent && m_hooks.pathUsed) {
        m_hooks.pathUsed(m_path);
    }
}

bool CRuvoDoc::OnNewDocument() {
    // The framework's own step: nothing to delete, a fresh untitled document.
    ResetTitle();
    QWidget* active = ActiveView();
    if (g_bFirstNewDocument) {
        g_bFirstNewDocument = 0;
        m_bModified = false;
        return true;
    }
    if (auto* view = qobject_cast<CEditView*>(active)) {
        view->SetWindowText({});
    }
    if (m_frame) {
        m_frame->ClearAllWindows();
    }
    m_bModified = false;
    return true;
}

// The bytes pass through unconverted, so a file holds the text just as the view gives it. With no
// active pane, storing gives empty bytes and loading does nothing.
void CRuvoDoc::Serialize(bool storing, std::string& bytes) {
    auto* view = qobject_cast<CEditView*>(ActiveView());
    if (!view) {
        if (storing) {
            bytes.clear();
        }
        return;
    }
    if (storing) {
        bytes = view->GetWindowText();
    } else {
        view->SetWindowText(bytes);
    }
}

// The whole file is read and checked before the view is touched, so a failure at any step leaves
// the text, path and title as they were.
bool CRuvoDoc::OnOpenDocument(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        ShowFileError(u8"ファイル %1 を開けません。", path, file.errorString());
        return false;
    }
    // Checked before readAll so that an oversized file is not pulled into memory; a file of
    // exactly kMaxFileSize bytes still passes.
    if (file.size() > kMaxFileSize) {
        ShowFileError(u8"ファイル %1 は大きすぎて開けません。", path,
                      QStringLiteral("%1 bytes").arg(file.size()));
        return false;
    }
    const QByteArray data = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        ShowFileError(u8"ファイル %1 を読み込めません。", path, file.errorString());
        return false;
    }
    std::string bytes(data.constData(), static_cast<size_t>(data.size()));
    Serialize(false, bytes);
    SetPathName(path);
    m_bModified = false;
    return true;
}

bool CRuvoDoc::OnSaveDocument(const QString& path) {
    std::string bytes;
    Serialize(true, bytes);
    // QSaveFile writes to a temporary file and replaces the target only at commit, so a write that
    // fails halfway leaves the old file whole.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) ||
        file.write(bytes.data(), static_cast<qint64>(bytes.size())) !=
            static_cast<qint64>(bytes.size()) ||
        !file.commit()) {
        const QString reason = file.errorString();
        file.cancelWriting();
        ShowFileError(u8"ファイル %1 に保存できません。", path, reason);
        return false;
    }
    m_bModified = false;
    return true;
}

// An empty path means ask for a name. With replace the saved file becomes the document's own;
// without it the path and title stay.
bool CRuvoDoc::DoSave(const QString& path, bool replace) {
    QString target = path;
    if (target.isEmpty()) {
        QString suggested = m_path;
        if (suggested.isEmpty()) {
            suggested = m_title;
            // Characters a file name cannot hold.
            suggested.replace(QLatin1Char('/'), QLatin1Char('_'));
            if (QFileInfo(suggested).suffix().isEmpty()) {
                suggested += QStringLiteral(".txt");
            }
        }
        target = PromptSaveFileName(suggested);
        if (target.isEmpty()) {
            return false;
        }
        // A name typed without extension gets the document type's.
        if (QFileInfo(target).suffix().isEmpty() && !QFileInfo::exists(target)) {
            // A new name log becomes log.txt; an existing file called log was picked as it is and
            // keeps its name.
            target += QStringLiteral(".txt");
        }
    }
    if (!OnSaveDocument(target)) {
        return false;
    }
    if (replace) {
        SetPathName(target);
    }
    return true;
}

bool CRuvoDoc::DoFileSave() {
    // isWritable is also false for a file that no longer exists, so a deleted or read-only file
    // leads to the name prompt instead of an error.
    if (m_path.isEmpty() || !QFileInfo(m_path).isWritable()) {
        return DoSave({}, true);
    }
    return DoSave(m_path, true);
}

// True means the caller may replace the text. Yes depends on DoFileSave, so backing out of its
// name prompt stops the caller just as Cancel does; No goes on without saving.
bool CRuvoDoc::SaveModified() {
    if (!m_bModified) {
        return true;
    }
    MessageRequest request;
    request.text = cp932::FromQString(m_title + U(u8" への変更を保存しますか?"));
    request.icon = MsgIcon::Exclamation;
    request.buttons = MsgButtons::YesNoCancel;
    switch (ShowMessage(request)) {
    case MsgResult::Cancel:
        return false;
    case MsgResult::No:
        return true;
    default:
        return DoFileSave();
    }
}

QString CRuvoDoc::PromptSaveFileName(const QString& suggested) {
    return GetModalUi().SaveFileName(m_frame, U(u8"名前を付けて保存"), suggested, FileFilter());
}

void CRuvoDoc::ShowFileError(const char8_t* format, const QString& path, const QString& reason) {
    QString text = U(format).arg(QDir::toNativeSeparators(path));
    if (!reason.isEmpty()) {
        text += QStringLiteral("\r\n") + reason;
    }
    AppMessageBox(cp932::FromQString(text));
}

bool CRuvoDoc::RouteCmdToAllViews(CommandTarget* activeView, int id) {
    return m_frame && m_frame->Commands().RouteCmdToAllViews(activeView, id);
}

void CRuvoDoc::PrintActiveView(QPrinter& printer) {
    if (auto* view = qobject_cast<CEditView*>(ActiveView())) {
        view->SyncWidget(); // a pane that follows quietly prints what it shows
        view->print(&printer);
    }
}

bool CRuvoDoc::CanSendMail() const {
    return !m_mailProgram.isEmpty();
}

// An empty result means failure. A saved file is attached directly only while it matches the
// document.
QString CRuvoDoc::MailAttachment() {
    if (!m_path.isEmpty() && !m_bModified && QFileInfo::exists(m_path)) {
        return m_path;
    }
    // A copy of what the document holds now, under the document's name. The
    // mail program reads it after this call, so the copy is left in place.
    if (m_mailDir.isEmpty() || !QFileInfo(m_mailDir).isDir()) {
        QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/ruvo-mail-XXXXXX"));
        if (!dir.isValid()) {
            return {};
        }
        // dir goes out of scope at the end of this block and would delete the folder with it.
        // m_mailDir keeps the path for later mails, which reuse the folder.
        dir.setAutoRemove(false);
        m_mailDir = dir.path();
    }
    QString name = m_path.isEmpty() ? m_title : QFileInfo(m_path).fileName();
    name.replace(QLatin1Char('/'), QLatin1Char('_'));
    if (QFileInfo(name).suffix().isEmpty()) {
        name += QStringLiteral(".txt");
    }
    std::string bytes;
    Serialize(true, bytes);
    QSaveFile file(m_mailDir + QLatin1Char('/') + name);
    if (!file.open(QIODevice::WriteOnly) ||
        file.write(bytes.data(), static_cast<qint64>(bytes.size())) !=
            static_cast<qint64>(bytes.size()) ||
        !file.commit()) {
        ShowFileError(u8"ファイル %1 に保存できません。", file.fileName(), file.errorString());
        return {};
    }
    return file.fileName();
}

bool CRuvoDoc::SendMail() {
    if (!CanSendMail()) {
        return false;
    }
    const QString attachment = MailAttachment();
    if (attachment.isEmpty()) {
        return false;
    }
    const QStringList args{QStringLiteral("--subject"), QFileInfo(attachment).fileName(),
                           QStringLiteral("--attach"), attachment};
    // The outcome comes through OnMailFinished; the true below tells only that the launch was
    // asked for.
    m_mail.Start(m_mailProgram, args);
    return true;
}

void CRuvoDoc::OnMailFinished(bool ok, const QString& reason) {
    if (ok) {
        return;
    }
    QString text = U(u8"メール プログラムを起動できません。");
    if (!reason.isEmpty()) {
        text += QStringLiteral("\r\n") + reason;
    }
    AppMessageBox(Utf8ToCp932(text.toStdString()));
}

void CRuvoDoc::RegisterCommands() {
    On(ID_FILE_SAVE, [this] { DoFileSave(); });
    On(ID_FILE_SAVE_AS, [this] { DoSave({}, true); });
    On(ID_FILE_SEND_MAIL, [this] { SendMail(); });
    OnUpdate(ID_FILE_SEND_MAIL, [this](CmdUI& ui) { ui.Enable(CanSendMail()); });
    On(ID_FILE_PRINT, [this] { OnFilePrint(); });
    On(ID_FILE_PRINT_PREVIEW, [this] { OnFilePrintPreview(); });
    for (int id : {ID_FILE_PRINT, ID_FILE_PRINT_PREVIEW}) {
        OnUpdate(id, [this](CmdUI& ui) {
            ui.Enable(ActiveView() != nullptr && m_hooks.printer != nullptr);
        });
    }
}

void CRuvoDoc::OnFilePrint() {
    QPrinter* printer = m_hooks.printer ? m_hooks.printer() : nullptr;
    if (!printer || !ActiveView()) {
        return;
    }
    QPrintDialog dialog(printer, m_frame);
    if (GetModalUi().Exec(dialog) == QDialog::Accepted) {
        PrintActiveView(*printer);
    }
}

void CRuvoDoc::OnFilePrintPreview() {
    QPrinter* printer = m_hooks.printer ? m_hooks.printer() : nullptr;
    if (!printer || !ActiveView()) {
        return;
    }
    QPrintPreviewDialog preview(printer, m_frame);
    // The preview asks for its pages again when its layout changes, for instance after a switch to
    // landscape, so the view may be printed several times for one preview.
    connect(&preview, &QPrintPreviewDialog::paintRequested, this,
            [this](QPrinter* p) { PrintActiveView(*p); });
    GetModalUi().Exec(preview);
}

} // namespace ruvo
