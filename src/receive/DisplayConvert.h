#pragma once
// The display conversions of received bytes (CP932 byte strings), by display
// mode: each form's cells and converter are its row in DisplayForm.h, so
// converting costs one table look-up and one short copy per byte.
//
// Nothing here fails: a negative or zero count converts nothing, an unknown
// display mode yields no text (ConvertBlock says so by returning false).

#include "base/WinTypes.h"
#include "receive/FormCells.h"

#include <cstddef>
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

// Appends the form dispMode of the n bytes at data to out, for deriving a form
// on demand from raw bytes. Returns false, appending nothing, for an unknown
// mode.
bool ConvertBlock(WORD dispMode, const BYTE* data, std::size_t n, std::string& out);
inline bool ConvertBlock(WORD dispMode, std::string_view bytes, std::string& out) {
    return ConvertBlock(dispMode, reinterpret_cast<const BYTE*>(bytes.data()), bytes.size(), out);
}

// The cell of one byte in form dispMode, and its width in bytes. Empty / 0
// for an unknown mode.
std::string_view DisplayCell(WORD dispMode, BYTE byte);
std::size_t DisplayCellWidth(WORD dispMode, BYTE byte);

// The cell widths of all byte values in one form, for the hot loops that size
// forms without building them: the conversion's own table, so the two can never
// disagree. nullptr for an unknown mode (which shows nothing).
const CellWidthTable* CellWidthsOf(WORD dispMode);

// The length of the form dispMode of the n bytes at data, without building it
// (0 for an unknown mode).
std::size_t FormLengthOf(WORD dispMode, const BYTE* data, std::size_t n);

} // namespace ruvo
