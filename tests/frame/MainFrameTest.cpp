// The real main window on the offscreen platform: its menus, bars and panes,
// the frame commands and their state rules, routing to the view without the
// focus, the dialog launchers and the order of closing.

#include "frame/MainFrame.h"
#include "MessageRecorder.h"
#include "base/Cp932.h"
#include "frame/ComParamBar.h"
#include "frame/FrameStatusBar.h"
#include "frame/FrameToolBar.h"
#include "port/ComPort.h"
#include "port/PortMap.h"
#include "receive/CommChannel.h"
#include "receive/RxComView.h"
#include "resources/CommandIds.h"
#include "resources/Utf8Text.h"
#include "send/CtrlCodeDlg.h"
#include "send/SendDlg.h"
#include "send/TxComView.h"
#include "ui/QtThreadWaiter.h"

#include <QAction>
#include <QActionGroup>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QSplitter>
#include <QtTest>

#include <memory>
#include <string>
#include <vector>

using namespace ruvo;

namespace {

// Marks a separator in the menu and bar tables below. The tests branch on this value before they
// look an id up, so a command with id 0 could not be listed.
constexpr int kSep = 0;

// One expected menu. An entry with an id but a null text is checked for its command and place
// only, not for its caption.
struct MenuSpec {
    const char8_t* title;
    std::vector<std::pair<int, const char8_t*>> items; // id 0: separator
};

// The menus from left to right with their items from top to bottom. Counts and positions are
// compared as well as captions, so adding, moving or removing an item in the frame needs the same
// change here. The recent file entries take four consecutive ids, of which only the first has a
// fixed caption.
const std::vector<MenuSpec>& ExpectedMenus() {
    static const std::vector<MenuSpec> menus = {
        {u8"ﾌｧｲﾙ(&F)",
         {{ID_FILE_NEW, u8"新規作成(&N)\tCtrl+N"},
          {ID_FILE_OPEN, u8"開く(&O)...\tCtrl+O"},
          {ID_FILE_SAVE, u8"上書き保存(&S)\tCtrl+S"},
          {ID_FILE_SAVE_AS, u8"名前を付けて保存(&A)..."},
          {kSep, nullptr},
          {ID_FILE_PRINT, u8"印刷(&P)...\tCtrl+P"},
          {ID_FILE_PRINT_PREVIEW, u8"印刷ﾌﾟﾚﾋﾞｭｰ(&V)"},
          {ID_FILE_PRINT_SETUP, u8"ﾌﾟﾘﾝﾀの設定(&R)..."},
          {kSep, nullptr},
          {ID_FILE_SEND_MAIL, u8"送信(&D)..."},
          {kSep, nullptr},
          {ID_FILE_MRU_FILE1, u8"最近使ったﾌｧｲﾙ"},
          {ID_FILE_MRU_FILE1 + 1, nullptr},
          {ID_FILE_MRU_FILE1 + 2, nullptr},
          {ID_FILE_MRU_FILE1 + 3, nullptr},
          {kSep, nullptr},
          {ID_APP_EXIT, u8"ｱﾌﾟﾘｹｰｼｮﾝの終了(&X)"}}},
        {u8"編集(&E)",
         {{ID_EDIT_UNDO, u8"元に戻す(&U)\tCtrl+Z"},
          {kSep, nullptr},
          {ID_EDIT_CUT, u8"切り取り(&T)\tCtrl+X"},
          {ID_EDIT_COPY, u8"ｺﾋﾟｰ(&C)\tCtrl+C"},
          {ID_EDIT_PASTE, u8"貼り付け(&P)\tCtrl+V"},
          {kSep, nullptr},
          {ID_EDIT_FIND, u8"検索(&F)...\tCtrl+F"},
          {ID_EDIT_REPEAT, u8"次を検索(&N)\tF3"}}},
        {u8"表示(&V)",
         {{ID_VIEW_TOOLBAR, u8"ﾂｰﾙ ﾊﾞｰ(&T)"},
          {ID_VIEW_STATUS_BAR, u8"ｽﾃｰﾀｽ ﾊﾞｰ(&S)"},
          {ID_VIEW_COMPARAM_BAR, u8"通信ﾊﾟﾗﾒｰﾀ ﾊﾞｰ(&P)"},
          {ID_VIEW_SIGNAL_BAR, u8"ﾓﾃﾞﾑｽﾃｰﾀｽ ﾊﾞｰ(&G)"},
          {ID_VIEW_COMMMODE_BAR, u8"通信ﾓｰﾄﾞﾊﾟﾗﾒｰﾀ(&C)"}}},
        {u8"通信(&C)",
         {{ID_HEX_DISP, u8"HEX表示"},
          {ID_SEND_DLG, u8"送信指示ﾀﾞｲｱﾛｸﾞ"},
          {ID_CTRL_DLG, u8"制御ｺｰﾄﾞ設定ﾀﾞｲｱﾛｸﾞ"},
          {ID_COMM_PARAM, u8"通信ﾊﾟﾗﾒｰﾀ"},
          {ID_COMM_TEST, u8"通信テスト"},
          {ID_FILE_TRANSFER, u8"ファイル転送"},
          {ID_LINE_MONITOR, u8"ラインモニタモード"},
          {kSep, nullptr},
          {ID_CAPTURE_START, u8"ｷｬﾌﾟﾁｬ開始..."},
          {ID_CAPTURE_STOP, u8"ｷｬﾌﾟﾁｬ停止"}}},
        {u8"ﾍﾙﾌﾟ(&H)",
         {{ID_APP_ABOUT, u8"Ruvo のﾊﾞｰｼﾞｮﾝ情報(&A)..."},
          {kSep, nullptr},
          // The item's state rule names the direction (0: one above the other).
          {ID_SCREEN_SPLIT, u8"次回ｳｨﾝﾄﾞｳ分割 （ 横 ）"}}},
    };
    return menus;
}

const std::vector<int> kMainBar = {
    ID_FILE_NEW,   ID_FILE_OPEN,          ID_FILE_SAVE,  kSep,
    ID_EDIT_CUT,   ID_EDIT_COPY,          ID_EDIT_PASTE, kSep,
    ID_FILE_PRINT, ID_FILE_PRINT_PREVIEW, kSep,          ID_APP_ABOUT};
// The index in this table is the button's position on the bar, separators included: ID_MAIN_CLEAR
// is at 5 and ID_LINE_MONITOR at 12. The check on which buttons stay pressed uses these positions
// as plain numbers, so both have to change together.
const std::vector<int> kCommModeBar = {
    ID_DISP_HEX, ID_DISP_CHAR, ID_DISP_TEXT, ID_DISP_TEXT2, kSep, ID_MAIN_CLEAR,   ID_SUB_CLEAR,
    kSep,        ID_SEND_DLG,  ID_CTRL_DLG,  ID_HEX_DISP,   kSep, ID_LINE_MONITOR, ID_DISP_STOP};

// The order matters: the index of each command is the display mode number it is expected to set on
// the channels.
const int kDispIds[] = {ID_DISP_HEX, ID_DISP_CHAR, ID_DISP_TEXT, ID_DISP_TEXT2};

// A view of its own kind, added behind the two panes: its command is handled
// by nobody else.
struct ProbeView {
    QWidget widget;
    CommandMap map;
    int runs = 0;
    bool enabled = false;
    // Has to stay clear of the ids the frame registers: AddCommand() returns the existing action
    // for an id it already knows, and the probe would then share a real command.
    static constexpr int kId = 40001;
    ProbeView() {
        // Both handlers keep a pointer to this object, so it must stay where it is and be taken
        // out of the command table before it dies.
        map.On(kId, [this] { ++runs; });
        map.OnUpdate(kId, [this](CmdUI& ui) { ui.Enable(enabled); });
    }
};

} // namespace

