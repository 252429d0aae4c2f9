#include "send/TxComView.h"

#include "base/Cp932.h"
#include "base/MessageBoxService.h"
#include "port/ComPort.h"
#include "receive/CommChannel.h"
#include "receive/DisplayConvert.h"
#include "receive/HexDispDlg.h"
#include "receive/PaneDisplaySink.h"
#include "resources/CommandIds.h"
#include "send/CtrlCode.h"
#include "send/SendQueue.h"
#include "ui/FrameAccess.h"

#include <QClipboard>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>

#include <cstdio>

namespace ruvo {

namespace {

CTxComView* g_txComView = nullptr;

FrameAccess* Frame() {
    return GetFrameAccess();
}

bool IsLineMonitor() {
    const FrameAccess* frame = Frame();
    return frame && frame->IsLineMonitor();
}

void SetStatusText(const std::string& text) {
    if (FrameAccess* frame = Frame())
        frame->SetStatusText(text);
}

const std::string& SentSuffix() {
    static const std::string suffix = " Byte  " + Cp932(u8"送信しました ");
    return suffix;
}

// "   %d Byte  送信しました "
std::string ByteCountText(std::size_t count) {
    return "   " + std::to_string(count) + SentSuffix();
}

// "Line No= %d,   %d Byte  送信しました "
std::string LineSentText(int line, std::size_t count) {
    return "Line No= " + std::to_string(line) + ",   " + std::to_string(count) + SentSuffix();
}

// A key press the edit control would take as a typed character: printable
// text without a command modifier, or Enter, Backspace and Tab. Shortcuts
// (copy, paste, ...) and movement keys are not typing.
bool IsTypedCharacter(const QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Backspace:
    case Qt::Key_Tab:
        return true;
    default:
        break;
    }
    if (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return false;
    const QString text = event->text();
    return !text.isEmpty() && text.at(0).isPrint();
}

// Enter as the key that types CR. With Ctrl it types no CR (an edit control
// gets LF and only breaks the line), with Alt or Meta no character at all.
bool IsEnterCr(const QKeyEvent* event) {
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    return enter &&
           !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
}

} // namespace

CTxComView* GetTxComView() {
    return g_txComView;
}

CTxComView::CTxComView(QWidget* parent) : CEditView(parent) {
    g_txComView = this;
    SetMargins(kDefaultMargin, kDefaultMargin);
    // What the operator writes must have a byte form to be sent.
    SetInputAcceptsOnlyCp932(true);
    // Input methods write a few characters in their JIS forms; the peer reads
    // the CP932 codes of the same characters.
    SetInputTakesJisForms(true);
    connect(this, &CEditView::inputRefused, this,
            [](const std::string& reason) { SetStatusText(reason); });
    m_sink = std::make_unique<PaneDisplaySink>(this);
    SetDisplaySink(DisplayPane::Send, m_sink.get());
    m_sendQueue = std::make_shared<SendQueue>();
    RegisterCommands();
    if (QClipboard* clipboard = QGuiApplication::clipboard()) {
        connect(clipboard, &QClipboard::dataChanged, this, &CTxComView::RefreshPastable);
    }
    RefreshPastable();
}

void CTxComView::RefreshPastable() {
    const QClipboard* clipboard = QGuiApplication::clipboard();
    const QMimeData* data = clipboard != nullptr ? clipboard->mimeData() : nullptr;
    m_bPastable = data != nullptr && canInsertFromMimeData(data);
}

CTxComView::~CTxComView() {
    // First, so that no write ends into a view that is going away; reports
    // already posted find m_bClosing set.
    m_bClosing = true;
    m_sendQueue->Stop();
    if (GetDisplaySink(DisplayPane::Send) == m_sink.get())
        SetDisplaySink(DisplayPane::Send, nullptr);
    if (g_txComView == this)
        g_txComView = nullptr;
}

// ---- sends ----

std::string CTxComView::SendData(std::string_view text) const {
    if (!m_bCtrlCode)
        return std::string(text);
    std::string data;
    ConvertCtrlCode(text, data, static_cast<int>(text.size()));
    return data;
}

int CTxComView::WholeLineLength(int line) const {
    const int first = LineIndex(line);
    return first < 0 ? 0 : LineLength(first);
}

void CTxComView::WriteAndReport(const std::string& data, const std::string& successText) {
    static_assert(kMaxBlock == SendQueue::kMaxBlock);
    if (m_bClosing)
        return;
    const std::string failureText = Cp932(u8"送信エラー");
    // Runs on the sender thread; the view outlives it (the destructor stops
    // the queue first).
    auto late = [this, successText, failureText](bool ok) {
        PostReport(ok ? successText : failureText);
    };
    const SendQueue::Outcome outcome =
        m_sendQueue->Send(GetMainComNo(), data, kReportWait, std::move(late));
    if (outcome == SendQueue::Outcome::Pending) {
        ++m_lateReports;
        return;
    }
    const std::string& text = outcome == SendQueue::Outcome::Sent ? successText : failureText;
    // An earlier send's text still on its way must not land after this one.
    if (m_lateReports > 0) {
        ++m_lateReports;
        PostReport(text);
    } else {
        SetStatusText(text);
    }
}

void CTxComView::PostReport(const std::string& text) {
    QMetaObject::invokeMethod(
        this,
        [this, text] {
            --m_lateReports;
            if (!m_bClosing)
                SetStatusText(text);
        },
        Qt::QueuedConnection);
}

void CTxComView::SendDirect(BYTE code) {
    if (!m_bClosing)
        m_sendQueue->SendByte(GetMainComNo(), code);
}

void CTxComView::SendLine() {
    // The whole displayed line of the caret (of the selection's start), so a
    // selection never cuts the line short.
    const int line = LineFromChar(-1);
    const std::string text =
        GetLine(line).substr(0, static_cast<std::size_t>(WholeLineLength(line)));
    std::string data = SendData(text);
    if (data.empty()) {
        AppMessageBox(Cp932(u8"文字がありません  !!   "));
        return;
    }
    if (m_bCrLfAdd)
        data += "\r\n";
    WriteAndReport(data, LineSentText(line, data.size()));
}

void CTxComView::SendSelection() {
    int start = 0;
    int end = 0;
    GetSel(start, end);
    if (start == end) {
        AppMessageBox(Cp932(u8"文字列が選択されていません ！! "));
        return;
    }
    // Only the selected bytes are converted: a token cut by the selection's
    // end goes out literally.
    const std::string_view selected = std::string_view(Text()).substr(
        static_cast<std::size_t>(start), static_cast<std::size_t>(end - start));
    std::string data = SendData(selected);
    if (m_bCrLfAdd)
        data += "\r\n";
    WriteAndReport(data, ByteCountText(data.size()));
}

void CTxComView::SendBlock() {
    const int line = LineFromChar(-1);
    if (WholeLineLength(line) == 0) {
        AppMessageBox(Cp932(u8"空行が選択されています　！！    "));
        return;
    }
    int first = line;
    while (first > 0 && WholeLineLength(first - 1) > 0)
        --first;
    int last = line;
    while (last + 1 < GetLineCount() && WholeLineLength(last + 1) > 0)
        ++last;

    // From the block's first character to the end of its last line's text:
    // just before the line break that ends it, or the end of the text.
    const int blockStart = LineIndex(first);
    const int blockEnd = LineIndex(last) + WholeLineLength(last);
    SetSel(blockStart, blockEnd);
    ScrollCaret();
    SendSelection();
    SetSel(blockEnd, blockEnd);
    ScrollCaret();
}

void CTxComView::SendAll() {
    const std::string data = SendData(Text());
    if (data.empty())
        return;
    WriteAndReport(data, ByteCountText(data.size()));
}

// ---- control codes ----

void CTxComView::AppendCodeText(const BYTE* p) {
    if (!p)
        return;
    std::string accumulated;
    std::string piece;
    ConvertChar(p, accumulated, piece, 1);
    while (!piece.empty() && piece.back() == ' ')
        piece.pop_back();
    SetSel(kMaxPos, kMaxPos);
    ScrollCaret();
    // The operator's own text: the insertion can be undone like typing.
    ReplaceSel(piece, true);
}

// ---- HEX display ----

bool CTxComView::CanHexDisp() const {
    if (!IsLineMonitor() || !HexDispServesMode(GetMainChannel().GetDispMode()))
        return false;
    int start = 0;
    int end = 0;
    GetSel(start, end);
    return start != end;
}

void CTxComView::OnHexDisp() {
    if (!IsLineMonitor()) {
        AppMessageBox(Cp932(u8"このモードでは、サポートしていません !! "));
        return;
    }
    int start = 0;
    int end = 0;
    GetSel(start, end);
    ShowSelectionHex(GetMainChannel(), GetTextStart(), start, end, false);
}

// ---- commands ----

void CTxComView::RegisterCommands() {
    On(ID_HEX_DISP, [this] { OnHexDisp(); });
    OnUpdate(ID_HEX_DISP, [this](CmdUI& ui) { ui.Enable(CanHexDisp()); });
    // Opening a file loads it into the active view; the document runs it.
    OnUpdate(ID_FILE_OPEN, [](CmdUI& ui) { ui.Enable(true); });
    On(ID_EDIT_UNDO, [this] { Undo(); });
    OnUpdate(ID_EDIT_UNDO, [this](CmdUI& ui) { ui.Enable(CanUndo()); });
    On(ID_EDIT_CUT, [this] { cut(); });
    On(ID_EDIT_COPY, [this] { copy(); });
    for (int id : {ID_EDIT_CUT, ID_EDIT_COPY})
        OnUpdate(id, [this](CmdUI& ui) { ui.Enable(textCursor().hasSelection()); });
    On(ID_EDIT_PASTE, [this] { paste(); });
    OnUpdate(ID_EDIT_PASTE, [this](CmdUI& ui) { ui.Enable(!isReadOnly() && m_bPastable); });
}

// ---- input ----

bool CTxComView::RefuseInLineMonitor() {
    if (!IsLineMonitor())
        return false;
    AppMessageBox(Cp932(u8"ラインモニタモードでは入力出来ません  !! "));
    return true;
}

void CTxComView::keyPressEvent(QKeyEvent* event) {
    if (IsTypedCharacter(event)) {
        if (RefuseInLineMonitor()) {
            event->accept();
            return;
        }
        // The line as it stands before the Enter splits it.
        if (IsEnterCr(event) && m_bCrSend)
            SendLine();
    }
    CEditView::keyPressEvent(event);
}

void CTxComView::inputMethodEvent(QInputMethodEvent* event) {
    if (!event->commitString().isEmpty() && RefuseInLineMonitor()) {
        // End the composition without taking what it produced.
        QInputMethodEvent ended(QString(), {});
        CEditView::inputMethodEvent(&ended);
        event->accept();
        return;
    }
    CEditView::inputMethodEvent(event);
}

void CTxComView::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        SetStatusText(Cp932(u8"ﾚﾃﾞｨ"));
    } else if (event->button() == Qt::RightButton && IsLineMonitor()) {
        event->accept();
        return;
    }
    CEditView::mousePressEvent(event);
}

void CTxComView::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        CEditView::mouseDoubleClickEvent(event);
        return;
    }
    // Never passed on: a double-click selects no word here.
    event->accept();
    const FrameAccess* frame = Frame();
    if (frame && frame->IsSendDlgShown())
        SendLine();
}

void CTxComView::contextMenuEvent(QContextMenuEvent* event) {
    // The menu of a right-button press goes with the press.
    if (event->reason() == QContextMenuEvent::Mouse && IsLineMonitor()) {
        event->accept();
        return;
    }
    CEditView::contextMenuEvent(event);
}

} // namespace ruvo
