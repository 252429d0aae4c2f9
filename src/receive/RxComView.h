#pragma once
// The receive view: the pane that shows received data (the main port's, or the
// sub port's in line monitor mode), written only by the communication thread
// through the pane's display sink, never by typing.
//
// Input: characters typed into the view are discarded (Backspace, Enter, Tab
// and the control characters included), and so are the clipboard keys and
// the right mouse button (no context menu); the caret, selection by mouse or
// keyboard, Delete and undo work as in any edit view (the channel's texts are
// not affected). Nothing can be pasted or dropped into it.
//
// Commands: the HEX display (ID_HEX_DISP) and undo; Cut, Copy, Paste and File
// Open are disabled while this view is active. The view is a command map (its
// handlers registered at construction), a target of the frame's command table.
//
// There is exactly one receive view; GetRxComView() returns it (nullptr before
// it is built and after it is destroyed). Its display sink is registered for
// the receive pane while the view exists, so destroy the view only after the
// communication threads have ended. The three HEX display messages are its
// only failures.

#include "edit/EditView.h"
#include "ui/CommandMap.h"

namespace ruvo {

class PaneDisplaySink;

class CRxComView : public CEditView, public CommandMap {
    Q_OBJECT
public:
    explicit CRxComView(QWidget* parent = nullptr);
    ~CRxComView() override;

    // Starts the main channel's communication thread, unless a thread of the
    // main channel is already running (a repeated initial update, also in line
    // monitor mode): then that thread goes on and none is started.
    void OnInitialUpdate();

    // The HEX display of the selected received bytes (the sub channel's in
    // line monitor mode); ShowSelectionHex (receive/HexDispDlg.h) runs it.
    void OnHexDisp();
    // Enabled where the HEX display serves the display mode (HexDispServesMode),
    // and only with a non-empty selection.
    bool CanHexDisp() const;

    PaneDisplaySink* Sink() const { return m_sink; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    bool canInsertFromMimeData(const QMimeData* source) const override;
    void insertFromMimeData(const QMimeData* source) override;

private:
    void RegisterCommands();

    PaneDisplaySink* m_sink;
};

CRxComView* GetRxComView();

} // namespace ruvo