// Checks the main window from outside: each test gets a new CMainFrame with port 1 closed, works
// it through its command actions and reads the result from widgets, channels and the hooks. The
// hooks stand in for the application around the frame, writing what they are asked into m_log and
// keeping the split setting in m_screen. Channels, port map and port are global and outlive the
// frame, so init() resets them before the frame is built.
class MainFrameTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<test::MessageRecorder> m_recorder;
    std::unique_ptr<QtThreadWaiter> m_waiter;
    std::unique_ptr<CMainFrame> m_frame;
    // What the frame asked of its hooks, in order of the calls; comparing the whole list also
    // shows that nothing else was asked.
    std::vector<std::string> m_log;
    // The split setting as the frame sees it through getScreen and setScreen. Tests write to it
    // directly to play a change made elsewhere.
    int m_screen = 0;

    void MakeFrame(int screen) {
        // The old frame goes first. Assigning alone would build the new one while the old still
        // lives, and the frame registers itself as the one global FrameAccess.
        m_frame.reset();
        m_frame = std::make_unique<CMainFrame>(screen);
        CMainFrame::Hooks hooks;
        hooks.resetDocumentTitle = [this] { m_log.push_back("title"); };
        hooks.clearDocumentModified = [this] { m_log.push_back("modified"); };
        hooks.getScreen = [this] { return m_screen; };
        hooks.setScreen = [this](int s) { m_screen = s; };
        hooks.saveSettings = [this] { m_log.push_back("save"); };
        hooks.openRecentFile = [this](int i) { m_log.push_back("recent" + std::to_string(i)); };
        m_frame->SetHooks(std::move(hooks));
        m_frame->show();
        m_frame->activateWindow();
        // A failed QVERIFY leaves only this helper; the caller carries on, with the test already
        // marked as failed.
        QVERIFY(QTest::qWaitForWindowExposed(m_frame.get()));
    }
    QAction* Action(int id) { return m_frame->CommandAction(id); }
    // As the operator does it: the states are those of the last idle refresh.
    void Trigger(int id) {
        // A disabled QAction ignores trigger(), so without this refresh a test could pass or fail
        // on a stale state.
        m_frame->Commands().UpdateAll();
        Action(id)->trigger();
    }
    // Refreshes before reading. Tests that want the state as it stands, or several states from one
    // refresh, read Action(id) directly.
    bool Enabled(int id) {
        m_frame->Commands().UpdateAll();
        return Action(id)->isEnabled();
    }
    bool Checked(int id) {
        m_frame->Commands().UpdateAll();
        return Action(id)->isChecked();
    }
    void OpenMainPort(bool open) {
        SetMainComNo(1);
        if (open)
            GetComPort(1).Open(1);
        else
            GetComPort(1).Close();
    }
    // Puts bytes into the channel as if they had come from the port. Tests that need text in a
    // pane set it there as well.
    static void Receive(CCommChannel& channel, const std::string& bytes) {
        channel.AppendRxBlock(reinterpret_cast<const BYTE*>(bytes.data()), bytes.size());
    }

private slots:
    void initTestCase() {
        m_recorder = std::make_unique<test::MessageRecorder>();
        m_waiter = std::make_unique<QtThreadWaiter>();
        GetPortMap().SetFoundDevices({});
        GetPortMap().SetEntry(1, PORT_LOOP);
    }
    void init() {
        // Both channels go back to text display without data, as earlier tests change either. The
        // closing test relies on DISP_TEXT to see that a late command changed nothing.
        for (CCommChannel* channel : {&GetMainChannel(), &GetSubChannel()}) {
            channel->SetDispMode(DISP_TEXT);
            channel->ClearRxText();
        }
        m_recorder->Clear();
        m_log.clear();
        m_screen = 0;
        // Closed before the frame is built: the parameter bar test expects the invalid port text
        // from the start, and tests that need the port open it themselves.
        OpenMainPort(false);
        MakeFrame(0);
    }
    void cleanup() {
        m_frame.reset();
        OpenMainPort(false);
    }
    void cleanupTestCase() {
        m_waiter.reset();
        m_recorder.reset();
    }

    void menusHoldEveryCaptionInOrder();
    void acceleratorsAndPrompts();
    void barsAreDockedAtTheTopInOrder();
    void barButtonsByPosition();
    void comParamBarControls();
    void statusBarPanes();
    void windowSizeAndCaption();
    void splitterFollowsScreenSetting_data();
    void splitterFollowsScreenSetting();
    void toolBarItemActsOnMainToolBarOnly();
    void barTogglesActOnTheirBar_data();
    void barTogglesActOnTheirBar();
    void displayModesAreOneRadioGroupOnBothChannels_data();
    void displayModesAreOneRadioGroupOnBothChannels();
    void clearCommandsFollowTheirPanes();
    void clearCommandsInLineMonitorModeClearTheReceivedData();
    void commandOfTheInactiveViewRunsAndUpdates();
    void activeViewDecidesFirst();
    void menuItemsUpdateBeforeTheMenuOpens();
    void splitDirectionChangesOnlyTextAndCheck();
    void dialogLaunchersRefuseAClosedPort();
    void dialogLaunchersShowAndHideBesideTheFrame();
    void lineMonitorModeHidesDialogsAndDisablesCommands();
    void statusLineDoubleClickRunsCommParam();
    void statusTextGoesToTheMessagePane();
    void recentFileListReplacesThePlaceholder();
    void droppedFileOpensOnWindowAndPanes();
    void closeStopsThreadsDestroysDialogsThenSaves();
};

