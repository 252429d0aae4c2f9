#include "receive/RxComView.h"

#include "app/Cp932.h"
#include "app/MessageBoxService.h"
#include "frame/FrameAccess.h"
#include "receive/CommChannel.h"
#include "receive/DispMode.h"
#include "receive/DisplaySink.h"
#include "receive/PaneDisplaySink.h"
#include "resources/CommandIds.h"
#include "send/HexDispDlg.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMouseEvent>

namespace ruvo {

namespace {

CRxComView* g_rxComView = nullptr;

CRxComView::HexDispRunner& HexDispRunnerSlot() {
    static CRxComView::HexDispRunner runner;
    return runner;
}

bool IsHexOrCharMode(WORD mode) {
    return mode == DISP_HEX || mode == DISP_CHAR;
}

} // namespace

CRxComView* GetRxComView() {
    return g_rxComView;
}

void CRxComView::SetHexDispRunner(HexDispRunner runner) {
    HexDispRunnerSlot() = std::move(runner);
}

CRxComView::CRxComView(QWidget* parent)
    : CEditView(parent), m_sink(new PaneDisplaySink(this, this)) {
    g_rxComView = this;
    setAcceptDrops(false);
    // Typed text is discarded, composed text as well.
    setAttribute(Qt::WA_InputMethodEnabled, false);
    SetDisplaySink(DisplayPane::Receive, m_sink);
}

CRxComView::~CRxComView() {
    if (GetDisplaySink(DisplayPane::Receive) == m_sink) {
        SetDisplaySink(DisplayPane::Receive, nullptr);
    }
    if (g_rxComView == this) {
        g_rxComView = nullptr;
    }
}

void CRxComView::OnInitialUpdate() {
    CCommChannel& channel = GetMainChannel();
    if (channel.m_pCommThread.IsRunning()) {
        return; // one thread per channel: the running one goes on
    }
    channel.StartCommThread();
}

// ---------------------------------------------------------------- HEX display

bool CRxComView::CanHexDisp() const {
    if (IsHexOrCharMode(GetMainChannel().GetDispMode())) {
        return false;
    }
    int start = 0, end = 0;
    GetSel(start, end);
    return start != end;
}

void CRxComView::OnHexDisp() {
    FrameAccess* frame = GetFrameAccess();
    CCommChannel& channel =
        (frame != nullptr && frame->IsLineMonitor()) ? GetSubChannel() : GetMainChannel();
    const WORD mode = channel.GetDispMode();
    if (IsHexOrCharMode(mode)) {
        AppMessageBox(Cp932(u8"このモードでは、サポートしていません !!  "));
        return;
    }
    int startPos = 0, endPos = 0;
    GetSel(startPos, endPos);
    // A position of the view continues the whole text from where the view's
    // text starts; in DISP_TEXT2 each received byte takes two positions.
    auto toIndex = [this, mode](int pos) {
        std::size_t whole = GetTextStart() + static_cast<std::size_t>(pos);
        if (mode == DISP_TEXT2) {
            whole = (whole + (whole & 1)) / 2;
        }
        return whole;
    };
    const std::size_t start = toIndex(startPos);
    const std::size_t end = toIndex(endPos);
    if (start == end) {
        AppMessageBox(Cp932(u8"文字列が選択されていません ！! "));
        return;
    }
    if (!channel.SetSelHexFromRxData(start, end)) {
        AppMessageBox(Cp932(u8"受信データではありません！"));
        return;
    }
    if (frame != nullptr) {
        frame->SetHexFromRxView(true);
    }
    CHexDispDlg dialog;
    if (const HexDispRunner& runner = HexDispRunnerSlot()) {
        runner(dialog);
    } else {
        dialog.exec();
    }
}

// ---------------------------------------------------------------- commands

bool CRxComView::OnCmdMsg(int id) {
    switch (id) {
    case ID_HEX_DISP:
        OnHexDisp();
        return true;
    case ID_EDIT_UNDO:
        Undo();
        return true;
    default:
        return false;
    }
}

bool CRxComView::OnUpdateCmd(int id, CmdUI& ui) {
    switch (id) {
    case ID_HEX_DISP:
        OnUpdateHexDisp(ui);
        return true;
    case ID_EDIT_UNDO:
        ui.Enable(CanUndo());
        return true;
    case ID_EDIT_CUT:
    case ID_EDIT_COPY:
    case ID_EDIT_PASTE:
    case ID_FILE_OPEN:
        ui.Enable(false);
        return true;
    default:
        return false;
    }
}

// ---------------------------------------------------------------- input

void CRxComView::keyPressEvent(QKeyEvent* event) {
    if (event->matches(QKeySequence::Undo) || event->matches(QKeySequence::Redo)) {
        CEditView::keyPressEvent(event);
        return;
    }
    if (event->matches(QKeySequence::Copy) || event->matches(QKeySequence::Cut) ||
        event->matches(QKeySequence::Paste)) {
        event->accept(); // disabled in this view
        return;
    }
    if (event->key() == Qt::Key_Delete && !(event->modifiers() & Qt::ShiftModifier)) {
        CEditView::keyPressEvent(event);
        return;
    }
    if (!event->text().isEmpty()) {
        event->accept(); // a typed character: discarded
        return;
    }
    CEditView::keyPressEvent(event); // caret movement and selection
}

void CRxComView::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::RightButton) {
        event->accept();
        return;
    }
    CEditView::mousePressEvent(event);
}

void CRxComView::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::RightButton) {
        event->accept();
        return;
    }
    CEditView::mouseReleaseEvent(event);
}

void CRxComView::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() == Qt::RightButton) {
        event->accept();
        return;
    }
    CEditView::mouseDoubleClickEvent(event);
}

void CRxComView::contextMenuEvent(QContextMenuEvent* event) {
    event->accept();
}

bool CRxComView::canInsertFromMimeData(const QMimeData* /*source*/) const {
    return false;
}

void CRxComView::insertFromMimeData(const QMimeData* /*source*/) {}

} // namespace ruvo
