#pragma once
// Command and control ids of the main window. The numbers are the resource ids
// the program has always used, so a command keeps its number in the command
// table, in posted commands (the settings step posts 32774 and 32773) and in
// tests. Plain constants, usable from core code.

namespace ruvo {

// File menu
constexpr int ID_FILE_NEW = 57600;
constexpr int ID_FILE_OPEN = 57601;
constexpr int ID_FILE_SAVE = 57603;
constexpr int ID_FILE_SAVE_AS = 57604;
constexpr int ID_FILE_PRINT_SETUP = 57606;
constexpr int ID_FILE_PRINT = 57607;
constexpr int ID_FILE_PRINT_DIRECT = 57608;
constexpr int ID_FILE_PRINT_PREVIEW = 57609;
constexpr int ID_FILE_SEND_MAIL = 57612;
// Recent-file list entries 1 to 4; entry 1 is also the grayed placeholder.
constexpr int ID_FILE_MRU_FILE1 = 57616;
constexpr int ID_FILE_MRU_COUNT = 4;
constexpr int ID_APP_EXIT = 57665;

// Edit menu
constexpr int ID_EDIT_COPY = 57634;
constexpr int ID_EDIT_CUT = 57635;
constexpr int ID_EDIT_PASTE = 57637;
constexpr int ID_EDIT_UNDO = 57643;
// Find in the panes: the framework's own ids of these commands.
constexpr int ID_EDIT_FIND = 57636;
constexpr int ID_EDIT_REPEAT = 57640;

// View menu
constexpr int ID_VIEW_TOOLBAR = 59392; // also the window id of both tool bars
constexpr int ID_VIEW_STATUS_BAR = 59393;
constexpr int ID_VIEW_COMPARAM_BAR = 200;
constexpr int ID_VIEW_SIGNAL_BAR = 32779;
constexpr int ID_VIEW_COMMMODE_BAR = 32799;

// Communication menu and communication mode bar
constexpr int ID_COMM_PARAM = 32771;
constexpr int ID_HEX_DISP = 32772;
constexpr int ID_CTRL_DLG = 32773;
constexpr int ID_SEND_DLG = 32774;
constexpr int ID_COMM_TEST = 32777;
constexpr int ID_FILE_TRANSFER = 32778;
constexpr int ID_MAIN_CLEAR = 32787;
constexpr int ID_SUB_CLEAR = 32788;
constexpr int ID_SCREEN_SPLIT = 32789;
constexpr int ID_DISP_HEX = 32790;
constexpr int ID_DISP_CHAR = 32791;
constexpr int ID_DISP_TEXT = 32792;
constexpr int ID_DISP_TEXT2 = 32793;
constexpr int ID_LINE_MONITOR = 32794;
constexpr int ID_DISP_STOP = 32795;
// Capture of the main port's traffic into files (after the resources' own ids).
constexpr int ID_CAPTURE_START = 32800;
constexpr int ID_CAPTURE_STOP = 32801;

// Help menu
constexpr int ID_APP_ABOUT = 57664;

// Pane switching (accelerators only)
constexpr int ID_NEXT_PANE = 57680;
constexpr int ID_PREV_PANE = 57681;

// Status bar indicators
constexpr int ID_INDICATOR_KANA = 59142;
constexpr int ID_INDICATOR_CAPS = 59137;
constexpr int ID_INDICATOR_NUM = 59138;
constexpr int ID_INDICATOR_SCRL = 59139;

// Resources
constexpr int IDR_MAINFRAME = 128;     // menu, accelerators, icon, main tool bar
constexpr int IDR_COMMMODE_BAR = 138;  // communication mode bar
constexpr int IDD_COMPARAM_BAR = 130;  // COM parameter bar
constexpr int IDD_SIGNAL_BAR = 103;    // signal status bar
constexpr int IDD_CTRL_CODE_DLG = 132; // control-code dialog
constexpr int IDD_SEND_DLG = 137;      // send instruction dialog
constexpr int IDD_ABOUTBOX = 100;      // version information

// Controls of the COM parameter bar
constexpr int IDC_MAIN_PORT = 1000;      // main port combo box
constexpr int IDC_PARAM_STATUS = 1001;   // port status line (double click: parameters)
constexpr int IDC_MAINWIN_STATIC = 1002; // hidden static, "MainWin "
constexpr int IDC_SUB_PORT = 1004;       // sub port combo box
constexpr int IDC_SUB_PORT_LABEL = 1005; // "Sub Port" / "XXXXXX"

// Lamps of the signal status bar
constexpr int IDC_LAMP_CTS = 1141;
constexpr int IDC_LAMP_DSR = 1142;
constexpr int IDC_LAMP_RNG = 1143;
constexpr int IDC_LAMP_RSD = 1144;
constexpr int IDC_LAMP_RTS = 1145; // click: RTS on/off
constexpr int IDC_LAMP_DTR = 1146; // click: DTR on/off

// Strings
constexpr int IDS_APP_TITLE = 57344;    // "Ruvo"
constexpr int IDS_IDLE_MESSAGE = 57345; // "ﾚﾃﾞｨ"

} // namespace ruvo