void MainFrameTest::menusHoldEveryCaptionInOrder() {
    const QList<QAction*> titles = m_frame->menuBar()->actions();
    const auto& menus = ExpectedMenus();
    // The sizes are compared first, so the loop cannot index past the end of the shorter list.
    QCOMPARE(titles.size(), qsizetype(menus.size()));
    for (size_t m = 0; m < menus.size(); ++m) {
        QMenu* menu = m_frame->Menu(int(m));
        QVERIFY(menu);
        QCOMPARE(titles[qsizetype(m)]->text(), U(menus[m].title));
        const QList<QAction*> items = menu->actions();
        QCOMPARE(items.size(), qsizetype(menus[m].items.size()));
        for (qsizetype i = 0; i < items.size(); ++i) {
            const auto& [id, text] = menus[m].items[size_t(i)];
            QAction* item = items[i];
            if (id == kSep) {
                QVERIFY2(item->isSeparator(), qPrintable(U(menus[m].title)));
                continue;
            }
            QCOMPARE(CommandTable::CommandIdOf(item), id);
            // The menu holds the very action of the command table, not a copy. That is what lets
            // one refresh change the menu item and the bar button together.
            QCOMPARE(item, Action(id));
            if (text)
                QCOMPARE(item->text(), U(text));
        }
    }
    // The placeholder is grayed; the further entries are not shown without files.
    QVERIFY(!Enabled(ID_FILE_MRU_FILE1));
    QVERIFY(Action(ID_FILE_MRU_FILE1)->isVisible());
    QVERIFY(!Action(ID_FILE_MRU_FILE1 + 1)->isVisible());
}

void MainFrameTest::acceleratorsAndPrompts() {
    // The lists are compared in order, so the key named in the menu caption comes first and the
    // second key after it.
    const QList<std::pair<int, QList<QKeySequence>>> keys = {
        {ID_FILE_NEW, {QKeySequence("Ctrl+N")}},
        {ID_FILE_OPEN, {QKeySequence("Ctrl+O")}},
        {ID_FILE_SAVE, {QKeySequence("Ctrl+S")}},
        {ID_FILE_PRINT, {QKeySequence("Ctrl+P")}},
        {ID_EDIT_UNDO, {QKeySequence("Ctrl+Z"), QKeySequence("Alt+Backspace")}},
        {ID_EDIT_CUT, {QKeySequence("Ctrl+X"), QKeySequence("Shift+Del")}},
        {ID_EDIT_COPY, {QKeySequence("Ctrl+C"), QKeySequence("Ctrl+Ins")}},
        {ID_EDIT_PASTE, {QKeySequence("Ctrl+V"), QKeySequence("Shift+Ins")}},
        {ID_EDIT_FIND, {QKeySequence("Ctrl+F")}},
        {ID_EDIT_REPEAT, {QKeySequence("F3")}},
        {ID_NEXT_PANE, {QKeySequence("F6")}},
        {ID_PREV_PANE, {QKeySequence("Shift+F6")}},
    };
    for (const auto& [id, sequences] : keys)
        QCOMPARE(Action(id)->shortcuts(), sequences);
    // The pane commands stand in no menu and on no bar, and a QAction's shortcut works only
    // through a widget it was added to; here that is the window itself.
    QVERIFY(m_frame->actions().contains(Action(ID_NEXT_PANE)));

    // The command table splits a prompt at its line break into status tip and tool tip, so both
    // halves are checked on a few commands.
    QCOMPARE(Action(ID_SUB_CLEAR)->statusTip(), U(u8"ｻﾌﾞｳｨﾝﾄﾞｳ　ｸﾘｱ"));
    QCOMPARE(Action(ID_SUB_CLEAR)->toolTip(), U(u8"ｻﾌﾞｳｨﾝﾄﾞｳ　ｸﾘｱ"));
    QCOMPARE(Action(ID_CTRL_DLG)->statusTip(), U(u8"制御ｺｰﾄﾞ設定ﾀﾞｲｱﾛｸﾞを開く "));
    QCOMPARE(Action(ID_DISP_CHAR)->toolTip(), U(u8"表示ﾓｰﾄﾞ： ｷｬﾗｸﾀ変換 (制御文字･･･)"));
    QCOMPARE(Action(ID_VIEW_TOOLBAR)->statusTip(), U(u8"ﾂｰﾙ ﾊﾞｰの 表示/非表示"));
    QCOMPARE(Action(ID_CAPTURE_START)->toolTip(), U(u8"ｷｬﾌﾟﾁｬ開始"));
    QCOMPARE(Action(ID_EDIT_REPEAT)->statusTip(), U(u8"直前の検索を繰り返します"));
}

void MainFrameTest::barsAreDockedAtTheTopInOrder() {
    QToolBar* bars[] = {m_frame->MainToolBar(), m_frame->CommModeBar(), m_frame->ComParamBar()};
    const char* captions[] = {" Main Tool Bar", " Com Mode Bar ", " COM Parameter Setting"};
    // Starts above any possible row. After each bar it holds that bar's bottom edge, so two bars
    // sharing a row fail the comparison, and after the loop it is the edge the central widget has
    // to lie below.
    int lastY = -1;
    for (int i = 0; i < 3; ++i) {
        QToolBar* bar = bars[i];
        QCOMPARE(bar->windowTitle(), QString(captions[i]));
        QCOMPARE(m_frame->toolBarArea(bar), Qt::TopToolBarArea);
        QCOMPARE(bar->allowedAreas(), Qt::ToolBarAreas(Qt::TopToolBarArea));
        QVERIFY(bar->isFloatable());
        QVERIFY(bar->isMovable());
        QVERIFY(bar->isVisible());
        // Each on its own row, top to bottom.
        QVERIFY(bar->geometry().top() > lastY);
        lastY = bar->geometry().bottom();
    }
    // A break in front of the second and third bar is what keeps each on its own row even where
    // two would fit side by side. The first bar needs none.
    QVERIFY(m_frame->toolBarBreak(m_frame->CommModeBar()));
    QVERIFY(m_frame->toolBarBreak(m_frame->ComParamBar()));
    QVERIFY(m_frame->centralWidget()->geometry().top() > lastY);

    // The signal status bar's place: fixed at the bottom, empty for now.
    QToolBar* signal = m_frame->SignalBarHost();
    QCOMPARE(m_frame->toolBarArea(signal), Qt::BottomToolBarArea);
    QVERIFY(!signal->isFloatable());
    QVERIFY(!signal->isMovable());
    QCOMPARE(signal->windowTitle(), QString(" Signal Status"));
}

