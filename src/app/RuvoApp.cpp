/*
 * Builds the main window, the document and the port helpers, ties them together with raw pointers
 * and callbacks, and carries settings between the file and the live objects. InitInstance must
 * succeed before Run. The file is read afresh at each step instead of being held, so
 * m_settingsPath is what the loading and saving steps share. Frame and document call back through
 * the hooks set in CreateFrame, and the destructor undoes those links before the objects go.
 * Opened and saved paths come in through the document's pathUsed hook and reach the disk only in
 * SaveSettings.
 */
#include "app/RuvoApp.h"

#include "app/AppIcon.h"
#include "app/CommandLine.h"
#include "app/RuvoDoc.h"
#include "app/VersionInfoDlg.h"
#include "base/Cp932.h"
#include "base/MessageBoxService.h"
#include "frame/CaptureControl.h"
#include "frame/MainFrame.h"
#include "frame/PortEventsStatus.h"
#include "frame/PortSelection.h"
#include "port/ComPort.h"
#include "port/DeviceWatcher.h"
#include "port/PortMap.h"
#include "receive/CommChannel.h"
#include "receive/RxComView.h"
#include "resources/CommandIds.h"
#include "resources/Utf8Text.h"
#include "send/CtrlCode.h"
#include "send/TxComView.h"
#include "settings/CaptureSection.h"
#include "settings/IniFile.h"
#include "settings/Settings.h"
#include "ui/CmdUI.h"
#include "ui/Cp932Codec.h"
#include "ui/ModalUi.h"
#include "ui/QtMessageBoxService.h"
#include "ui/WaitUntilExposed.h"

#include <QApplication>
#include <QFileInfo>
#include <QPageSetupDialog>
#include <QPrinter>

#include <chrono>
#include <cstring>

