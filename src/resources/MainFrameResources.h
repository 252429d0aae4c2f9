#pragma once
// The main window's resources as data: its commands, the check-marked ones,
// the accelerators, the menu bar, the two tool bars and the window's own
// texts. The main frame builds its menus and bars from these tables; the
// captions and prompts of each command are in StringTable.h.
//
// In the menu and bar layouts the id ID_SEPARATOR stands for a separator (a
// gap on a bar); positions on a bar count the separators, as the bar's
// resource did. ID_DISP_FORM_BUTTONS in a bar layout stands for the buttons of
// the display forms, one per form in the order of their table
// (receive/DisplayForm.h), which act as radio buttons; the frame puts them
// there and adds their commands to those below.

#include <QKeySequence>
#include <QList>

#include <span>

namespace ruvo {

constexpr int ID_SEPARATOR = 0;
constexpr int ID_DISP_FORM_BUTTONS = -1;

// Every command of the menus, bars and accelerators but the display forms'.
std::span<const int> FrameCommandIds();
// Commands whose items carry a check mark (the display forms' do too).
std::span<const int> CheckableCommandIds();

struct AcceleratorResource {
    int id;
    QList<QKeySequence> keys;
};
const QList<AcceleratorResource>& AcceleratorTable();

struct MenuResource {
    const char8_t* caption;
    std::span<const int> items;
};
// The menus of the menu bar, left to right.
std::span<const MenuResource> MainMenus();

struct ToolBarResource {
    const char8_t* caption;
    int imageResource; // IDR_MAINFRAME or IDR_COMMMODE_BAR (ToolBarImages.h)
    std::span<const int> layout;
    // Commands whose buttons stay pressed until pressed again.
    std::span<const int> checkBoxes;
};
const ToolBarResource& MainToolBarResource();
const ToolBarResource& CommModeBarResource();

// The window's own texts.
inline constexpr const char8_t* kUntitledTitle = u8"無題";
inline constexpr const char8_t* kScreenSplitVertical = u8"次回ｳｨﾝﾄﾞｳ分割 （ 縦 ） ";
inline constexpr const char8_t* kScreenSplitHorizontal = u8"次回ｳｨﾝﾄﾞｳ分割 （ 横 ）";
inline constexpr const char8_t* kPortNotValid = u8"このポートは有効ではありません　！！  ";
inline constexpr const char8_t* kSignalBarCaption = u8" Signal Status";
inline constexpr const char8_t* kMainWinStatic = u8"MainWin ";
// The status bar's capture pane while a capture runs: this, then the size written.
inline constexpr const char8_t* kCapturePaneWord = u8"CAP";

} // namespace ruvo