void MainFrameTest::barButtonsByPosition() {
    for (const auto& [bar, layout] : {std::pair{m_frame->MainToolBar(), kMainBar},
                                      std::pair{m_frame->CommModeBar(), kCommModeBar}}) {
        QCOMPARE(bar->ButtonCount(), int(layout.size()));
        for (int pos = 0; pos < bar->ButtonCount(); ++pos) {
            QAction* button = bar->ButtonAt(pos);
            if (layout[size_t(pos)] == kSep) {
                QVERIFY(button->isSeparator());
            } else {
                // The same action as in the menus, so a button cannot differ from its menu item in
                // state or text.
                QCOMPARE(button, Action(layout[size_t(pos)]));
                QVERIFY(!button->icon().isNull());
                QVERIFY(!button->toolTip().isEmpty());
            }
        }
    }
    QCOMPARE(m_frame->MainToolBar()->iconSize(), QSize(21, 15));
    QCOMPARE(m_frame->CommModeBar()->iconSize(), QSize(25, 15));
    // Check group at 0..3, check boxes at 8, 9, 12, 13, push buttons elsewhere.
    FrameToolBar* comm = m_frame->CommModeBar();
    for (int pos : {0, 1, 2, 3}) {
        QVERIFY(comm->ButtonAt(pos)->isCheckable());
        QCOMPARE(comm->ButtonAt(pos)->actionGroup(), m_frame->DispModeGroup());
    }
    QVERIFY(m_frame->DispModeGroup()->isExclusive());
    for (int pos : {8, 9, 12, 13}) {
        QVERIFY(comm->ButtonAt(pos)->isCheckable());
        // Without a group each of these buttons is pressed and released on its own, whatever the
        // display mode buttons do.
        QVERIFY(!comm->ButtonAt(pos)->actionGroup());
    }
    for (int pos : {5, 6, 10})
        QVERIFY(!comm->ButtonAt(pos)->isCheckable());
    // Separators are covered too, as they are not checkable either.
    for (int pos = 0; pos < m_frame->MainToolBar()->ButtonCount(); ++pos)
        QVERIFY(!m_frame->MainToolBar()->ButtonAt(pos)->isCheckable());
}

void MainFrameTest::comParamBarControls() {
    for (QComboBox* combo : {m_frame->MainPortCombo(), m_frame->SubPortCombo()}) {
        QCOMPARE(combo->count(), 24);
        // The item index is one below the port number: index 0 shows 1 and index 23 shows 24.
        for (int i = 0; i < 24; ++i)
            QCOMPARE(combo->itemText(i), QString::number(i + 1));
        QVERIFY(!combo->isEditable());
    }
    QVERIFY(m_frame->MainPortCombo()->isVisible());
    QCOMPARE(m_frame->MainPortCombo()->toolTip(), U(u8"ﾒｲﾝﾎﾟｰﾄ選択"));
    QLabel* status = m_frame->ParamStatusLabel();
    // Follows from init(), which closes port 1 before the frame is made.
    QCOMPARE(status->text(), QString(" Invalid Com Port !!"));
    QVERIFY(status->isVisible());
    QCOMPARE(status->statusTip(), U(u8"ﾀﾞﾌﾞﾙｸﾘｯｸで通信ﾊﾟﾗﾒｰﾀｰ設定ﾀﾞｲｱﾛｸﾞを開きます"));
    QCOMPARE(status->toolTip(), U(u8"ﾀﾞﾌﾞﾙｸﾘｯｸで通信ﾊﾟﾗﾒｰﾀｰ設定"));
    QCOMPARE(m_frame->SubPortLabel()->text(), QString("Sub Port"));
    // The sub port controls exist from the start but are hidden, so they are looked up here
    // without entering line monitor mode.
    QVERIFY(!m_frame->SubPortLabel()->isVisible());
    QVERIFY(!m_frame->SubPortCombo()->isVisible());
    QCOMPARE(m_frame->MainWinStatic()->text(), QString("MainWin "));
    QVERIFY(!m_frame->MainWinStatic()->isVisible());
    // The sub port controls can be shown like any widget (line monitor mode).
    m_frame->SubPortCombo()->show();
    QVERIFY(m_frame->SubPortCombo()->isVisible());
    QCOMPARE(m_frame->ComParamBar()->Control(IDC_SUB_PORT_LABEL), m_frame->SubPortLabel());
}

void MainFrameTest::statusBarPanes() {
    FrameStatusBar* bar = m_frame->StatusBar();
    QCOMPARE(bar->MessageText(), U(u8"ﾚﾃﾞｨ"));
    // Moves along from pane to pane; each indicator has to begin to the right of the one before,
    // which fixes the order Kana, Caps, Num, Scroll after the message pane.
    int lastX = bar->MessagePane()->geometry().right();
    for (int id : {ID_INDICATOR_KANA, ID_INDICATOR_CAPS, ID_INDICATOR_NUM, ID_INDICATOR_SCRL}) {
        QLabel* pane = bar->Indicator(id);
        QVERIFY(pane);
        QVERIFY(pane->geometry().left() > lastX);
        lastX = pane->geometry().right();
    }
    bar->SetIndicatorOn(ID_INDICATOR_CAPS, true);
    QCOMPARE(bar->Indicator(ID_INDICATOR_CAPS)->text(), QString("CAP"));
    bar->SetIndicatorOn(ID_INDICATOR_KANA, true);
    QCOMPARE(bar->Indicator(ID_INDICATOR_KANA)->text(), U(u8"ｶﾅ"));
    bar->SetIndicatorOn(ID_INDICATOR_CAPS, false);
    // An indicator that is off keeps its pane and shows empty text, so the text alone tells the
    // state.
    QVERIFY(bar->Indicator(ID_INDICATOR_CAPS)->text().isEmpty());
}

void MainFrameTest::windowSizeAndCaption() {
    // Holds for the window as first shown; nothing has resized it since MakeFrame().
    QCOMPARE(m_frame->size(), QSize(600, 570));
    QCOMPARE(m_frame->windowTitle(), U(u8"無題 - Ruvo"));
    m_frame->SetDocumentTitle("notes.txt");
    QCOMPARE(m_frame->windowTitle(), QString("notes.txt - Ruvo"));
}

