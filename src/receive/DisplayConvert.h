#pragma once
// The four display forms of received bytes (CP932 byte strings).
//
// Every byte becomes one cell chosen by its class alone; a lead byte is never
// paired with its trail byte. Each form has a precomputed 256-entry cell table,
// so converting costs one table look-up and one short copy per byte.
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
//
// Nothing here fails: a negative or zero count converts nothing, an unknown
// display mode yields no text (ConvertBlock says so by returning false).

#include "base/WinTypes.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace ruvo {

// Display names of the control codes 0x00-0x1F, indexed by the code. They are
// tokens the send side accepts, so a shown code can be typed back as it is.
inline constexpr const char* CtrlNameTable[32] = {
    "<NUL>", "<SOH>", "<STX>", "<ETX>", "<EOT>", "<ENQ>", "<ACK>", "<BEL>",
    "<BS>",  "<HT>",  "<LF>",  "<HM>",  "<CL>",  "<CR>",  "<SO>",  "<SI>",
    "<DLE>", "<DC1>", "<DC2>", "<DC3>", "<DC4>", "<NAK>", "<SYN>", "<ETB>",
    "<CAN>", "<EM>",  "<SUB>", "<ESC>", "<FS>",  "<GS>",  "<RS>",  "<US>",
};

// The communication thread's shape: sets piece to the form of the n bytes at
// data and appends the same text to accumulated. With n < 1 (or no data) piece
// is emptied and accumulated left as it is.
void ConvertHex(const BYTE* data, std::string& accumulated, std::string& piece, int n);
void ConvertChar(const BYTE* data, std::string& accumulated, std::string& piece, int n);
void ConvertText(const BYTE* data, std::string& accumulated, std::string& piece, int n);
void ConvertText2(const BYTE* data, std::string& accumulated, std::string& piece, int n);

// Appends the form dispMode (DISP_HEX ... DISP_TEXT2) of the n bytes at data to
// out, for deriving a form on demand from raw bytes. Returns false, appending
// nothing, for an unknown mode.
bool ConvertBlock(WORD dispMode, const BYTE* data, std::size_t n, std::string& out);
inline bool ConvertBlock(WORD dispMode, std::string_view bytes, std::string& out) {
    return ConvertBlock(dispMode, reinterpret_cast<const BYTE*>(bytes.data()), bytes.size(), out);
}

// The cell of one byte in form dispMode, and its width in bytes (DISP_HEX 3,
// DISP_TEXT 1, DISP_TEXT2 2, DISP_CHAR 2 to 6). Empty / 0 for an unknown mode.
std::string_view DisplayCell(WORD dispMode, BYTE byte);
std::size_t DisplayCellWidth(WORD dispMode, BYTE byte);

// The cell widths of all byte values in one form, for the hot loops that size
// forms without building them: the conversion's own table, so the two can never
// disagree. nullptr for an unknown mode (which shows nothing).
using CellWidthTable = std::array<std::uint8_t, 256>;
const CellWidthTable* CellWidthsOf(WORD dispMode);

// The length of the form dispMode of the n bytes at data, without building it
// (0 for an unknown mode).
std::size_t FormLengthOf(WORD dispMode, const BYTE* data, std::size_t n);

} // namespace ruvo
