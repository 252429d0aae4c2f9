/*
 * Holds the main window's commands, menus, bars and shortcuts as constant tables and hands them
 * out through small accessors. The arrays have static storage, so the spans returned, and those
 * inside the menu and bar records, stay valid for the whole run. The tables refer to each other
 * only by command id: a new command goes into kCommands and also into each menu, bar, check or
 * shortcut table where it is to appear.
 */
#include "resources/MainFrameResources.h"

#include "resources/CommandIds.h"

namespace ruvo {

namespace {

// The display forms' commands come from their table (receive/DisplayForm.h).
constexpr int kCommands[] = {
    ID_FILE_NEW,        ID_FILE_OPEN,          ID_FILE_SAVE,          ID_FILE_SAVE_AS,
    ID_FILE_PRINT,      ID_FILE_PRINT_PREVIEW, ID_FILE_PRINT_SETUP,   ID_FILE_SEND_MAIL,
    ID_FILE_MRU_FILE1,  ID_FILE_MRU_FILE1 + 1, ID_FILE_MRU_FILE1 + 2, ID_FILE_MRU_FILE1 + 3,
    ID_APP_EXIT,        ID_EDIT_UNDO,          ID_EDIT_CUT,           ID_EDIT_COPY,
    ID_EDIT_PASTE,      ID_VIEW_TOOLBAR,       ID_VIEW_STATUS_BAR,    ID_VIEW_COMPARAM_BAR,
    ID_VIEW_SIGNAL_BAR, ID_VIEW_COMMMODE_BAR,  ID_HEX_DISP,           ID_SEND_DLG,
    ID_CTRL_DLG,        ID_COMM_PARAM,         ID_COMM_TEST,          ID_FILE_TRANSFER,
    ID_LINE_MONITOR,    ID_APP_ABOUT,          ID_SCREEN_SPLIT,       ID_MAIN_CLEAR,
    ID_SUB_CLEAR,       ID_DISP_STOP,          ID_NEXT_PANE,          ID_PREV_PANE,
    ID_EDIT_FIND,       ID_EDIT_REPEAT,        ID_CAPTURE_START,      ID_CAPTURE_STOP};

// Each id here is also in kCommands; keep it so when adding one.
constexpr int kCheckable[] = {ID_CTRL_DLG,          ID_SEND_DLG,        ID_LINE_MONITOR,
                              ID_DISP_STOP,         ID_VIEW_TOOLBAR,    ID_VIEW_STATUS_BAR,
                              ID_VIEW_COMPARAM_BAR, ID_VIEW_SIGNAL_BAR, ID_VIEW_COMMMODE_BAR,
                              ID_SCREEN_SPLIT};

// kCommands and kFileMenu write the recent-file entries out one by one, as ids 57616 to 57619. A
// different count stops the build here until both lists are adapted.
static_assert(ID_FILE_MRU_COUNT == 4, "the file menu lists four recent files");

constexpr int kFileMenu[] = {ID_FILE_NEW,
                             ID_FILE_OPEN,
                             ID_FILE_SAVE,
                             ID_FILE_SAVE_AS,
                             ID_SEPARATOR,
                             ID_FILE_PRINT,
                             ID_FILE_PRINT_PREVIEW,
                             ID_FILE_PRINT_SETUP,
                             ID_SEPARATOR,
                             ID_FILE_SEND_MAIL,
                             ID_SEPARATOR,
                             ID_FILE_MRU_FILE1,
                             ID_FILE_MRU_FILE1 + 1,
                             ID_FILE_MRU_FILE1 + 2,
                             ID_FILE_MRU_FILE1 + 3,
                             ID_SEPARATOR,
                             ID_APP_EXIT};
constexpr int kEditMenu[] = {ID_EDIT_UNDO,  ID_SEPARATOR, ID_EDIT_CUT,  ID_EDIT_COPY,
                             ID_EDIT_PASTE, ID_SEPARATOR, ID_EDIT_FIND, ID_EDIT_REPEAT};
constexpr int kViewMenu[] = {ID_VIEW_TOOLBAR, ID_VIEW_STATUS_BAR, ID_VIEW_COMPARAM_BAR,
                             ID_VIEW_SIGNAL_BAR, ID_VIEW_COMMMODE_BAR};
// The two clear commands and the display stop are on the communication mode bar only and appear in
// no menu.
constexpr int kCommMenu[] = {ID_HEX_DISP,      ID_SEND_DLG,      ID_CTRL_DLG,     ID_COMM_PARAM,
                             ID_COMM_TEST,     ID_FILE_TRANSFER, ID_LINE_MONITOR, ID_SEPARATOR,
                             ID_CAPTURE_START, ID_CAPTURE_STOP};
constexpr int kHelpMenu[] = {ID_APP_ABOUT, ID_SEPARATOR, ID_SCREEN_SPLIT};

// The items are views of the arrays above, so a menu changes with its array. In Qt the & marks the
// letter that opens the menu with Alt, such as Alt+F for the first.
constexpr MenuResource kMenus[] = {{u8"ﾌｧｲﾙ(&F)", kFileMenu},
                                   {u8"編集(&E)", kEditMenu},
                                   {u8"表示(&V)", kViewMenu},
                                   {u8"通信(&C)", kCommMenu},
                                   {u8"ﾍﾙﾌﾟ(&H)", kHelpMenu}};

// Since separators count as positions, ID_EDIT_CUT is at position 4, counted from 0, and not at 3.
// Adding or removing an entry shifts all positions after it.
constexpr int kMainToolBarLayout[] = {
    ID_FILE_NEW,   ID_FILE_OPEN, ID_FILE_SAVE,  ID_SEPARATOR,          ID_EDIT_CUT,  ID_EDIT_COPY,
    ID_EDIT_PASTE, ID_SEPARATOR, ID_FILE_PRINT, ID_FILE_PRINT_PREVIEW, ID_SEPARATOR, ID_APP_ABOUT};

// The first entry grows into one button per display form, so the later positions depend on that
// table: with n forms, the first separator is at position n and ID_MAIN_CLEAR at n + 1, counted
// from 0.
constexpr int kCommModeBarLayout[] = {
    ID_DISP_FORM_BUTTONS, ID_SEPARATOR, ID_MAIN_CLEAR, ID_SUB_CLEAR,    ID_SEPARATOR, ID_SEND_DLG,
    ID_CTRL_DLG,          ID_HEX_DISP,  ID_SEPARATOR,  ID_LINE_MONITOR, ID_DISP_STOP};
// The two dialogs, line monitor mode and the display stop.
constexpr int kCommModeBarCheckBoxes[] = {ID_SEND_DLG, ID_CTRL_DLG, ID_LINE_MONITOR, ID_DISP_STOP};

} // namespace

std::span<const int> FrameCommandIds() {
    return kCommands;
}

std::span<const int> CheckableCommandIds() {
    return kCheckable;
}

const QList<AcceleratorResource>& AcceleratorTable() {
    // Built on the first call and kept until the program ends, so callers may hold the reference.
    // The Qt key and list objects are thus not created during static initialization. A command
    // with two sequences, such as Copy with Ctrl+C and Ctrl+Insert, has both in one entry.
    static const QList<AcceleratorResource> table = {
        {ID_FILE_NEW, {QKeySequence(Qt::CTRL | Qt::Key_N)}},
        {ID_FILE_OPEN, {QKeySequence(Qt::CTRL | Qt::Key_O)}},
        {ID_FILE_SAVE, {QKeySequence(Qt::CTRL | Qt::Key_S)}},
        {ID_FILE_PRINT, {QKeySequence(Qt::CTRL | Qt::Key_P)}},
        {ID_EDIT_UNDO,
         {QKeySequence(Qt::CTRL | Qt::Key_Z), QKeySequence(Qt::ALT | Qt::Key_Backspace)}},
        {ID_EDIT_CUT,
         {QKeySequence(Qt::CTRL | Qt::Key_X), QKeySequence(Qt::SHIFT | Qt::Key_Delete)}},
        {ID_EDIT_COPY,
         {QKeySequence(Qt::CTRL | Qt::Key_C), QKeySequence(Qt::CTRL | Qt::Key_Insert)}},
        {ID_EDIT_PASTE,
         {QKeySequence(Qt::CTRL | Qt::Key_V), QKeySequence(Qt::SHIFT | Qt::Key_Insert)}},
        {ID_EDIT_FIND, {QKeySequence(Qt::CTRL | Qt::Key_F)}},
        {ID_EDIT_REPEAT, {QKeySequence(Qt::Key_F3)}},
        {ID_NEXT_PANE, {QKeySequence(Qt::Key_F6)}},
        {ID_PREV_PANE, {QKeySequence(Qt::SHIFT | Qt::Key_F6)}},
    };
    return table;
}

std::span<const MenuResource> MainMenus() {
    return kMenus;
}

const ToolBarResource& MainToolBarResource() {
    // The empty last member means that no button of this bar stays pressed.
    static const ToolBarResource bar{u8" Main Tool Bar", IDR_MAINFRAME, kMainToolBarLayout, {}};
    return bar;
}

const ToolBarResource& CommModeBarResource() {
    // The check boxes are a subset of the layout and of kCheckable. The clear and HEX display
    // buttons are not among them and act as plain push buttons.
    static const ToolBarResource bar{u8" Com Mode Bar ", IDR_COMMMODE_BAR, kCommModeBarLayout,
                                     kCommModeBarCheckBoxes};
    return bar;
}

} // namespace ruvo
