#include "frame/MainFrame.h"

#include "base/Cp932.h"
#include "base/MessageBoxService.h"
#include "frame/CaptureControl.h"
#include "frame/ComParamBar.h"
#include "frame/CommTestCommand.h"
#include "frame/FindCommand.h"
#include "frame/FrameStatusBar.h"
#include "frame/FrameToolBar.h"
#include "frame/LineMonitorMode.h"
#include "frame/SignalStatusBar.h"
#include "port/ComPort.h"
#include "receive/CommChannel.h"
#include "receive/DisplayForm.h"
#include "receive/RxComView.h"
#include "resources/CommandIds.h"
#include "resources/MainFrameResources.h"
#include "resources/StringTable.h"
#include "resources/ToolBarImages.h"
#include "resources/Utf8Text.h"
#include "send/CtrlCodeDlg.h"
#include "send/SendDlg.h"
#include "send/TxComView.h"
#include "transfer/FileTransferDlg.h"
#include "ui/Cp932Codec.h"
#include "ui/ModalUi.h"
#include "ui/PlaceBesideFrame.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFontMetrics>
#include <QLabel>
#include <QMenuBar>
#include <QMimeData>
#include <QSplitter>
#include <QToolBar>
#include <QUrl>

#include <algorithm>
#include <span>
#include <utility>
#include <vector>