namespace ruvo {

namespace {

// Paths are kept in the settings file as CP932, like its other texts. A path
// with a character CP932 cannot hold would not come back as the same path, so
// it is not kept (empty result).
std::string PathToCp932(const QString& path) {
    std::string bytes = cp932::FromQString(path);
    return cp932::ToQString(bytes) == path ? bytes : std::string();
}

// The message is put together in CP932, so the UTF-8 path is converted before it is joined to the
// rest.
std::string SettingsNotSavedText(const std::string& path, int error) {
    return Cp932(u8"設定ファイルを保存できません　！！　\r\n") + Utf8ToCp932(path) + "\r\n" +
           std::strerror(error);
}

// An empty path skips the load and gives a fresh IniFile. Callers get no sign of whether anything
// was read.
IniFile LoadSettingsFile(const std::string& path) {
    IniFile file;
    if (!path.empty()) {
        file.Load(path);
    }
    return file;
}

} // namespace

CRuvoApp::CRuvoApp() {
    RegisterCommands();
}

// Takes things down in dependency order: first the outside links to this object and its window,
// then the worker threads, then the helpers, each before the object it points to, and the frame
// last.
CRuvoApp::~CRuvoApp() {
    // The message box service is made before this object in main and outlives it, so it must let
    // go of the window here or it would keep a dangling owner.
    if (auto* service = dynamic_cast<QtMessageBoxService*>(GetMessageBoxService())) {
        service->SetOwner(nullptr);
    }
    // Uninstalled only while it is still this object's dialog; one that somebody else installed
    // later stays in place.
    if (GetPortConfigDialog() == &m_portConfigDialog) {
        SetPortConfigDialog(nullptr);
    }
    if (m_frame) {
        m_frame->Commands().SetAppTarget(nullptr);
        m_frame->Commands().SetDocumentTarget(nullptr);
        m_frame->SetHooks({});
    }
    // Normally the main window's close has stopped the threads already; when
    // the event loop ended some other way, no worker may outlive the panes.
    for (CCommChannel* channel : {&GetMainChannel(), &GetSubChannel()}) {
        // Each channel is told to stop before it is waited for; the wait is for a thread that
        // already has its order to end.
        channel->SetRun(0);
        channel->WaitCommThread();
    }
    GetMainChannel().SetModemRun(0);
    GetMainChannel().WaitModemThread();
    // The watcher's callback holds a raw pointer to the events sink, and the sink holds a
    // reference to the port selection. Hence watcher, sink, selection, in that order.
    m_deviceWatcher.reset();
    m_portEvents.reset();
    if (m_frame) {
        m_frame->SetPortSelection(nullptr);
    }
    m_portSelection.reset();
    m_doc.reset();
    m_frame.reset();
}

// ---------------------------------------------------------------- start-up

bool CRuvoApp::InitInstance(const QStringList& args) {
    m_settingsPath = SettingsPathInCurrentDir();
    // Must come before CreateFrame, which passes m_nScreen to the main window's constructor.
    LoadEarlySettings();
    // Read before the window and the command line: CreateFrame ends by showing this list, and a
    // file named on the command line is added to it.
    m_recentFiles.ReadFrom(LoadSettingsFile(m_settingsPath));

    CreateFrame();
    if (!ProcessCommandLine(args)) {
        return false;
    }
    InitialUpdate();

    m_frame->show();
    m_frame->activateWindow();
    m_frame->raise();
    // The window manager places the window before it shows it. The dialogs
    // the settings reopen beside it and the boxes they may show over it come
    // after that, or they land where the window was not.
    WaitUntilExposed(m_frame.get(), std::chrono::seconds(3));

    InitCtrlCodeTable();
    LoadSettings();
    return true;
}

// Each object is built from an earlier one: the document from the frame, the selection from the
// frame's parameter bar, the events sink from the selection, the watcher from the sink. Changing
// the order would dereference an empty pointer.
void CRuvoApp::CreateFrame() {
    QApplication::setWindowIcon(AppIcon());
    SetPortConfigDialog(&m_portConfigDialog);

    m_frame = std::make_unique<CMainFrame>(m_nScreen);
    m_doc = std::make_unique<CRuvoDoc>(m_frame.get());
    m_portSelection = std::make_unique<PortSelection>(m_frame->ComParamBar());
    m_frame->SetPortSelection(m_portSelection.get());
    m_portEvents = std::make_unique<PortEventsStatus>(*m_portSelection);
    m_deviceWatcher = std::make_unique<DeviceWatcher>(
        GetPortMap(), [events = m_portEvents.get()] { events->DevicesChanged(); });

    CommandTable& commands = m_frame->Commands();
    commands.SetDocumentTarget(m_doc.get());
    commands.SetAppTarget(this);
    m_frame->FrameCommands().On(ID_COMM_PARAM, [this] { m_portSelection->OnCommParam(); });

    CMainFrame::Hooks hooks;
    hooks.resetDocumentTitle = [this] { m_doc->ResetTitle(); };
    hooks.clearDocumentModified = [this] { m_doc->SetModifiedFlag(false); };
    hooks.getScreen = [this] { return GetScreen(); };
    hooks.setScreen = [this](int screen) { SetScreen(screen); };
    hooks.saveSettings = [this] { SaveSettings(); };
    hooks.openRecentFile = [this](int index) { OpenRecentFile(index); };
    hooks.openDroppedFile = [this](const QString& path) {
        m_frame->activateWindow();
        OpenDocumentFile(path);
    };
    m_frame->SetHooks(std::move(hooks));

    CRuvoDoc::Hooks docHooks;
    // Opening and saving both report their path here, so the open handlers below do not touch the
    // recent-file list on success.
    docHooks.pathUsed = [this](const QString& path) { AddToRecentFileList(path); };
    docHooks.printer = [this] { return Printer(); };
    m_doc->SetHooks(std::move(docHooks));

    if (auto* service = dynamic_cast<QtMessageBoxService*>(GetMessageBoxService())) {
        service->SetOwner(m_frame.get());
    }
    ShowRecentFiles();
}

// Returns false when the program should end without showing its window; main then exits with
// m_startupExitCode. That starts at 1, so it is set here only where the value matters.
bool CRuvoApp::ProcessCommandLine(const QStringList& args) {
    const CommandLine line(args);
    // main has already answered the printing lines it could read. This catches the rest, now that
    // QApplication has taken out Qt's own options.
    if (line.IsOnlyPrinting()) {
        m_startupExitCode = line.Print();
        return false;
    }
    const QString file = line.GetFile();
    if (file.isEmpty()) {
        return m_doc->OnNewDocument();
    }
    if (!m_doc->OnOpenDocument(file)) {
        m_startupExitCode = 1;
        return false;
    }
    return true;
}

// Runs at start-up and again after each successful New or Open, so the receive view's
// OnInitialUpdate is called more than once in its life.
void CRuvoApp::InitialUpdate() {
    if (CRxComView* rx = GetRxComView()) {
        rx->OnInitialUpdate();
    }
    m_frame->Commands().RequestIdleUpdate();
}

int CRuvoApp::Run() {
    const int code = QApplication::exec();
    return ExitInstance(code);
}

int CRuvoApp::ExitInstance(int code) {
    // The recent-file list went into the settings file with the other
    // settings when the main window closed; nothing is left to do here.
    return code;
}

// ---------------------------------------------------------------- settings

void CRuvoApp::LoadEarlySettings() {
    const IniFile file = LoadSettingsFile(m_settingsPath);
    const EarlySettings early = ReadEarlySettings(file);
    m_nScreen = early.screen;
    // One stored display mode serves both channels; SaveSettings reads it back from the main
    // channel alone.
    GetMainChannel().SetDispMode(early.dispMode);
    GetSubChannel().SetDispMode(early.dispMode);

    LoadPortMap(file, GetPortMap());
}

void CRuvoApp::LoadSettings() {
    const IniFile file = LoadSettingsFile(m_settingsPath);
    const LateSettings late = ReadLateSettings(file);
    m_frame->Capturing().SetChoices(CaptureSection::ReadFrom(file));
    // Line parameters go into the ports' DCBs before SelectMainPort below, so the main port is
    // selected with them in place. Equal port numbers just get the same values twice.
    for (WORD n : {late.mainPort, late.subPort}) {
        ApplyLineSettings(late.line, GetComPort(n).GetDcb());
    }
    m_portSelection->SetMainPortNo(late.mainPortForFrame);
    m_portSelection->SetSubPortNo(late.subPort);
    SetMainComNo(late.mainPort);
    SetSubComNo(late.subPort);
    // Reads back the number that SetMainComNo has just stored, so it must stay after that call.
    m_portSelection->SelectMainPort(GetMainComNo());

    if (CTxComView* tx = m_frame->TxView()) {
        tx->SetCrLfAdd(late.crLfAdd);
        tx->SetCtrlCode(late.ctrlCode);
        tx->SetCrSend(late.crSend);
    }
    if (late.sendDlgShown) {
        m_frame->Commands().PostCommand(ID_SEND_DLG);
    }
    if (late.ctrlDlgShown) {
        m_frame->Commands().PostCommand(ID_CTRL_DLG);
    }
    m_frame->SetCtrlDirectSend(late.ctrlDirectSend);
}

void CRuvoApp::SaveSettings() {
    SavedSettings saved;
    const WORD mainNo = GetMainComNo();
    // A main port that is not open is saved as port 1, and the line settings below follow the
    // saved number: with port 5 chosen but closed, 1 and port 1's parameters are written.
    saved.mainPort = GetComPort(mainNo).IsOpen() ? mainNo : 1;
    saved.subPort = GetSubComNo();
    saved.line = LineSettingsOf(GetComPort(saved.mainPort).GetDcb());
    saved.screen = m_nScreen;
    saved.dispMode = GetMainChannel().GetDispMode();
    // Without a frame or send view the defaults of SavedSettings stand for these fields.
    if (CTxComView* tx = m_frame ? m_frame->TxView() : nullptr) {
        saved.crLfAdd = tx->GetCrLfAdd() != 0;
        saved.ctrlCode = tx->GetCtrlCode() != 0;
        saved.crSend = tx->GetCrSend() != 0;
    }
    if (m_frame) {
        saved.sendDlgShown = m_frame->IsSendDlgShown();
        saved.ctrlDlgShown = m_frame->IsCtrlDlgShown();
        saved.ctrlDirectSend = m_frame->IsCtrlDirectSend();
    }
    const IniFile::SaveResult result = UpdateSettingsFile(m_settingsPath, [&](IniFile& file) {
        WriteSettings(file, saved);
        m_recentFiles.WriteTo(file);
        FoundPortNumbers found;
        for (const auto& [n, identity] : GetPortMap().Remembered()) {
            found[n] = identity;
        }
        WriteFoundPorts(file, found);
        // 0 means that no sub port was picked; the number already in the file is then left alone.
        if (const WORD picked = m_portSelection ? m_portSelection->GetPickedSubPortNo() : 0) {
            WriteLastSubPort(file, picked);
        }
        // A program that never made a capture leaves the file as it was.
        if (m_frame && (m_frame->Capturing().AreChoicesUsed() || CaptureSection::IsIn(file))) {
            m_frame->Capturing().Choices().WriteTo(file);
        }
    });
    // A read-only file is the owner's way of keeping the settings as they are;
    // any other failure loses the changes, and the operator must know.
    if (result.outcome == IniFile::SaveResult::Outcome::Failed) {
        AppMessageBox(SettingsNotSavedText(m_settingsPath, result.error));
    }
}

// ---------------------------------------------------------------- commands

void CRuvoApp::OnAppAbout() {
    CVersionInfoDlg dialog(m_frame.get());
    GetModalUi().Exec(dialog);
}

void CRuvoApp::OnFileNew() {
    // Asked before anything changes, so a false answer leaves the document and the views
    // untouched.
    if (!m_doc->SaveModified()) {
        return;
    }
    m_doc->OnNewDocument();
    InitialUpdate();
}

void CRuvoApp::OnFileOpen() {
    const QString path = GetModalUi().OpenFileName(m_frame.get(), U(u8"開く"), QString(),
                                                   U(u8"Ruvo ﾌｧｲﾙ (*.txt);;すべてのﾌｧｲﾙ (*)"));
    // An empty path means the chooser was cancelled.
    if (!path.isEmpty()) {
        OpenDocumentFile(path);
    }
}

void CRuvoApp::OnFilePrintSetup() {
    QPageSetupDialog dialog(Printer(), m_frame.get());
    GetModalUi().Exec(dialog);
}

// The common way in for File Open and dropped files. The offer to save comes first because a
// successful read replaces the active view's text.
bool CRuvoApp::OpenDocumentFile(const QString& path) {
    if (!m_doc->SaveModified()) {
        return false;
    }
    if (!m_doc->OnOpenDocument(path)) {
        return false;
    }
    InitialUpdate();
    return true;
}

void CRuvoApp::OpenRecentFile(int index) {
    const auto& entries = m_recentFiles.Entries();
    // The index counts from 0, so with 3 entries index 3 is refused. Negative values are tested
    // before the cast, which would turn them into huge numbers.
    if (index < 0 || static_cast<std::size_t>(index) >= entries.size()) {
        return;
    }
    const QString path = cp932::ToQString(entries[static_cast<std::size_t>(index)]);
    if (!m_doc->SaveModified()) {
        return;
    }
    if (!m_doc->OnOpenDocument(path)) {
        // A file that is gone or unreadable leaves the list.
        m_recentFiles.Remove(static_cast<std::size_t>(index));
        ShowRecentFiles();
        return;
    }
    InitialUpdate();
}

void CRuvoApp::RegisterCommands() {
    On(ID_APP_ABOUT, [this] { OnAppAbout(); });
    On(ID_FILE_NEW, [this] { OnFileNew(); });
    On(ID_FILE_OPEN, [this] { OnFileOpen(); });
    On(ID_FILE_PRINT_SETUP, [this] { OnFilePrintSetup(); });
}

// ---------------------------------------------------------------- recent files

void CRuvoApp::AddToRecentFileList(const QString& path) {
    // Stored as an absolute path, so the entry still leads to the file when the program is next
    // started from another directory.
    const std::string bytes = PathToCp932(QFileInfo(path).absoluteFilePath());
    if (bytes.empty()) {
        return;
    }
    m_recentFiles.Add(bytes);
    ShowRecentFiles();
}

QStringList CRuvoApp::RecentFiles() const {
    QStringList paths;
    for (const std::string& entry : m_recentFiles.Entries()) {
        paths << cp932::ToQString(entry);
    }
    return paths;
}

void CRuvoApp::ShowRecentFiles() {
    if (m_frame) {
        m_frame->SetRecentFiles(RecentFiles());
    }
}

// Made at first use and then kept. Page set-up and the document's printing share this one object,
// so choices made in the dialog hold for later prints.
QPrinter* CRuvoApp::Printer() {
    if (!m_printer) {
        m_printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    }
    return m_printer.get();
}

} // namespace ruvo
