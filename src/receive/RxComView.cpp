/*
 * Connects the receive pane to the rest of the program and filters what the user can do in it.
 * Construction publishes the view, registers its sink for the receive pane and fills its command
 * map; destruction takes back the view pointer and the sink. The initial update starts reception.
 * Key and mouse handlers pass on to CEditView what may move the caret, select, delete or undo, and
 * accept the rest without acting on it.
 */
#include "receive/RxComView.h"

#include "receive/CommChannel.h"
#include "receive/DisplaySink.h"
#include "receive/HexDispDlg.h"
#include "receive/PaneDisplaySink.h"
#include "resources/CommandIds.h"
#include "ui/FrameAccess.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMouseEvent>

namespace ruvo {

namespace {

CRxComView* g_rxComView = nullptr;

} // namespace

CRxComView* GetRxComView() {
    return g_rxComView;
}

CRxComView::CRxComView(QWidget* parent)
    : CEditView(parent), m_sink(new PaneDisplaySink(this, this)) {
    g_rxComView = this;
    setAcceptDrops(false);
    // Typed text is discarded, composed text as well.
    setAttribute(Qt::WA_InputMethodEnabled, false);
    SetDisplaySink(DisplayPane::Receive, m_sink);
    RegisterCommands();
}

CRxComView::~CRxComView() {
    // Withdraws the sink only if it is still the registered one, so a sink set for the pane in the
    // meantime stays in place.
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
    if (!HexDispServesMode(GetMainChannel().GetDispMode())) {
        return false;
    }
    int start = 0, end = 0;
    GetSel(start, end);
    return start != end;
}

void CRxComView::OnHexDisp() {
    const FrameAccess* frame = GetFrameAccess();
    CCommChannel& channel =
        (frame != nullptr && frame->IsLineMonitor()) ? GetSubChannel() : GetMainChannel();
    int start = 0, end = 0;
    GetSel(start, end);
    ShowSelectionHex(channel, GetTextStart(), start, end, true);
}

// ---------------------------------------------------------------- commands

void CRxComView::RegisterCommands() {
    // The handlers capture this, so they may run only while the view exists. The four ids at the
    // end get an update handler but no action.
    On(ID_HEX_DISP, [this] { OnHexDisp(); });
    OnUpdate(ID_HEX_DISP, [this](CmdUI& ui) { ui.Enable(CanHexDisp()); });
    On(ID_EDIT_UNDO, [this] { Undo(); });
    OnUpdate(ID_EDIT_UNDO, [this](CmdUI& ui) { ui.Enable(CanUndo()); });
    // Nothing is cut, copied, pasted or loaded into received data.
    for (int id : {ID_EDIT_CUT, ID_EDIT_COPY, ID_EDIT_PASTE, ID_FILE_OPEN})
        OnUpdate(id, [](CmdUI& ui) { ui.Enable(false); });
}

// ---------------------------------------------------------------- input

void CRxComView::keyPressEvent(QKeyEvent* event) {
    // The order of these tests matters: Undo and Delete can arrive with a control character as
    // their text, and the text test further down would discard them.
    if (event->matches(QKeySequence::Undo) || event->matches(QKeySequence::Redo)) {
        CEditView::keyPressEvent(event);
        return;
    }
    if (event->matches(QKeySequence::Copy) || event->matches(QKeySequence::Cut) ||
        event->matches(QKeySequence::Paste)) {
        event->accept(); // disabled in this view
        return;
    }
    // Shift+Delete is left out because it is a usual key for Cut; it must not remove the selection
    // here.
    if (event->key() == Qt::Key_Delete && !(event->modifiers() & Qt::ShiftModifier)) {
        CEditView::keyPressEvent(event);
        return;
    }
    // Backspace, Enter and Tab carry text too and end here, while the arrow keys carry none and
    // reach the base class.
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
    // Qt reports the second press of a double click through this handler instead of
    // mousePressEvent, so the right button has to be stopped here as well.
    if (event->button() == Qt::RightButton) {
        event->accept();
        return;
    }
    CEditView::mouseDoubleClickEvent(event);
}

void CRxComView::contextMenuEvent(QContextMenuEvent* event) {
    // The keyboard can ask for a context menu too, without any mouse button. Accepting the event
    // also keeps Qt from offering it to the parent widget.
    event->accept();
}

bool CRxComView::canInsertFromMimeData(const QMimeData* /*source*/) const {
    return false;
}

void CRxComView::insertFromMimeData(const QMimeData* /*source*/) {}

} // namespace ruvo