namespace ruvo {

namespace {

// A tool bar built from its resource, with the display forms' buttons in the
// place the layout keeps for them, each with the picture its form names.
FrameToolBar* MakeToolBar(const ToolBarResource& resource, const QString& name,
                          CommandTable& commands, QWidget* parent) {
    auto* bar =
        new FrameToolBar(U(resource.caption), ToolBarImageSize(resource.imageResource), parent);
    bar->setObjectName(name);
    std::vector<int> layout;
    for (int id : resource.layout) {
        if (id != ID_DISP_FORM_BUTTONS) {
            layout.push_back(id);
            continue;
        }
        for (const DisplayForm& form : DisplayForms())
            layout.push_back(form.commandId);
    }
    bar->LoadButtons(commands, layout);
    for (const DisplayForm& form : DisplayForms()) {
        if (QAction* button = bar->ButtonAt(bar->PositionOf(form.commandId)))
            button->setIcon(ToolBarLabelIcon(*form.image, bar->iconSize()));
    }
    for (int id : resource.checkBoxes)
        bar->SetCheckBox(bar->PositionOf(id));
    return bar;
}

// Initial size of the first pane across the split.
constexpr int kFirstPaneRows = 200;    // one above the other
constexpr int kFirstPaneColumns = 290; // side by side

} // namespace

// screen fixes the split of this window. m_nNextScreen starts equal to it and then holds the
// choice made by the split command when the hooks do not take it.
CMainFrame::CMainFrame(int screen, QWidget* parent)
    : QMainWindow(parent), m_nScreen(screen), m_nNextScreen(screen),
      m_documentTitle(UntitledTitle()) {
    SetFrameAccess(this);
    resize(600, 570);
    // The bars' own context menu would toggle them past the command rules.
    setContextMenuPolicy(Qt::PreventContextMenu);

    // The order matters: menus and client use m_commands, whose actions must exist first, the bar
    // handlers capture widget pointers that CreateBars sets, and the table gets its frame target
    // once the handlers are registered.
    CreateCommands();
    CreateClient();
    CreateMenus();
    CreateBars();
    RegisterFrameCommands();
    m_commands.SetFrameTarget(&m_frameCommands);

    MainWinStatic()->setText(U(kMainWinStatic));
    // The signal bar starts out shown, so its polling starts here; from then on ToggleSignalBar
    // switches the two together.
    GetMainChannel().StartModemStatusThread();
    SetDocumentTitle(m_documentTitle);
    m_commands.UpdateAll();
}

CMainFrame::~CMainFrame() {
    // No command may run while the parts it works on are taken down.
    m_commands.SetSuspended(true);
    // No poll may outlive the signal status bar (closing has done this already).
    GetMainChannel().SetModemRun(0);
    GetMainChannel().WaitModemThread();
    DestroyDialogs();
    // The views go first, while the table and the registration still exist.
    m_commands.SetFrameTarget(nullptr);
    // The splitter owns both views and deletes them with it, so the view pointers are cleared
    // right after; other methods test them for null.
    delete m_wndSplitter;
    m_wndSplitter = nullptr;
    m_pTxView = nullptr;
    m_pRxView = nullptr;
    // Withdrawn only if this window is still the registered one, so a frame registered later is
    // left in place.
    if (GetFrameAccess() == this)
        SetFrameAccess(nullptr);
}

void CMainFrame::SetHooks(Hooks hooks) {
    m_hooks = std::move(hooks);
    // Without a hook to open the file the window takes no drops at all. The recent file items also
    // depend on a hook, hence the state update.
    setAcceptDrops(static_cast<bool>(m_hooks.openDroppedFile));
    m_commands.RequestIdleUpdate();
}

void CMainFrame::SetStatusText(const std::string& textCp932) {
    m_wndStatusBar->SetMessageText(cp932::ToQString(textCp932));
}

QComboBox* CMainFrame::MainPortCombo() const {
    return m_wndComParamBar->MainPortCombo();
}
QComboBox* CMainFrame::SubPortCombo() const {
    return m_wndComParamBar->SubPortCombo();
}
QLabel* CMainFrame::ParamStatusLabel() const {
    return m_wndComParamBar->ParamStatusLabel();
}
QLabel* CMainFrame::SubPortLabel() const {
    return m_wndComParamBar->SubPortLabel();
}
QLabel* CMainFrame::MainWinStatic() const {
    return m_wndComParamBar->MainWinStatic();
}

QMenu* CMainFrame::Menu(int index) const {
    return index >= 0 && index < m_menus.size() ? m_menus[index] : nullptr;
}

QString CMainFrame::UntitledTitle() {
    return U(kUntitledTitle);
}

void CMainFrame::SetDocumentTitle(const QString& title) {
    m_documentTitle = title;
    setWindowTitle(title + QStringLiteral(" - ") + LoadResString(IDS_APP_TITLE));
}

// ---------------------------------------------------------------- creation

void CMainFrame::CreateCommands() {
    for (int id : FrameCommandIds())
        m_commands.AddCommand(id, MenuCaption(id), LoadResString(id));
    for (const DisplayForm& form : DisplayForms()) {
        const int id = form.commandId;
        m_commands.AddCommand(id, MenuCaption(id), LoadResString(id))->setCheckable(true);
    }
    for (int id : CheckableCommandIds())
        m_commands.Action(id)->setCheckable(true);
    for (const AcceleratorResource& accel : AcceleratorTable())
        m_commands.Action(accel.id)->setShortcuts(accel.keys);
    // Pane switching has no menu item; the window carries its keys.
    addAction(m_commands.Action(ID_NEXT_PANE));
    addAction(m_commands.Action(ID_PREV_PANE));
    SetRecentFiles({});
}

void CMainFrame::AddMenuItem(QMenu* menu, int id) {
    menu->addAction(m_commands.Action(id));
}

void CMainFrame::CreateMenus() {
    QMenuBar* bar = menuBar();
    for (const MenuResource& resource : MainMenus()) {
        QMenu* menu = bar->addMenu(U(resource.caption));
        m_commands.WatchMenu(menu);
        m_menus.append(menu);
        for (int id : resource.items) {
            if (id == ID_SEPARATOR)
                menu->addSeparator();
            else
                AddMenuItem(menu, id);
        }
    }
}

void CMainFrame::CreateBars() {
    m_wndToolBar =
        MakeToolBar(MainToolBarResource(), QStringLiteral("MainToolBar"), m_commands, this);
    m_wndCommModeBar =
        MakeToolBar(CommModeBarResource(), QStringLiteral("CommModeBar"), m_commands, this);
    const std::span<const DisplayForm> forms = DisplayForms();
    m_dispModeGroup =
        m_wndCommModeBar->SetCheckGroup(m_wndCommModeBar->PositionOf(forms.front().commandId),
                                        m_wndCommModeBar->PositionOf(forms.back().commandId));

    m_wndComParamBar = new CComParamBar(this);
    m_wndComParamBar->setObjectName(QStringLiteral("ComParamBar"));
    connect(m_wndComParamBar, &CComParamBar::paramStatusDoubleClicked, this,
            [this] { m_commands.Execute(ID_COMM_PARAM); });

    addToolBar(Qt::TopToolBarArea, m_wndToolBar);
    addToolBarBreak(Qt::TopToolBarArea);
    addToolBar(Qt::TopToolBarArea, m_wndCommModeBar);
    addToolBarBreak(Qt::TopToolBarArea);
    addToolBar(Qt::TopToolBarArea, m_wndComParamBar);

    m_wndStatusBar = new FrameStatusBar(this);
    setStatusBar(m_wndStatusBar);
    connect(&m_commands, &CommandTable::statesUpdated, m_wndStatusBar,
            &FrameStatusBar::UpdateIndicators);

    // Fixed above the status bar; it neither docks elsewhere nor floats.
    m_wndSignalBar = new QToolBar(U(kSignalBarCaption), this);
    m_wndSignalBar->setObjectName(QStringLiteral("SignalStatusBar"));
    m_wndSignalBar->setAllowedAreas(Qt::BottomToolBarArea);
    m_wndSignalBar->setMovable(false);
    m_wndSignalBar->setFloatable(false);
    addToolBar(Qt::BottomToolBarArea, m_wndSignalBar);
    m_pSignalBar = new CSignalStatusBar(m_wndSignalBar);
    m_pSignalBar->setObjectName(QStringLiteral("SignalStatusPanel"));
    m_wndSignalBar->addWidget(m_pSignalBar);
}

void CMainFrame::CreateClient() {
    // Qt names the direction in which the panes follow each other: Vertical puts one above the
    // other (screen 0), Horizontal puts them side by side.
    m_wndSplitter = new QSplitter(m_nScreen == 0 ? Qt::Vertical : Qt::Horizontal, this);
    m_pTxView = new CTxComView(m_wndSplitter);
    m_pRxView = new CRxComView(m_wndSplitter);
    m_wndSplitter->addWidget(m_pTxView);
    m_wndSplitter->addWidget(m_pRxView);
    // The first pane keeps its size when the window is resized, as the
    // splitter's last pane always took the rest.
    m_wndSplitter->setStretchFactor(0, 0);
    m_wndSplitter->setStretchFactor(1, 1);
    setCentralWidget(m_wndSplitter);

    // Each view is passed twice because it serves both as a widget and as a command target.
    m_commands.AddView(m_pTxView, m_pTxView);
    m_commands.AddView(m_pRxView, m_pRxView);
    for (CEditView* view :
         {static_cast<CEditView*>(m_pTxView), static_cast<CEditView*>(m_pRxView)}) {
        // Emptiness and selection decide the states of the clear and HEX commands.
        connect(view, &QPlainTextEdit::textChanged, &m_commands, &CommandTable::RequestIdleUpdate);
        connect(view, &QPlainTextEdit::selectionChanged, &m_commands,
                &CommandTable::RequestIdleUpdate);
        // In a scroll area the drag and drop events arrive at the viewport, not at the view, so
        // the filter has to sit there.
        view->viewport()->installEventFilter(this);
    }
}

// ---------------------------------------------------------------- commands

void CMainFrame::RegisterFrameCommands() {
    m_frameCommands.On(ID_APP_EXIT, [this] { close(); });
    m_frameCommands.On(ID_NEXT_PANE, [this] { ActivateOtherPane(); });
    m_frameCommands.On(ID_PREV_PANE, [this] { ActivateOtherPane(); });
    RegisterViewCommands();
    RegisterBarCommands();
    RegisterDialogCommands();
    RegisterRecentFileCommands();
    RegisterLineMonitorCommands();
    RegisterCaptureCommands();
    RegisterFindCommands();
}

void CMainFrame::RegisterViewCommands() {
    for (const DisplayForm& form : DisplayForms()) {
        const WORD mode = form.mode;
        m_frameCommands.On(form.commandId, [this, mode] { SetDispMode(mode); });
        m_frameCommands.OnUpdate(form.commandId, [mode](CmdUI& ui) {
            ui.SetCheck(ShownDispMode(GetMainChannel().GetDispMode()) == mode);
        });
    }
    m_frameCommands.On(ID_MAIN_CLEAR, [this] { ClearMainWindow(); });
    m_frameCommands.OnUpdate(ID_MAIN_CLEAR, [this](CmdUI& ui) {
        ui.Enable(m_pTxView && m_pTxView->GetWindowTextLength() != 0);
    });
    m_frameCommands.On(ID_SUB_CLEAR, [this] { ClearSubWindow(); });
    m_frameCommands.OnUpdate(ID_SUB_CLEAR, [this](CmdUI& ui) {
        ui.Enable(m_pRxView && m_pRxView->GetWindowTextLength() != 0);
    });

    m_frameCommands.On(ID_SCREEN_SPLIT, [this] {
        if (m_hooks.getScreen && m_hooks.setScreen)
            m_hooks.setScreen(m_hooks.getScreen() ^ 1);
        else
            m_nNextScreen ^= 1;
    });
    m_frameCommands.OnUpdate(ID_SCREEN_SPLIT, [this](CmdUI& ui) {
        const int screen = m_hooks.getScreen ? m_hooks.getScreen() : m_nNextScreen;
        ui.SetCheck(screen != 0);
        ui.SetText(U(screen != 0 ? kScreenSplitVertical : kScreenSplitHorizontal));
    });
}

void CMainFrame::RegisterBarCommands() {
    m_frameCommands.On(ID_VIEW_TOOLBAR, [this] { ToggleBar(m_wndToolBar); });
    m_frameCommands.OnUpdate(ID_VIEW_TOOLBAR, [this](CmdUI& ui) {
        // Line monitor mode shows and hides the main tool bar itself, so the user's command is
        // disabled meanwhile.
        ui.Enable(!IsLineMonitor());
        // isHidden tells whether the bar itself was hidden. isVisible would also be false while
        // the whole window is not shown, and the check mark would then be wrong.
        ui.SetCheck(!m_wndToolBar->isHidden());
    });
    const std::pair<int, QWidget*> bars[] = {{ID_VIEW_STATUS_BAR, m_wndStatusBar},
                                             {ID_VIEW_COMPARAM_BAR, m_wndComParamBar},
                                             {ID_VIEW_COMMMODE_BAR, m_wndCommModeBar}};
    for (const auto& [id, widget] : bars) {
        // Copied out of the structured binding for the captures, as with the display modes.
        QWidget* bar = widget;
        m_frameCommands.On(id, [this, bar] { ToggleBar(bar); });
        m_frameCommands.OnUpdate(id, [bar](CmdUI& ui) { ui.SetCheck(!bar->isHidden()); });
    }
}

void CMainFrame::RegisterDialogCommands() {
    m_frameCommands.On(ID_CTRL_DLG, [this] { OnCtrlDlg(); });
    m_frameCommands.OnUpdate(ID_CTRL_DLG, [this](CmdUI& ui) {
        ui.Enable(!IsLineMonitor());
        // This state rule also acts: a dialog left open when line monitor mode begins is hidden at
        // the next update. The shown flag is cleared with it, because OnCtrlDlg decides by that
        // flag whether to show or hide.
        if (m_pCtrlDlg && IsLineMonitor()) {
            m_pCtrlDlg->hide();
            SetCtrlDlgShown(false);
        }
        ui.SetCheck(m_pCtrlDlg && IsCtrlDlgShown());
    });
    m_frameCommands.On(ID_SEND_DLG, [this] { OnSendDlg(); });
    m_frameCommands.OnUpdate(ID_SEND_DLG, [this](CmdUI& ui) {
        ui.Enable(!IsLineMonitor());
        // The same as for the control code dialog: widget and flag change together, and the dialog
        // object is kept for the next use.
        if (m_pSendDlg && IsLineMonitor()) {
            m_pSendDlg->hide();
            SetSendDlgShown(false);
        }
        ui.SetCheck(m_pSendDlg && IsSendDlgShown());
    });
    RegisterCommTestCommand(*this);
    // File transfer: the modeless dialogs go out of the way first and stay
    // hidden; the dialog runs modally on the main port.
    m_frameCommands.On(ID_FILE_TRANSFER, [this] {
        // The port is checked before the dialogs are touched, because OnSendDlg and OnCtrlDlg
        // refuse a closed port themselves and would leave their dialog open.
        if (RefuseClosedMainPort())
            return;
        // These two calls toggle, so they are made only while the dialog is shown; otherwise they
        // would open it.
        if (IsSendDlgShown())
            OnSendDlg();
        if (IsCtrlDlgShown())
            OnCtrlDlg();
        CFileTransferDlg dialog(this);
        GetModalUi().Exec(dialog);
    });
    // A dialog without a handler keeps its item disabled; the state rule
    // holds for both.
    for (int id : {ID_COMM_TEST, ID_FILE_TRANSFER}) {
        m_frameCommands.OnUpdate(id, [this, id](CmdUI& ui) {
            // Looked up at each update, not at registration, so the order in which handlers and
            // rules are registered does not matter.
            const bool handled = m_frameCommands.HasHandler(id);
            ui.Enable(handled && !IsLineMonitor());
        });
    }
}

void CMainFrame::RegisterRecentFileCommands() {
    for (int i = 0; i < ID_FILE_MRU_COUNT; ++i) {
        // The recent file ids must be consecutive: entry i belongs to ID_FILE_MRU_FILE1 + i.
        m_frameCommands.On(ID_FILE_MRU_FILE1 + i, [this, i] {
            // The state rule disables entries past the end, but the list can shrink before the
            // next update, so the index is tested again here.
            if (m_hooks.openRecentFile && i < m_recentFiles.size())
                m_hooks.openRecentFile(i);
        });
        m_frameCommands.OnUpdate(ID_FILE_MRU_FILE1 + i, [this, i](CmdUI& ui) {
            ui.Enable(i < m_recentFiles.size() && static_cast<bool>(m_hooks.openRecentFile));
        });
    }
}

// ------------------------------------- line monitor mode, signal status bar

void CMainFrame::RegisterLineMonitorCommands() {
    m_lineMonitor = std::make_unique<LineMonitorMode>(*this);
    m_lineMonitor->Register(m_frameCommands);
    m_frameCommands.On(ID_VIEW_SIGNAL_BAR, [this] { ToggleSignalBar(); });
    m_frameCommands.OnUpdate(ID_VIEW_SIGNAL_BAR, [this](CmdUI& ui) {
        ui.Enable(!IsLineMonitor());
        ui.SetCheck(IsSignalBarShown());
    });
}

void CMainFrame::RegisterCaptureCommands() {
    m_captureControl = std::make_unique<CaptureControl>(*this);
    m_captureControl->Register(m_frameCommands);
}

void CMainFrame::RegisterFindCommands() {
    m_find = std::make_unique<FindCommand>(*this);
    m_find->Register(m_frameCommands);
}

void CMainFrame::OnLineMonitor() {
    m_lineMonitor->OnLineMonitor();
}

void CMainFrame::OnDispStop() {
    m_lineMonitor->OnDispStop();
}

bool CMainFrame::IsSignalBarShown() const {
    return !m_wndSignalBar->isHidden();
}

void CMainFrame::ToggleSignalBar() {
    if (IsSignalBarShown()) {
        // Modem status is polled only while the bar is shown: the run flag falls before the bar is
        // hidden, and the thread starts before it is shown again.
        GetMainChannel().SetModemRun(0);
        m_wndSignalBar->hide();
    } else {
        GetMainChannel().StartModemStatusThread();
        m_wndSignalBar->show();
    }
}

// ---------------------------------------------------------------- recent files

void CMainFrame::SetRecentFiles(const QStringList& paths) {
    // Takes at most ID_FILE_MRU_COUNT paths; a shorter or empty list is kept as it is.
    m_recentFiles = paths.mid(0, ID_FILE_MRU_COUNT);
    const QFontMetrics metrics(QApplication::font("QMenu"));
    for (int i = 0; i < ID_FILE_MRU_COUNT; ++i) {
        QAction* action = m_commands.Action(ID_FILE_MRU_FILE1 + i);
        if (i < m_recentFiles.size()) {
            // Cutting in the middle keeps the start of the path and the file name readable within
            // 360 pixels of the menu font.
            QString shown = metrics.elidedText(QDir::toNativeSeparators(m_recentFiles[i]),
                                               Qt::ElideMiddle, 360);
            // A single & would mark a shortcut letter, so "a&b" becomes "a&&b". This is done after
            // the cut, so the doubling does not count towards the width and no pair is split.
            shown.replace(QLatin1Char('&'), QStringLiteral("&&"));
            // The number is filled in first and the path last, so a "%1" inside a path is not
            // taken for a place marker. Entry 0 reads "&1" and then its path.
            action->setText(QStringLiteral("&%1 %2").arg(i + 1).arg(shown));
            action->setVisible(true);
        } else {
            // The first entry doubles as the grayed placeholder.
            action->setText(MenuCaption(ID_FILE_MRU_FILE1));
            action->setVisible(i == 0);
        }
    }
    m_commands.RequestIdleUpdate();
}

void CMainFrame::SetDispMode(WORD mode) {
    // Both channels are set, so the mode also holds when line monitor mode puts the sub channel to
    // use.
    GetMainChannel().SetDispMode(mode);
    GetSubChannel().SetDispMode(mode);
}

void CMainFrame::ClearMainWindow() {
    // The pane's channel depends on the mode: in line monitor mode the first pane goes with the
    // main channel, otherwise with the sub channel. ClearSubWindow uses the opposite choice, so
    // the two must change together.
    CCommChannel& channel = IsLineMonitor() ? GetMainChannel() : GetSubChannel();
    channel.ClearRxText();
    if (m_pTxView)
        m_pTxView->SetWindowText({});
    // With a hook the title is left to its owner; without one the window falls back to the
    // untitled name.
    if (m_hooks.resetDocumentTitle)
        m_hooks.resetDocumentTitle();
    else
        SetDocumentTitle(UntitledTitle());
}

void CMainFrame::ClearSubWindow() {
    // The mirror image of ClearMainWindow: outside line monitor mode the second pane goes with the
    // main channel.
    CCommChannel& channel = IsLineMonitor() ? GetSubChannel() : GetMainChannel();
    channel.ClearRxText();
    if (m_pRxView)
        m_pRxView->SetWindowText({});
    if (m_hooks.clearDocumentModified)
        m_hooks.clearDocumentModified();
}

void CMainFrame::ClearAllWindows() {
    ClearMainWindow();
    ClearSubWindow();
}

void CMainFrame::ToggleBar(QWidget* bar) {
    // Showing or hiding a bar lays the window out again by itself.
    bar->setVisible(bar->isHidden());
}

void CMainFrame::ActivateOtherPane() {
    QWidget* active = m_commands.ActiveViewWidget();
    // If neither pane is active, the first one is chosen.
    QWidget* other =
        active == m_pTxView ? static_cast<QWidget*>(m_pRxView) : static_cast<QWidget*>(m_pTxView);
    if (other) {
        other->setFocus(Qt::OtherFocusReason);
        // In an inactive window setFocus takes effect only once the window is activated, so the
        // active view is also set directly.
        m_commands.SetActiveView(other == m_pTxView ? static_cast<CommandTarget*>(m_pTxView)
                                                    : static_cast<CommandTarget*>(m_pRxView));
    }
}

// Returns true after telling the user, and the caller then has to give up. As it opens a message
// box, it suits command handlers but not state rules.
bool CMainFrame::RefuseClosedMainPort() const {
    if (GetComPort(GetMainComNo()).IsOpen())
        return false;
    AppMessageBox(Cp932(kPortNotValid));
    return true;
}

void CMainFrame::OnCtrlDlg() {
    if (RefuseClosedMainPort())
        return;
    // Created on first use with the frame as parent; later calls only show or hide the same
    // object.
    if (!m_pCtrlDlg)
        m_pCtrlDlg = new CCtrlCodeDlg(this);
    PlaceBesideFrame(m_pCtrlDlg, 0, 30);
    if (IsCtrlDlgShown())
        m_pCtrlDlg->hide();
    else
        m_pCtrlDlg->show();
    // The flag, not the widget's visibility, decides the next toggle, so code that hides the
    // dialog elsewhere must clear the flag as well.
    SetCtrlDlgShown(!IsCtrlDlgShown());
}

void CMainFrame::OnSendDlg() {
    if (RefuseClosedMainPort())
        return;
    // The same steps as in OnCtrlDlg, with its own flag and its own offset beside the frame.
    if (!m_pSendDlg)
        m_pSendDlg = new CSendDlg(this);
    PlaceBesideFrame(m_pSendDlg, -50, 30);
    if (IsSendDlgShown())
        m_pSendDlg->hide();
    else
        m_pSendDlg->show();
    SetSendDlgShown(!IsSendDlgShown());
}

CCtrlCodeDlg* CMainFrame::CtrlDlg() const {
    return m_pCtrlDlg.data();
}

CSendDlg* CMainFrame::SendDlg() const {
    return m_pSendDlg.data();
}

void CMainFrame::DestroyDialogs() {
    // Deleting null does nothing and the pointers are cleared, so the destructor can call this
    // again after closeEvent has done so.
    delete m_pCtrlDlg.data();
    m_pCtrlDlg = nullptr;
    delete m_pSendDlg.data();
    m_pSendDlg = nullptr;
}

// ---------------------------------------------------------------- events

void CMainFrame::StopThreads() {
    CCommChannel& mainChannel = GetMainChannel();
    CCommChannel& subChannel = GetSubChannel();
    // Each run flag is cleared before its wait, since the wait is for a thread that ends by seeing
    // the flag.
    mainChannel.SetRun(0);
    mainChannel.WaitCommThread();
    subChannel.SetRun(0);
    subChannel.WaitCommThread();
    mainChannel.SetModemRun(0);
    mainChannel.WaitModemThread();
}

void CMainFrame::closeEvent(QCloseEvent* event) {
    if (m_bClosed) {
        event->accept();
        return;
    }
    // The waits below serve the event loop; a second close request arriving
    // meanwhile must not run the sequence again.
    event->ignore();
    if (m_bClosing)
        return;
    m_bClosing = true;
    m_commands.SetSuspended(true);
    StopThreads();
    // After the threads: the files then hold every byte that went over the line.
    m_captureControl->Stop();
    DestroyDialogs();
    if (m_hooks.clearDocumentModified)
        m_hooks.clearDocumentModified();
    if (m_hooks.saveSettings)
        m_hooks.saveSettings();
    m_bClosing = false;
    m_bClosed = true;
    event->accept();
}

void CMainFrame::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    // The panes have their real size only once the window is shown. The split is set on the first
    // show alone, so hiding and showing the window keeps what the user has dragged.
    if (m_bInitialSplitDone || !m_wndSplitter)
        return;
    m_bInitialSplitDone = true;
    const bool rows = m_wndSplitter->orientation() == Qt::Vertical;
    const int total =
        (rows ? m_wndSplitter->height() : m_wndSplitter->width()) - m_wndSplitter->handleWidth();
    // The first pane gets its preset size or all there is. In a stacked split, a height of 405
    // with a handle of 5 gives 200 and 200; a total of 150 gives 150 and 0. The inner limit keeps
    // a negative total from reaching setSizes.
    const int first = std::min(rows ? kFirstPaneRows : kFirstPaneColumns, std::max(total, 0));
    m_wndSplitter->setSizes({first, std::max(total - first, 0)});
}