void MainFrameTest::splitterFollowsScreenSetting_data() {
    QTest::addColumn<int>("screen");
    QTest::addColumn<int>("orientation");
    QTest::addColumn<int>("firstSize");
    QTest::newRow("0: one above the other") << 0 << int(Qt::Vertical) << 200;
    QTest::newRow("1: side by side") << 1 << int(Qt::Horizontal) << 290;
    // A value other than 0 and 1 shows that the frame tests for 0 alone: 7 gives the same layout
    // as 1.
    QTest::newRow("other value: side by side") << 7 << int(Qt::Horizontal) << 290;
}

void MainFrameTest::splitterFollowsScreenSetting() {
    QFETCH(int, screen);
    QFETCH(int, orientation);
    QFETCH(int, firstSize);
    // Replaces the frame init() made with setting 0, since the direction is taken when the window
    // is built.
    MakeFrame(screen);
    QSplitter* splitter = m_frame->Splitter();
    QCOMPARE(int(splitter->orientation()), orientation);
    QCOMPARE(splitter->count(), 2);
    QCOMPARE(splitter->widget(0), static_cast<QWidget*>(m_frame->TxView()));
    QCOMPARE(splitter->widget(1), static_cast<QWidget*>(m_frame->RxView()));
    // The size runs along the splitter's direction: a height of 200 when the panes lie one above
    // the other, a width of 290 when they stand side by side.
    QCOMPARE(splitter->sizes().at(0), firstSize);
    QVERIFY(splitter->sizes().at(1) > 0);
    // The first pane keeps its size when the window grows.
    m_frame->resize(800, 700);
    // Waits instead of comparing at once, as the layout may follow the resize only after some
    // events. The room gained goes to the second pane.
    QTRY_COMPARE(splitter->sizes().at(0), firstSize);
}

void MainFrameTest::toolBarItemActsOnMainToolBarOnly() {
    QVERIFY(Checked(ID_VIEW_TOOLBAR));
    Trigger(ID_VIEW_TOOLBAR);
    // isHidden() asks about the bar itself, while isVisible() would also be false if a parent were
    // hidden.
    QVERIFY(m_frame->MainToolBar()->isHidden());
    QVERIFY(m_frame->CommModeBar()->isVisible());
    QVERIFY(!Checked(ID_VIEW_TOOLBAR));
    QVERIFY(Checked(ID_VIEW_COMMMODE_BAR));
    Trigger(ID_VIEW_TOOLBAR);
    QVERIFY(m_frame->MainToolBar()->isVisible());
    QVERIFY(m_frame->CommModeBar()->isVisible());
    QVERIFY(Checked(ID_VIEW_TOOLBAR));
}

void MainFrameTest::barTogglesActOnTheirBar_data() {
    QTest::addColumn<int>("id");
    // Index into the array of bars in the test below, which has to keep the same order.
    QTest::addColumn<int>("bar");
    QTest::newRow("COM parameter bar") << ID_VIEW_COMPARAM_BAR << 0;
    QTest::newRow("communication mode bar") << ID_VIEW_COMMMODE_BAR << 1;
    QTest::newRow("status bar") << ID_VIEW_STATUS_BAR << 2;
}

void MainFrameTest::barTogglesActOnTheirBar() {
    QFETCH(int, id);
    QFETCH(int, bar);
    QWidget* bars[] = {m_frame->ComParamBar(), m_frame->CommModeBar(), m_frame->StatusBar()};
    QVERIFY(Enabled(id));
    QVERIFY(Checked(id));
    Trigger(id);
    // One comparison per bar covers both sides: the chosen one is hidden and the other two are
    // not.
    for (int i = 0; i < 3; ++i)
        QCOMPARE(bars[i]->isHidden(), i == bar);
    QVERIFY(m_frame->MainToolBar()->isVisible());
    QVERIFY(!Checked(id));
    // The second trigger undoes the first, which shows that the command toggles and does not just
    // hide.
    Trigger(id);
    QVERIFY(bars[bar]->isVisible());
    QVERIFY(Checked(id));
}

void MainFrameTest::displayModesAreOneRadioGroupOnBothChannels_data() {
    QTest::addColumn<int>("index");
    QTest::newRow("hex") << 0;
    QTest::newRow("character names") << 1;
    QTest::newRow("text") << 2;
    QTest::newRow("text 2") << 3;
}

void MainFrameTest::displayModesAreOneRadioGroupOnBothChannels() {
    QFETCH(int, index);
    // Start from another mode, so that the command has something to change.
    GetMainChannel().SetDispMode(WORD((index + 1) % 4));
    // The starting mode is the next one, wrapping at the end: for index 3 it is (3 + 1) % 4 = 0.
    // The sub channel gets the same start so that a command reaching only one channel is noticed.
    GetSubChannel().SetDispMode(WORD((index + 1) % 4));
    m_frame->Commands().UpdateAll();

    Trigger(kDispIds[index]);
    QCOMPARE(int(GetMainChannel().GetDispMode()), index);
    QCOMPARE(int(GetSubChannel().GetDispMode()), index);
    m_frame->Commands().UpdateAll();
    for (int i = 0; i < 4; ++i) {
        QVERIFY(Action(kDispIds[i])->isEnabled());
        // Exactly one button of the four is down, the one whose mode the channels now have.
        QCOMPARE(Action(kDispIds[i])->isChecked(), i == index);
    }
    // Pressing the pressed button again keeps it pressed.
    Trigger(kDispIds[index]);
    QVERIFY(Checked(kDispIds[index]));
    // A second press neither releases the button nor moves the channel to another mode.
    QCOMPARE(int(GetMainChannel().GetDispMode()), index);
}

