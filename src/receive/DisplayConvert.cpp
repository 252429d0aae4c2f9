#include "receive/DisplayConvert.h"

#include "receive/DispMode.h"
#include "receive/DisplayForm.h"

namespace ruvo {

namespace {

void ConvertPiece(WORD dispMode, const BYTE* data, std::string& accumulated, std::string& piece,
                  int n) {
    piece.clear();
    if (n < 1 || data == nullptr) {
        return;
    }
    ConvertBlock(dispMode, data, static_cast<std::size_t>(n), piece);
    accumulated.append(piece);
}

} // namespace

bool ConvertBlock(WORD dispMode, const BYTE* data, std::size_t n, std::string& out) {
    const DisplayForm* form = FindDisplayForm(dispMode);
    if (form == nullptr) {
        return false;
    }
    if (n > 0 && data != nullptr) {
        form->convert(data, n, out);
    }
    return true;
}

void ConvertHex(const BYTE* data, std::string& accumulated, std::string& piece, int n) {
    ConvertPiece(DISP_HEX, data, accumulated, piece, n);
}

void ConvertChar(const BYTE* data, std::string& accumulated, std::string& piece, int n) {
    ConvertPiece(DISP_CHAR, data, accumulated, piece, n);
}

void ConvertText(const BYTE* data, std::string& accumulated, std::string& piece, int n) {
    ConvertPiece(DISP_TEXT, data, accumulated, piece, n);
}

void ConvertText2(const BYTE* data, std::string& accumulated, std::string& piece, int n) {
    ConvertPiece(DISP_TEXT2, data, accumulated, piece, n);
}

std::string_view DisplayCell(WORD dispMode, BYTE byte) {
    const DisplayForm* form = FindDisplayForm(dispMode);
    return form == nullptr ? std::string_view() : form->cells->Cell(byte);
}

std::size_t DisplayCellWidth(WORD dispMode, BYTE byte) {
    const DisplayForm* form = FindDisplayForm(dispMode);
    return form == nullptr ? 0 : form->cells->width[byte];
}

const CellWidthTable* CellWidthsOf(WORD dispMode) {
    const DisplayForm* form = FindDisplayForm(dispMode);
    return form == nullptr ? nullptr : &form->cells->width;
}

std::size_t FormLengthOf(WORD dispMode, const BYTE* data, std::size_t n) {
    const DisplayForm* form = FindDisplayForm(dispMode);
    return form == nullptr ? 0 : form->length(data, n);
}

} // namespace ruvo