// Returns the first local file among the dropped URLs and ignores the rest; an empty string means
// there is nothing to open.
QString CMainFrame::DroppedFile(const QMimeData* mime) const {
    if (!mime || !mime->hasUrls())
        return {};
    for (const QUrl& url : mime->urls())
        if (url.isLocalFile())
            return url.toLocalFile();
    return {};
}

void CMainFrame::dragEnterEvent(QDragEnterEvent* event) {
    // Accepted only if a drop could really be opened; other drags get the default treatment.
    if (m_hooks.openDroppedFile && !DroppedFile(event->mimeData()).isEmpty())
        event->acceptProposedAction();
    else
        QMainWindow::dragEnterEvent(event);
}

void CMainFrame::dropEvent(QDropEvent* event) {
    const QString path = DroppedFile(event->mimeData());
    // The filter on the panes calls this method directly, so the hook and the path are tested here
    // for both routes.
    if (!m_hooks.openDroppedFile || path.isEmpty()) {
        QMainWindow::dropEvent(event);
        return;
    }
    event->acceptProposedAction();
    activateWindow();
    m_hooks.openDroppedFile(path);
}

bool CMainFrame::eventFilter(QObject* watched, QEvent* event) {
    // A file dropped on a pane opens like one dropped on the window, instead
    // of its name being inserted as text.
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
        // QDragEnterEvent derives from QDragMoveEvent, so one cast serves both cases. Moves are
        // answered as well, or the pane would judge them by its own text rules.
        auto* drag = static_cast<QDragMoveEvent*>(event);
        if (m_hooks.openDroppedFile && !DroppedFile(drag->mimeData()).isEmpty()) {
            drag->acceptProposedAction();
            return true;
        }
        break;
    }
    case QEvent::Drop: {
        auto* drop = static_cast<QDropEvent*>(event);
        if (m_hooks.openDroppedFile && !DroppedFile(drop->mimeData()).isEmpty()) {
            // Handed to the window's own handler; returning true then keeps the event from the
            // pane.
            dropEvent(drop);
            return true;
        }
        break;
    }
    default:
        break;
    }
    // Whatever was not taken above, such as dragged text, goes on to the pane as usual.
    return QMainWindow::eventFilter(watched, event);
}

} // namespace ruvo