void MainFrameTest::clearCommandsFollowTheirPanes() {
    QVERIFY(!Enabled(ID_MAIN_CLEAR));
    QVERIFY(!Enabled(ID_SUB_CLEAR));
    Receive(GetMainChannel(), "received");
    Receive(GetSubChannel(), "sub data");
    // Filled separately from the channel: the clear commands have to empty both the pane's text
    // and the received bytes behind it.
    m_frame->RxView()->SetWindowText("received");
    m_frame->TxView()->SetWindowText("typed text");
    QVERIFY(Enabled(ID_MAIN_CLEAR));
    QVERIFY(Enabled(ID_SUB_CLEAR));

    // Sub window in normal mode: the receive view and the main port's data.
    Trigger(ID_SUB_CLEAR);
    QCOMPARE(m_frame->RxView()->GetWindowTextLength(), 0);
    QCOMPARE(GetMainChannel().GetRxDataSize(), size_t(0));
    // Still the 8 bytes of "sub data": in normal mode the sub window's clear command leaves the
    // sub channel alone.
    QCOMPARE(GetSubChannel().GetRxDataSize(), size_t(8));
    QCOMPARE(m_log, std::vector<std::string>{"modified"});
    QVERIFY(!Enabled(ID_SUB_CLEAR));
    // The send view still holds its text, so this clear command stays available while the other
    // has just been disabled.
    QVERIFY(Enabled(ID_MAIN_CLEAR));

    // Main window in normal mode: the send text, the sub channel's texts and
    // the document's title.
    Receive(GetMainChannel(), "again");
    Trigger(ID_MAIN_CLEAR);
    QCOMPARE(m_frame->TxView()->GetWindowTextLength(), 0);
    QCOMPARE(GetSubChannel().GetRxDataSize(), size_t(0));
    // The 5 bytes of "again" survive: clearing the main window does not touch the main port's data
    // in normal mode.
    QCOMPARE(GetMainChannel().GetRxDataSize(), size_t(5));
    // The list grows by one entry only. Clearing the send view resets the title, clearing the
    // receive view resets the modified mark.
    QCOMPARE(m_log, (std::vector<std::string>{"modified", "title"}));
    QVERIFY(!Enabled(ID_MAIN_CLEAR));

    // Both, as the document's new-document step asks.
    m_frame->TxView()->SetWindowText("x");
    m_frame->RxView()->SetWindowText("y");
    // Also drops the bytes of "again" that were left in the main channel, not just the texts in
    // the panes.
    m_frame->ClearAllWindows();
    QCOMPARE(m_frame->TxView()->GetWindowTextLength(), 0);
    QCOMPARE(m_frame->RxView()->GetWindowTextLength(), 0);
    QCOMPARE(GetMainChannel().GetRxDataSize(), size_t(0));
}

void MainFrameTest::clearCommandsInLineMonitorModeClearTheReceivedData() {
    m_frame->SetLineMonitor(true);
    Receive(GetMainChannel(), "main port");
    Receive(GetSubChannel(), "sub port");
    // In line monitor mode the send pane goes with the main channel and the receive pane with the
    // sub channel, so each pane gets its channel's text here.
    m_frame->TxView()->SetWindowText("main port");
    m_frame->RxView()->SetWindowText("sub port");

    Trigger(ID_MAIN_CLEAR);
    QCOMPARE(GetMainChannel().GetRxDataSize(), size_t(0));
    // The 8 bytes of "sub port" are still there, so the first command emptied its own channel
    // alone; in normal mode the same command would have cleared the sub channel.
    QCOMPARE(GetSubChannel().GetRxDataSize(), size_t(8));
    QCOMPARE(m_frame->TxView()->GetWindowTextLength(), 0);
    Trigger(ID_SUB_CLEAR);
    QCOMPARE(GetSubChannel().GetRxDataSize(), size_t(0));
    QCOMPARE(m_frame->RxView()->GetWindowTextLength(), 0);
    m_frame->SetLineMonitor(false);
}

void MainFrameTest::commandOfTheInactiveViewRunsAndUpdates() {
    ProbeView probe;
    QAction* action = m_frame->Commands().AddCommand(ProbeView::kId, "Probe", "probe\nprobe");
    // Adds the probe as a third view, so the table asks it only after the active view, the
    // document, the frame and the application have passed.
    m_frame->Commands().AddView(&probe.map, &probe.widget);
    m_frame->TxView()->setFocus();
    // The focus is put on the send view and waited for, because the test is about a view that is
    // not the active one.
    QTRY_COMPARE(m_frame->ActiveViewWidget(), static_cast<QWidget*>(m_frame->TxView()));

    QVERIFY(!Enabled(ProbeView::kId));
    // Triggered directly, as Enabled() has just refreshed the state. The disabled action swallows
    // the press, so the count stays at 0.
    action->trigger();
    QCOMPARE(probe.runs, 0);
    probe.enabled = true;
    QVERIFY(Enabled(ProbeView::kId));
    action->trigger();
    QCOMPARE(probe.runs, 1);
    // Running a command of another view does not make that view the active one.
    QCOMPARE(m_frame->ActiveViewWidget(), static_cast<QWidget*>(m_frame->TxView()));
    // The probe is a local and the frame lives on until cleanup(), so its map and widget are taken
    // out of the table before they go.
    m_frame->Commands().RemoveView(&probe.map);
}

void MainFrameTest::activeViewDecidesFirst() {
    // File Open: the send view allows it, the receive view refuses it.
    m_frame->RxView()->setFocus();
    QTRY_COMPARE(m_frame->ActiveViewWidget(), static_cast<QWidget*>(m_frame->RxView()));
    QVERIFY(!Enabled(ID_FILE_OPEN));
    // From the second pane the command goes round to the first, and the active view follows the
    // focus with it.
    Trigger(ID_NEXT_PANE);
    QTRY_COMPARE(m_frame->ActiveViewWidget(), static_cast<QWidget*>(m_frame->TxView()));
    QVERIFY(m_frame->TxView()->hasFocus());
    // Without anyone to run it, the send view's rule still decides the state.
    QVERIFY(Enabled(ID_FILE_OPEN));
}

void MainFrameTest::menuItemsUpdateBeforeTheMenuOpens() {
    // The help menu is the fifth, counted from 0, as in the expected table.
    QMenu* help = m_frame->Menu(4);
    m_frame->Commands().UpdateAll();
    QCOMPARE(Action(ID_SCREEN_SPLIT)->text(), U(u8"次回ｳｨﾝﾄﾞｳ分割 （ 横 ）"));
    m_screen = 1;
    // No event loop turn between the change and the opening of the menu.
    help->popup(m_frame->mapToGlobal(QPoint(10, 10)));
    // popup() returns without waiting for a choice but announces the opening first, and that is
    // when the text is renewed from m_screen.
    QCOMPARE(Action(ID_SCREEN_SPLIT)->text(), U(u8"次回ｳｨﾝﾄﾞｳ分割 （ 縦 ） "));
    QVERIFY(Action(ID_SCREEN_SPLIT)->isChecked());
    help->hide();
}

