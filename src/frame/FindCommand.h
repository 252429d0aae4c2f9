#pragma once
// Find in the panes: "検索(&F)..." (Ctrl+F) asks for the query in the find
// dialog and finds it, "次を検索(&N)" (F3) finds the last query again (with
// none yet, it asks). Both act on the focused pane (the view that has the
// focus or had it last) and are enabled while it holds text.
//
// The query is looked for in the pane's bytes as shown (edit/ByteFind.h),
// from the selection on (forward from its end, backward from its start),
// round the end of the text once. A text is taken in CP932. A byte sequence
// written as hexadecimal is looked for as the pane shows those bytes: in a
// pane of received data as their cells in the display form on show ("0d 0a "
// in the HEX form, CR LF itself in the text form), in the send view as the
// bytes themselves. The match is selected and scrolled into view; a pane of
// received data then holds the selection against new data
// (PaneDisplaySink::HoldSelection) and follows again once the operator
// selects something else. Going round the end says so in the status bar; no
// match says so in a message box. UI thread only.

#include "frame/FindDlg.h"

#include <string>

namespace ruvo {

class CEditView;
class CMainFrame;
class CommandMap;
class PaneDisplaySink;

class FindCommand {
public:
    explicit FindCommand(CMainFrame& frame);

    // Registers both commands with their state rules.
    void Register(CommandMap& map);

    void OnFind();
    void OnFindNext();
    // Looks for the query in the focused pane; false when it holds none
    // (after the message).
    bool Find(const CFindDlg::Query& query);
    const CFindDlg::Query& LastQuery() const { return m_last; }

private:
    CEditView* FocusedPane() const;
    // The sink of a pane that shows received data now; nullptr for the send
    // view in normal mode.
    PaneDisplaySink* ReceiveSinkOf(const CEditView* pane) const;
    // The bytes to look for in pane (empty: none, the hexadecimal is not valid).
    std::string PatternFor(const CFindDlg::Query& query, const CEditView* pane) const;
    // What the dialog starts with: the last query, or the selection of one line.
    CFindDlg::Query FirstQuery(const CEditView* pane) const;

    CMainFrame& m_frame;
    CFindDlg::Query m_last;
    bool m_bHaveLast = false;
};

} // namespace ruvo
