#pragma once
// The main window: menu bar, the main tool bar, the communication mode bar and
// the COM parameter bar docked at the top in that order (top edge only, each
// can float), the splitter with the send view and the receive view, the signal
// status bar fixed above the status bar (shown, its modem status thread started
// when the frame is built), and the status bar.
//
// Commands. Every menu item, button and accelerator is an action of the one
// command table (Commands()); the frame's own handlers live in FrameCommands(),
// where other parts of the program add theirs (port selection, line monitor).
// The views are links of the routing chain, the send view first; the document
// and the application set their own links in Commands().
//
// What the frame needs of the application and the document comes in through
// Hooks (all optional): the document's untitled title and modified flag, the
// split-direction setting for the next start, the settings save at close,
// opening a recent or dropped file.
//
// Closing runs in this order: both communication threads and the modem status
// thread are stopped and awaited (the wait keeps the event loop serving), a
// capture still running is ended (its files complete), the modeless dialogs
// are destroyed, the document's modified flag is cleared and
// the settings are saved. A close requested while that runs is ignored.
//
// The frame registers itself as the program's FrameAccess while it lives.
// Nothing here fails; a command that cannot run now shows its fixed message.

#include "base/WinTypes.h"
#include "frame/CommandTable.h"
#include "ui/CommandMap.h"
#include "ui/FrameAccess.h"

#include <QMainWindow>
#include <QPointer>
#include <QStringList>

#include <atomic>
#include <functional>
#include <memory>

class QActionGroup;
class QComboBox;
class QLabel;
class QMenu;
class QMimeData;
class QSplitter;
class QToolBar;

namespace ruvo {

class CComParamBar;
class CaptureControl;
class FindCommand;
class CCtrlCodeDlg;
class LineMonitorMode;
class CRxComView;
class CSendDlg;
class PortSelection;
class CSignalStatusBar;
class CTxComView;
class FrameStatusBar;
class FrameToolBar;

class CMainFrame : public QMainWindow, public FrameAccess {
    Q_OBJECT
public:
    struct Hooks {
        // The document takes the untitled title (the main window clear).
        std::function<void()> resetDocumentTitle;
        // The document's modified flag is cleared (sub window clear, close).
        std::function<void()> clearDocumentModified;
        // The application's split-direction value ("Screen").
        std::function<int()> getScreen;
        std::function<void(int)> setScreen;
        // Writes the settings file; the last step of closing.
        std::function<void()> saveSettings;
        // Opens entry `index` (0-based) of the recent-file list.
        std::function<void(int index)> openRecentFile;
        // Opens a file dropped on the window; drops are refused while unset.
        std::function<void(const QString& path)> openDroppedFile;
    };

    // screen: the split direction, 0 for the send view above the receive view,
    // any other value for the two side by side.
    explicit CMainFrame(int screen = 0, QWidget* parent = nullptr);
    ~CMainFrame() override;

    void SetHooks(Hooks hooks);
    const Hooks& GetHooks() const { return m_hooks; }

    // ---- FrameAccess ----
    bool IsLineMonitor() const override { return m_bLineMonitor.load(); }
    void SetLineMonitor(bool on) override { m_bLineMonitor.store(on); }
    bool IsHexFromRxView() const override { return m_bHexFromRxView.load(); }
    void SetHexFromRxView(bool fromRxView) override { m_bHexFromRxView.store(fromRxView); }
    bool IsSendDlgShown() const override { return m_bSendDlgShown.load(); }
    void SetSendDlgShown(bool shown) override { m_bSendDlgShown.store(shown); }
    bool IsCtrlDlgShown() const override { return m_bCtrlDlgShown.load(); }
    void SetCtrlDlgShown(bool shown) override { m_bCtrlDlgShown.store(shown); }
    bool IsCtrlDirectSend() const override { return m_bCtrlDirectSend.load(); }
    void SetCtrlDirectSend(bool on) override { m_bCtrlDirectSend.store(on); }
    void SetStatusText(const std::string& textCp932) override;
    QWidget* FrameWidget() override { return this; }

    // ---- commands ----
    CommandTable& Commands() { return m_commands; }
    CommandMap& FrameCommands() { return m_frameCommands; }
    // The action of a command id, nullptr for an unknown id.
    QAction* CommandAction(int id) const { return m_commands.Action(id); }
    QActionGroup* DispModeGroup() const { return m_dispModeGroup; }

    // ---- bars and panes ----
    FrameToolBar* MainToolBar() const { return m_wndToolBar; }
    FrameToolBar* CommModeBar() const { return m_wndCommModeBar; }
    CComParamBar* ComParamBar() const { return m_wndComParamBar; }
    QComboBox* MainPortCombo() const; // 1000
    QComboBox* SubPortCombo() const;  // 1004
    QLabel* ParamStatusLabel() const; // 1001, the port status line
    QLabel* SubPortLabel() const;     // 1005
    QLabel* MainWinStatic() const;    // 1002
    FrameStatusBar* StatusBar() const { return m_wndStatusBar; }
    // The place of the signal status bar: a bar fixed at the bottom, above the
    // status bar; hidden and empty until the signal status bar is put there.
    QToolBar* SignalBarHost() const { return m_wndSignalBar; }
    CSignalStatusBar* SignalBar() const { return m_pSignalBar; }
    // The port selection of the COM parameter bar (made by the application
    // after the frame; nullptr before and after).
    void SetPortSelection(PortSelection* selection) { m_portSelection = selection; }
    PortSelection* GetPortSelection() const { return m_portSelection; }
    QSplitter* Splitter() const { return m_wndSplitter; }
    CTxComView* TxView() const { return m_pTxView; }
    CRxComView* RxView() const { return m_pRxView; }
    QMenu* Menu(int index) const; // 0 file ... 4 help; nullptr beyond