void MainFrameTest::splitDirectionChangesOnlyTextAndCheck() {
    QVERIFY(!Checked(ID_SCREEN_SPLIT));
    Trigger(ID_SCREEN_SPLIT);
    QCOMPARE(m_screen, 1);
    QVERIFY(Checked(ID_SCREEN_SPLIT));
    QCOMPARE(Action(ID_SCREEN_SPLIT)->text(), U(u8"次回ｳｨﾝﾄﾞｳ分割 （ 縦 ） "));
    // The window being shown keeps its direction; the setting and the item's text and check mark
    // are all that change. The direction is used when the next frame is built.
    QCOMPARE(m_frame->Splitter()->orientation(), Qt::Vertical);
    Trigger(ID_SCREEN_SPLIT);
    QCOMPARE(m_screen, 0);
    m_screen = 5; // a hand-edited value flips its lowest bit
    Trigger(ID_SCREEN_SPLIT);
    // 5 becomes 4 and not 0, so the remaining bits of the setting are kept.
    QCOMPARE(m_screen, 4);
}

void MainFrameTest::dialogLaunchersRefuseAClosedPort() {
    const std::string refusal = Cp932(u8"このポートは有効ではありません　！！  ");
    for (int id : {ID_SEND_DLG, ID_CTRL_DLG}) {
        m_recorder->Clear();
        // With the port closed the commands are still enabled: the operator gets a message and not
        // a grayed item.
        QVERIFY(Enabled(id));
        Trigger(id);
        QCOMPARE(m_recorder->Count(), size_t(1));
        QCOMPARE(m_recorder->Requests()[0].text, refusal);
        QVERIFY(!Checked(id));
    }
    // Null, not merely hidden: a refused command does not even create its dialog.
    QVERIFY(!m_frame->SendDlg());
    QVERIFY(!m_frame->CtrlDlg());
    QVERIFY(!m_frame->IsSendDlgShown());
    QVERIFY(!m_frame->IsCtrlDlgShown());

    // A shown dialog stays shown when the port has gone.
    OpenMainPort(true);
    Trigger(ID_SEND_DLG);
    QVERIFY(m_frame->SendDlg()->isVisible());
    OpenMainPort(false);
    m_recorder->Clear();
    // With the port open this press would have hidden the dialog. The port is checked first, so
    // the refusal leaves the dialog as it was.
    Trigger(ID_SEND_DLG);
    QCOMPARE(m_recorder->Count(), size_t(1));
    QVERIFY(m_frame->SendDlg()->isVisible());
    QVERIFY(m_frame->IsSendDlgShown());
}

void MainFrameTest::dialogLaunchersShowAndHideBesideTheFrame() {
    OpenMainPort(true);
    // The dialog and its flag are fetched through functions because the dialog does not exist
    // until the command has run for the first time.
    struct Case {
        int id;
        int dx;
        std::function<QDialog*()> dialog;
        std::function<bool()> shown;
    };
    const Case cases[] = {
        {ID_SEND_DLG, -50, [this] { return m_frame->SendDlg(); },
         [this] { return m_frame->IsSendDlgShown(); }},
        {ID_CTRL_DLG, 0, [this] { return m_frame->CtrlDlg(); },
         [this] { return m_frame->IsCtrlDlgShown(); }},
    };
    for (const Case& c : cases) {
        Trigger(c.id);
        QDialog* dialog = c.dialog();
        QVERIFY(dialog);
        QVERIFY(dialog->isVisible());
        QVERIFY(c.shown());
        QVERIFY(Checked(c.id));
        const QRect outer = m_frame->frameGeometry();
        // For a window frame at (0, 0) that is 600 wide, the send dialog goes to (550, 30),
        // overlapping the frame by 50, and the control code dialog to (600, 30), just beside it.
        QCOMPARE(dialog->pos(), QPoint(outer.x() + outer.width() + c.dx, outer.y() + 30));

        // The next command hides it; the object stays.
        dialog->move(0, 0);
        // The dialog was moved away just before, so the position check further down shows that
        // hiding also puts it back in its place.
        Trigger(c.id);
        QVERIFY(!dialog->isVisible());
        QVERIFY(!c.shown());
        QVERIFY(!Checked(c.id));
        QCOMPARE(c.dialog(), dialog);
        QCOMPARE(dialog->pos(), QPoint(outer.x() + outer.width() + c.dx, outer.y() + 30));

        // Closed by its own close box, the next command shows it again.
        Trigger(c.id);
        // The frame has to notice a dialog closed from its own side. If its flag stayed set, the
        // next command would hide an already hidden dialog and the operator would have to press
        // twice.
        dialog->reject();
        QVERIFY(!c.shown());
        QVERIFY(!Checked(c.id));
        Trigger(c.id);
        QVERIFY(dialog->isVisible());
        QVERIFY(c.shown());
    }
    // With the port open, showing and hiding either dialog raises no message.
    QCOMPARE(m_recorder->Count(), size_t(0));
}

void MainFrameTest::lineMonitorModeHidesDialogsAndDisablesCommands() {
    OpenMainPort(true);
    Trigger(ID_SEND_DLG);
    Trigger(ID_CTRL_DLG);
    // Both are shown first, so that the mode has something to hide.
    QVERIFY(m_frame->SendDlg()->isVisible());
    QVERIFY(m_frame->CtrlDlg()->isVisible());

    m_frame->SetLineMonitor(true);
    m_frame->Commands().UpdateAll();
    // Read straight from the actions after one refresh, with the id in the failure text, since a
    // failure inside the loop would not tell which command it was.
    for (int id : {ID_SEND_DLG, ID_CTRL_DLG, ID_COMM_TEST, ID_FILE_TRANSFER, ID_VIEW_TOOLBAR}) {
        QVERIFY2(!Action(id)->isEnabled(), qPrintable(QString::number(id)));
    }
    QVERIFY(!m_frame->SendDlg()->isVisible());
    QVERIFY(!m_frame->CtrlDlg()->isVisible());
    QVERIFY(!m_frame->IsSendDlgShown());
    QVERIFY(!m_frame->IsCtrlDlgShown());
    QVERIFY(!Action(ID_SEND_DLG)->isChecked());
    // Line monitor mode disables chosen commands only; the toggles of these two bars go on
    // working.
    QVERIFY(Enabled(ID_VIEW_COMMMODE_BAR));
    QVERIFY(Enabled(ID_VIEW_COMPARAM_BAR));

    // After leaving they stay hidden until asked for again.
    m_frame->SetLineMonitor(false);
    m_frame->Commands().UpdateAll();
    QVERIFY(Action(ID_SEND_DLG)->isEnabled());
    // Leaving the mode gives back the command but not the dialog, because the flag was cleared
    // along with the window.
    QVERIFY(!m_frame->SendDlg()->isVisible());
    QVERIFY(!Action(ID_SEND_DLG)->isChecked());
}

