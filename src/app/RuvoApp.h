#pragma once
// The application object: start-up, the settings file, the recent-file list,
// the About box and the application's commands (New, Open, printer set-up,
// About), the last link of the frame's command routing as a command map. Its
// file chooser and dialogs run through ui/ModalUi.h.
//
// Start-up (InitInstance), in this order: the settings file path (./Ruvo.ini
// of the start-up directory, fixed from then on); the early settings (split
// direction, display mode, port map); the recent-file list; the document and
// the main window with its views; the command line (a file named there is
// read into the active view, otherwise a new document is made); the views'
// initial update (the receive view starts its thread); the window is shown and
// accepts dropped files, and the start-up waits (serving events) until the
// window manager has placed it; the control-code table; the remaining settings (line
// parameters, port numbers, the main port opened, send options, the dialogs
// that were open at the last close). When the command line cannot be
// processed (an unknown option, a file that cannot be read) InitInstance
// returns false and nothing is written to the settings file.
//
// The main window's close handler stops the threads and calls SaveSettings,
// which writes the fourteen keys and the recent-file list into the settings
// file, keeping everything else in it, and the capture dialog's section once
// the file has it or the dialog was confirmed (settings/CaptureSection.h).
//
// Settings that are not acceptable never reach the port table: see
// app/Settings.h for what each bad value gives. UI thread only.

#include "frame/QtPortConfigDialog.h"
#include "settings/RecentFileList.h"
#include "ui/CommandMap.h"

#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>
#include <string>

class QPrinter;

namespace ruvo {

class DeviceWatcher;
class PortEventsStatus;

class CMainFrame;
class PortSelection;
class CRuvoDoc;

class CRuvoApp : public QObject, public CommandMap {
    Q_OBJECT
public:
    CRuvoApp();
    ~CRuvoApp() override;

    // args: the program's arguments (the first is the program itself), as
    // QApplication left them.
    bool InitInstance(const QStringList& args);
    // Runs the event loop until the main window has closed, then ExitInstance.
    int Run();
    int ExitInstance(int code = 0);
    // The exit code when InitInstance returned false: 0 after --help or
    // --version, 1 when the file could not be opened, 2 for a bad option.
    int StartupExitCode() const { return m_startupExitCode; }

    int GetScreen() const { return m_nScreen; }
    void SetScreen(int screen) { m_nScreen = screen; }

    void LoadEarlySettings();
    void LoadSettings();
    void SaveSettings();

    // ---- commands ----
    void OnAppAbout();
    void OnFileNew();
    void OnFileOpen();
    void OnFilePrintSetup();
    // Opens a file into the active view as File Open does (after offering to
    // save); false when it could not be read.
    bool OpenDocumentFile(const QString& path);
    void OpenRecentFile(int index);

    // ---- recent files ----
    void AddToRecentFileList(const QString& path);
    QStringList RecentFiles() const;

    CMainFrame* MainFrame() const { return m_frame.get(); }
    CRuvoDoc* Document() const { return m_doc.get(); }
    PortSelection* GetPortSelection() const { return m_portSelection.get(); }
    QPrinter* Printer();

private:
    void RegisterCommands();
    bool ProcessCommandLine(const QStringList& args);
    void CreateFrame();
    void InitialUpdate();
    void ShowRecentFiles();

    std::string m_settingsPath;
    int m_startupExitCode = 1;
    int m_nScreen = 0;
    RecentFileList m_recentFiles{4};
    std::unique_ptr<CMainFrame> m_frame;
    std::unique_ptr<CRuvoDoc> m_doc;
    std::unique_ptr<PortSelection> m_portSelection;
    // Devices going away and coming back, and adapters plugged in while the
    // program runs, shown to the operator (the watcher reports to the sink).
    std::unique_ptr<PortEventsStatus> m_portEvents;
    std::unique_ptr<DeviceWatcher> m_deviceWatcher;
    std::unique_ptr<QPrinter> m_printer;
    // The configuration dialog of every port while the application exists.
    QtPortConfigDialog m_portConfigDialog;
};

} // namespace ruvo