    // ---- frame commands ----
    // Main window: the send view (normal mode) or the main port's received
    // data (line monitor mode); sub window: the receive view's data.
    void ClearMainWindow();
    void ClearSubWindow();
    void ClearAllWindows();
    // Both channels take display mode `mode`.
    void SetDispMode(WORD mode);
    // Opens or hides the modeless dialogs (the commands 32773 and 32774).
    void OnCtrlDlg();
    void OnSendDlg();
    // Shows "このポートは有効ではありません　！！  " and answers true when the
    // main port is not open (the dialog commands' first check).
    bool RefuseClosedMainPort() const;
    // ---- line monitor mode and the signal status bar ----
    // The mode flag, for the commands that are refused in line monitor mode
    // (file transfer, communication test); the same as IsLineMonitor().
    bool IsLineMonitorMode() const { return IsLineMonitor(); }
    // The toggle (32794) and the display stop (32795).
    void OnLineMonitor();
    void OnDispStop();
    // The View-menu toggle of the signal status bar (32779), also run by the
    // line monitor toggle: hiding clears the modem-status run flag (the thread
    // ends by itself), showing starts a new thread.
    void ToggleSignalBar();
    bool IsSignalBarShown() const;

    // ---- capture ----
    // The capture commands, the status bar's capture pane and the capture.
    CaptureControl& Capturing() const { return *m_captureControl; }
    // Find in the panes (Ctrl+F, F3).
    FindCommand& Finding() const { return *m_find; }

    // The dialogs, nullptr until first opened and after the frame closed.
    CCtrlCodeDlg* CtrlDlg() const;
    CSendDlg* SendDlg() const;

    // ---- document and application ----
    // The caption becomes "<title> - Ruvo".
    void SetDocumentTitle(const QString& title);
    // Replaces the recent-file entries of the file menu (at most four are
    // shown); an empty list shows the grayed placeholder.
    void SetRecentFiles(const QStringList& paths);
    QStringList RecentFiles() const { return m_recentFiles; }
    // The view that has the focus or had it last (the send view at first).
    QWidget* ActiveViewWidget() const { return m_commands.ActiveViewWidget(); }

    // The framework's title of an untitled document, "無題".
    static QString UntitledTitle();

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void CreateCommands();
    void CreateMenus();
    void CreateBars();
    void CreateClient();
    void RegisterFrameCommands();
    void RegisterViewCommands();
    void RegisterBarCommands();
    void RegisterDialogCommands();
    void RegisterRecentFileCommands();
    void RegisterLineMonitorCommands();
    void RegisterCaptureCommands();
    void RegisterFindCommands();
    void AddMenuItem(QMenu* menu, int id);
    void ToggleBar(QWidget* bar);
    void ActivateOtherPane();
    void DestroyDialogs();
    void StopThreads();
    QString DroppedFile(const QMimeData* mime) const;

    // Members in the order of the frame's data model.
    std::atomic<bool> m_bLineMonitor{false};
    std::atomic<bool> m_bHexFromRxView{true};
    std::atomic<bool> m_bSendDlgShown{false};
    std::atomic<bool> m_bCtrlDlgShown{false};
    std::atomic<bool> m_bCtrlDirectSend{false};
    QPointer<CCtrlCodeDlg> m_pCtrlDlg;
    QPointer<CSendDlg> m_pSendDlg;

    CommandTable m_commands;
    CommandMap m_frameCommands;
    Hooks m_hooks;
    int m_nScreen;
    int m_nNextScreen; // the split value when no application holds it
    QString m_documentTitle;
    QStringList m_recentFiles;

    FrameStatusBar* m_wndStatusBar = nullptr;
    FrameToolBar* m_wndToolBar = nullptr;
    FrameToolBar* m_wndCommModeBar = nullptr;
    CComParamBar* m_wndComParamBar = nullptr;
    QSplitter* m_wndSplitter = nullptr;
    QToolBar* m_wndSignalBar = nullptr; // holds m_pSignalBar
    PortSelection* m_portSelection = nullptr;
    CSignalStatusBar* m_pSignalBar = nullptr;
    std::unique_ptr<LineMonitorMode> m_lineMonitor;
    std::unique_ptr<CaptureControl> m_captureControl;
    std::unique_ptr<FindCommand> m_find;
    QActionGroup* m_dispModeGroup = nullptr;
    QList<QMenu*> m_menus;
    CTxComView* m_pTxView = nullptr;
    CRxComView* m_pRxView = nullptr;

    bool m_bInitialSplitDone = false;
    bool m_bClosing = false;
    bool m_bClosed = false;
};

} // namespace ruvo