void MainFrameTest::statusLineDoubleClickRunsCommParam() {
    int runs = 0;
    // Puts a counter in place of the command's action, so the double click can be followed without
    // opening a dialog. It refers to a local, so the command must not run after this test.
    m_frame->FrameCommands().On(ID_COMM_PARAM, [&] { ++runs; });
    QTest::mouseDClick(m_frame->ParamStatusLabel(), Qt::LeftButton);
    QCOMPARE(runs, 1);
    Trigger(ID_COMM_PARAM);
    // The label and the command end in the same handler, one run each.
    QCOMPARE(runs, 2);
}

void MainFrameTest::statusTextGoesToTheMessagePane() {
    // The text goes in as code page 932 bytes and comes out as Unicode, with the leading spaces
    // kept.
    m_frame->SetStatusText(Cp932(u8"   5 Byte  送信しました "));
    QCOMPARE(m_frame->StatusBar()->MessageText(), U(u8"   5 Byte  送信しました "));
    // The frame registers itself as the global access that other parts use to reach the status
    // line.
    QCOMPARE(GetFrameAccess(), static_cast<FrameAccess*>(m_frame.get()));
}

void MainFrameTest::recentFileListReplacesThePlaceholder() {
    m_frame->SetRecentFiles({"/tmp/a.txt", "/tmp/b&c.txt"});
    QCOMPARE(Action(ID_FILE_MRU_FILE1)->text(), QString("&1 /tmp/a.txt"));
    // The ampersand of the file name is doubled because Qt takes a single one as the mark of the
    // shortcut letter; the one before the number is meant as such a mark.
    QCOMPARE(Action(ID_FILE_MRU_FILE1 + 1)->text(), QString("&2 /tmp/b&&c.txt"));
    QVERIFY(Action(ID_FILE_MRU_FILE1 + 1)->isVisible());
    QVERIFY(!Action(ID_FILE_MRU_FILE1 + 2)->isVisible());
    QVERIFY(Enabled(ID_FILE_MRU_FILE1 + 1));
    Trigger(ID_FILE_MRU_FILE1 + 1);
    // The hook gets the index from 0, so the entry shown as 2 reports 1.
    QCOMPARE(m_log, std::vector<std::string>{"recent1"});

    // An empty list brings the grayed placeholder back and hides the second entry again.
    m_frame->SetRecentFiles({});
    QCOMPARE(Action(ID_FILE_MRU_FILE1)->text(), U(u8"最近使ったﾌｧｲﾙ"));
    QVERIFY(!Enabled(ID_FILE_MRU_FILE1));
    QVERIFY(!Action(ID_FILE_MRU_FILE1 + 1)->isVisible());
}

void MainFrameTest::droppedFileOpensOnWindowAndPanes() {
    QStringList opened;
    // Starts from a copy of the present hooks, so setting one leaves the others as MakeFrame()
    // gave them.
    CMainFrame::Hooks hooks = m_frame->GetHooks();
    hooks.openDroppedFile = [&](const QString& path) { opened.append(path); };
    m_frame->SetHooks(hooks);
    QMimeData mime;
    // The web address is not a local file and is passed over, so each drop adds a single path.
    mime.setUrls({QUrl("https://example.com/not-a-file"), QUrl::fromLocalFile("/tmp/dropped.txt")});
    mime.setText("/tmp/dropped.txt");

    // A scroll area gets its drag and drop events at the viewport, so for the two panes the events
    // are sent there and not to the view.
    for (QWidget* target : {static_cast<QWidget*>(m_frame.get()), m_frame->RxView()->viewport(),
                            m_frame->TxView()->viewport()}) {
        const QPoint at(target->width() / 2, target->height() / 2);
        QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &enter);
        // Without an accepted enter event Qt would not deliver a drop to this widget in a real
        // drag.
        QVERIFY(enter.isAccepted());
        QDropEvent drop(QPointF(at), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(target, &drop);
    }
    QCOMPARE(opened, QStringList({"/tmp/dropped.txt", "/tmp/dropped.txt", "/tmp/dropped.txt"}));
    // The send view's text was not touched by the drop.
    QCOMPARE(m_frame->TxView()->GetWindowTextLength(), 0);
}

void MainFrameTest::closeStopsThreadsDestroysDialogsThenSaves() {
    OpenMainPort(true);
    Trigger(ID_SEND_DLG);
    Trigger(ID_CTRL_DLG);
    GetMainChannel().StartCommThread();
    QVERIFY(GetMainChannel().m_pCommThread.IsRecorded());

    // Taken inside the save hook, because the order of closing is the point: after close() it
    // could no longer be told what was done before the save.
    bool stateAtSave = false;
    CMainFrame::Hooks hooks = m_frame->GetHooks();
    hooks.saveSettings = [&] {
        m_log.push_back("save");
        // At the time of saving both threads are gone and both dialogs destroyed, yet the shown
        // flags are still set, so the saved settings can tell which dialogs were open.
        stateAtSave = !GetMainChannel().m_pCommThread.IsRecorded() &&
                      !GetSubChannel().m_pCommThread.IsRecorded() && !m_frame->SendDlg() &&
                      !m_frame->CtrlDlg() && m_frame->IsSendDlgShown() && m_frame->IsCtrlDlgShown();
    };
    m_frame->SetHooks(hooks);

    QVERIFY(m_frame->close());
    // Exactly two requests in this order, the modified mark first and the settings last.
    QCOMPARE(m_log, (std::vector<std::string>{"modified", "save"}));
    QVERIFY(stateAtSave);
    QCOMPARE(GetMainChannel().GetRun(), BOOL(0));
    QVERIFY(!m_frame->isVisible());
    // No command runs any more.
    QVERIFY(!m_frame->Commands().Execute(ID_DISP_HEX));
    // DISP_TEXT comes from init(). The refused command would have set the hex mode, so the
    // unchanged mode confirms that Execute() did not just return false after running it.
    QCOMPARE(int(GetMainChannel().GetDispMode()), int(DISP_TEXT));
}

QTEST_MAIN(MainFrameTest)
#include "MainFrameTest.moc"
