#pragma once
// The display forms of received bytes, one row each (DisplayForm.cpp has the
// table and how to add a form). Everything that differs between the forms is
// read from its row: the conversions (DisplayConvert.h), the form lengths a
// channel keeps (RxTexts.h), the cells a pane drops at its limit
// (CommReceiver.h), the HEX display (HexDispDlg.h), and the main frame's
// command and button of each form.
//
// Every byte becomes one cell chosen by its class alone; a lead byte is never
// paired with its trail byte:
//
//   byte         DISP_HEX  DISP_CHAR         DISP_TEXT   DISP_TEXT2
//   0x00         "00 "     "<NUL> "          0xA5 (･)    0xA5 ' '
//   0x01-0x1F    "%02x "   name from         the byte    "* "
//                          CtrlNameTable, ' '
//   0x20-0x7E    "%02x "   the byte, ' '     the byte    the byte, ' '
//   0x7F         "7f "     "<DEL> "          the byte    "* "
//   0x80-0xA0    "%02x "   "<%02x> "         the byte    "* "
//   0xA1-0xDF    "%02x "   the byte, ' '     the byte    the byte, ' '
//   0xE0-0xFF    "%02x "   "<%02x> "         the byte    "* "
//
// 0xA0 (neither printable nor a lead byte) takes the cells of its neighbour
// 0x9F. DISP_TEXT2 cells are always two bytes wide, so a position in that form
// halved is the byte's index; DISP_HEX cells are three bytes wide.

#include "base/WinTypes.h"
#include "receive/FormCells.h"
#include "resources/ToolBarLabel.h"

#include <cstddef>
#include <span>
#include <string>

namespace ruvo {

struct DisplayForm {
    WORD mode;                 // its display mode (DispMode.h), also its place in the table
    int commandId;             // the command, and button, that chooses it
    const ToolBarLabel* image; // the picture of its button
    const FormCells* cells;    // the cell of every byte value
    // Appends the form of the n bytes at data to out: one call a block, the
    // loop over the bytes inside.
    void (*convert)(const BYTE* data, std::size_t n, std::string& out);
    // The length of that form, without building it.
    std::size_t (*length)(const BYTE* data, std::size_t n);
    // Whether the HEX display serves the form: only where every received byte
    // takes the same number of positions, so that a position names one byte.
    bool hexDisp;

    // The bytes of the form per received byte; 0 where cells differ in width.
    std::size_t CellWidth() const { return cells->fixedWidth; }
};

// All forms, in the order of their modes and of their buttons.
std::span<const DisplayForm> DisplayForms();
// The form of a display mode; nullptr for an unknown mode.
const DisplayForm* FindDisplayForm(WORD mode);

// The form the display uses for a mode: an unknown mode (a hand-edited
// settings file) is shown as text, while the channel keeps the mode as given.
WORD ShownDispMode(WORD mode);

} // namespace ruvo
