/*
 * Turns a press on a numbered button, or the digits in the hexadecimal field, into one byte and
 * passes it to PutCode, the step both routes share. OnCodeButton takes the byte from CodeOfButton
 * and OnSendButton works it out from the digits; both go through RefuseClosedPort before PutCode
 * touches the send view or the port. The direct-send box decides whether PutCode goes on to
 * transmit. Its state starts from a flag held by the main frame, which OnDirectSendClicked flips
 * along with it.
 */
#include "send/CtrlCodeDlg.h"

#include "base/Cp932.h"
#include "base/MessageBoxService.h"
#include "port/ComPort.h"
#include "receive/DisplayConvert.h"
#include "resources/Utf8Text.h"
#include "send/CtrlCode.h"
#include "send/HexEdit.h"
#include "send/TxComView.h"
#include "ui/Cp932Codec.h"
#include "ui/FrameAccess.h"
#include "ui/PlaceBesideFrame.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <cstdio>

namespace ruvo {

namespace {

// These continue the numbering after the 32 codes 0x00 to 0x1f. The same number indexes
// m_codeButtons, selects the caption and fixes the grid cell, so a change here has to be carried
// through all three.
constexpr int kButtonDel = 32;
constexpr int kButtonLess = 33;
constexpr int kButtonGreater = 34;

// The bare name of a button's code: "NUL", "DEL", "<".
QString NameOfButton(int index) {
    if (index >= 0 && index < 32) {
        // The table entry is a token with its brackets; dropping the first and last character
        // leaves the bare name, so "<NUL>" becomes "NUL".
        const QString token = QString::fromLatin1(CtrlNameTable[index]);
        return token.mid(1, token.size() - 2);
    }
    switch (index) {
    case kButtonDel:
        return QStringLiteral("DEL");
    case kButtonLess:
        return QStringLiteral("<");
    case kButtonGreater:
        return QStringLiteral(">");
    default:
        return {};
    }
}

// The result is CP932 text, so PutCode has to decode it before showing it. Code 0x0d gives "Code=
// 0x0d" and then the message; %02x keeps the leading zero.
std::string ResultText(std::uint8_t code) {
    char hex[8];
    std::snprintf(hex, sizeof hex, "%02x", code);
    return "Code= 0x" + std::string(hex) + Cp932(u8" を設定しました");
}

} // namespace

CCtrlCodeDlg::CCtrlCodeDlg(QWidget* parent) : QDialog(parent) {
    setWindowTitle(U(u8"送信コード設定"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    setModal(false);
    BuildLayout();
    OnInitDialog();
}

CCtrlCodeDlg::~CCtrlCodeDlg() = default;

// Both the captions and the bytes sent come from this mapping, so a button cannot show one code
// and send another.
int CCtrlCodeDlg::CodeOfButton(int index) {
    if (index >= 0 && index < 32)
        return index;
    switch (index) {
    case kButtonDel:
        return 0x7f;
    case kButtonLess:
        return 0x3c;
    case kButtonGreater:
        return 0x3e;
    default:
        return -1;
    }
}

QString CCtrlCodeDlg::CaptionOfButton(int index) {
    const int code = CodeOfButton(index);
    if (code < 0)
        return {};
    // Padding the name to three characters lines up the codes: button 8 gives "BS", padded to "BS
    // ", then " (0x08)".
    return NameOfButton(index).leftJustified(3, u' ') +
           QStringLiteral(" (0x%1)").arg(code, 2, 16, QLatin1Char('0'));
}

QPushButton* CCtrlCodeDlg::CodeButton(int index) const {
    return index >= 0 && index < kCodeButtonCount ? m_codeButtons[index] : nullptr;
}

void CCtrlCodeDlg::BuildLayout() {
    auto* top = new QVBoxLayout(this);
    top->addWidget(new QLabel(U(u8"送信ｳｨﾝﾄﾞｳに制御文字、16進文字をセットします"), this));

    // Four columns, row by row; the last row starts one column in.
    auto* grid = new QGridLayout;
    grid->setSpacing(2);
    for (int i = 0; i < kCodeButtonCount; ++i) {
        auto* button = new QPushButton(CaptionOfButton(i), this);
        button->setObjectName(QStringLiteral("code%1").arg(i));
        // Skipping one cell after the first 32 buttons puts DEL, number 32, in cell 33: row 8,
        // column 1. Numbers 33 and 34 follow in columns 2 and 3.
        const int cell = i < 32 ? i : i + 1;
        grid->addWidget(button, cell / 4, cell % 4);
        // The lambda copies i, so each button keeps its own number after the loop has moved on.
        connect(button, &QPushButton::clicked, this, [this, i] { OnCodeButton(i); });
        m_codeButtons[i] = button;
    }
    // The hidden buttons keep their array entries and connections, so OnCodeButton still works for
    // 33 and 34 when called directly.
    m_codeButtons[kButtonLess]->hide();
    m_codeButtons[kButtonGreater]->hide();
    top->addLayout(grid);

    top->addWidget(new QLabel(U(u8"HEX 入力(00～ff）"), this));
    auto* hexRow = new QHBoxLayout;
    m_hexEdit = new CHexEdit(this);
    m_hexEdit->setObjectName(QStringLiteral("hexEdit"));
    m_hexEdit->setMaximumWidth(m_hexEdit->fontMetrics().horizontalAdvance(QStringLiteral("0000")) +
                               16);
    m_sendButton = new QPushButton(U(u8"送信"), this);
    m_directSend = new QCheckBox(U(u8"直接送信"), this);
    hexRow->addWidget(m_hexEdit);
    hexRow->addWidget(m_sendButton);
    hexRow->addWidget(m_directSend);
    hexRow->addStretch();
    top->addLayout(hexRow);
    connect(m_sendButton, &QPushButton::clicked, this, &CCtrlCodeDlg::OnSendButton);
    // The signal is clicked, which setChecked does not emit, so filling the box in OnInitDialog
    // does not flip the frame's flag.
    connect(m_directSend, &QCheckBox::clicked, this, &CCtrlCodeDlg::OnDirectSendClicked);

    m_result = new QLabel(this);
    m_result->setObjectName(QStringLiteral("result"));
    top->addWidget(m_result);

    auto* help = new QLabel(U(u8"送信ウィンドウの文字列の上をダブルクリックすれば\n"
                              "その行の文字列を送信します\n"
                              "\n"
                              "文字列に< >で括った上記の制御文字（大文字）、および\n"
                              "小文字の１６進コードを含めることができます\n"
                              "\n"
                              "<NUL>  <ENQ>  <00>  <8f>  <ff>"),
                            this);
    help->setTextFormat(Qt::PlainText);
    top->addWidget(help);

    // Present for Enter and Escape, as a dialog's OK and Cancel, but never shown.
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    auto* cancel = new QPushButton(U(u8"ｷｬﾝｾﾙ"), this);
    ok->setDefault(true);
    ok->hide();
    cancel->hide();
    connect(ok, &QPushButton::clicked, this, &CCtrlCodeDlg::accept);
    connect(cancel, &QPushButton::clicked, this, &CCtrlCodeDlg::reject);
}

// Needs the widgets from BuildLayout, so it runs after it. Without a registered frame the box
// starts unticked.
void CCtrlCodeDlg::OnInitDialog() {
    const FrameAccess* frame = GetFrameAccess();
    m_directSend->setChecked(frame && frame->IsCtrlDirectSend());
    PlaceBesideFrame(this, 0, 30);
}

// Returns true when the caller must stop; the operator has then already seen the message, so
// callers just return.
bool CCtrlCodeDlg::RefuseClosedPort() const {
    if (GetComPort(GetMainComNo()).IsOpen())
        return false;
    AppMessageBox(Cp932(u8"このポートは有効ではありません　!! "));
    return true;
}

// Appends the code's token to the send view and, with direct send ticked,
// writes the byte to the main port.
void CCtrlCodeDlg::PutCode(std::uint8_t code) {
    CTxComView* view = GetTxComView();
    if (view)
        view->AppendCodeText(&code);
    // With the box unticked the work ends here: the token is in the view, but nothing is
    // transmitted and the result text keeps its earlier content.
    if (!m_directSend->isChecked())
        return;
    // A failed one-byte write is not reported; the result text still names it.
    // Through the view's sender, so the byte never overtakes a text send still
    // under way.
    if (view)
        view->SendDirect(code);
    else
        GetComPort(GetMainComNo()).WriteByte(&code);
    // Brings the dialog back to the front and returns the focus to the child that last held it, or
    // to the dialog itself if there is none, so that the operator can go on entering codes.
    activateWindow();
    if (QWidget* w = focusWidget())
        w->setFocus();
    else
        setFocus();
    m_result->setText(cp932::ToQString(ResultText(code)));
}

void CCtrlCodeDlg::OnCodeButton(int index) {
    const int code = CodeOfButton(index);
    // The code is tested first, so an index outside 0 to 34 is ignored without a message box even
    // when the port is closed.
    if (code < 0 || RefuseClosedPort())
        return;
    PutCode(static_cast<std::uint8_t>(code));
}

void CCtrlCodeDlg::OnSendButton() {
    if (RefuseClosedPort())
        return;
    // The field counts in the bytes of the text; after the field's own
    // filtering only ASCII digits can be there.
    const std::string digits = cp932::FromQString(m_hexEdit->text());
    // Typing cannot get past two digits, but setText is not filtered. Selecting the whole text
    // lets the next typed digit replace it.
    if (digits.size() > 2) {
        AppMessageBox(Cp932(u8"２桁以内で設定してください !!"));
        m_hexEdit->setFocus();
        m_hexEdit->selectAll();
        return;
    }
    // An empty field sends nothing and shows no message.
    if (digits.empty())
        return;
    // One digit is the value itself, so "7" gives 7. With two, the first is the high half: "1b"
    // gives 16 * 1 + 11 = 27, which is 0x1b. HexDigitValue knows only lower-case letters, which is
    // how the field stores them.
    int value = HexDigitValue(digits[0]);
    if (digits.size() == 2)
        value = 16 * value + HexDigitValue(digits[1]);
    PutCode(static_cast<std::uint8_t>(value & 0xff));
}

// The flag is inverted rather than copied from the box, which relies on the two having agreed
// before the click. PutCode reads the box, so without a frame a tick still takes effect but is not
// stored.
void CCtrlCodeDlg::OnDirectSendClicked() {
    if (FrameAccess* frame = GetFrameAccess())
        frame->SetCtrlDirectSend(!frame->IsCtrlDirectSend());
}

// Left empty on purpose: the inherited accept() would close the dialog.
void CCtrlCodeDlg::accept() {}

// QDialog also calls this for the close box. The inherited version is not called, so no rejected
// or finished signal is emitted.
void CCtrlCodeDlg::reject() {
    if (FrameAccess* frame = GetFrameAccess())
        frame->SetCtrlDlgShown(false);
    hide();
}

} // namespace ruvo
