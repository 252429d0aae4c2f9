/*
 * Runs the two find commands against the pane that is active at that moment. OnFind() prepares a
 * first query, shows the dialog and remembers the accepted query; OnFindNext() reuses it. Both end
 * in Find(), which turns the query into the bytes to look for, searches from the selection and
 * selects the match. Whether a pane has a receive sink decides how hexadecimal input is translated
 * and whether the selection is held.
 */
#include "frame/FindCommand.h"

#include "base/Cp932.h"
#include "base/MessageBoxService.h"
#include "edit/ByteFind.h"
#include "edit/EditView.h"
#include "frame/MainFrame.h"
#include "receive/CommChannel.h"
#include "receive/DisplayForm.h"
#include "receive/PaneDisplaySink.h"
#include "receive/RxComView.h"
#include "resources/CommandIds.h"
#include "send/TxComView.h"
#include "ui/CommandMap.h"
#include "ui/Cp932Codec.h"
#include "ui/ModalUi.h"

namespace ruvo {

namespace {

// The longest selection the dialog starts with.
constexpr int kLongestFirstText = 256;

} // namespace

FindCommand::FindCommand(CMainFrame& frame) : m_frame(frame) {}

void FindCommand::Register(CommandMap& map) {
    map.On(ID_EDIT_FIND, [this] { OnFind(); });
    map.On(ID_EDIT_REPEAT, [this] { OnFindNext(); });
    for (int id : {ID_EDIT_FIND, ID_EDIT_REPEAT}) {
        map.OnUpdate(id, [this](CmdUI& ui) {
            // The cast in FocusedPane() gives null when the active widget is missing or is no
            // CEditView, and the commands are then disabled.
            const CEditView* pane = FocusedPane();
            ui.Enable(pane != nullptr && pane->GetWindowTextLength() != 0);
        });
    }
}

CEditView* FindCommand::FocusedPane() const {
    return qobject_cast<CEditView*>(m_frame.ActiveViewWidget());
}

PaneDisplaySink* FindCommand::ReceiveSinkOf(const CEditView* pane) const {
    if (pane == m_frame.RxView())
        return m_frame.RxView()->Sink();
    // The send view counts as a receive pane only in line monitor mode, so the answer can change
    // while the program runs and is asked for anew each time.
    if (pane == m_frame.TxView() && m_frame.IsLineMonitor())
        return m_frame.TxView()->Sink();
    return nullptr;
}

std::string FindCommand::PatternFor(const CFindDlg::Query& query, const CEditView* pane) const {
    if (!query.hex)
        return cp932::FromQString(query.text);
    const std::optional<std::string> bytes = ByteFind::ParseHex(query.text.toStdString());
    if (!bytes)
        return {};
    if (ReceiveSinkOf(pane) == nullptr)
        return *bytes;
    // Both channels show the same form.
    const DisplayForm* form = FindDisplayForm(ShownDispMode(GetMainChannel().GetDispMode()));
    // The typed bytes go through the conversion of the current display form, so the pattern has
    // the same shape as the pane's text.
    std::string shown;
    form->convert(reinterpret_cast<const BYTE*>(bytes->data()), bytes->size(), shown);
    return shown;
}

CFindDlg::Query FindCommand::FirstQuery(const CEditView* pane) const {
    CFindDlg::Query query = m_last;
    // Only until a first query is accepted; afterwards the remembered hex setting applies.
    if (!m_bHaveLast) {
        // A pane in the HEX form is searched for bytes by default.
        query.hex = ReceiveSinkOf(pane) != nullptr &&
                    ShownDispMode(GetMainChannel().GetDispMode()) == DISP_HEX;
    }
    int start = 0;
    int end = 0;
    pane->GetSel(start, end);
    // An empty selection, or one over 256 bytes, leaves the last query's text in place, and so
    // does one that spans a line end.
    if (start < end && end - start <= kLongestFirstText) {
        const std::string selected = pane->Text().substr(start, end - start);
        if (selected.find_first_of("\r\n") == std::string::npos) {
            query.text = cp932::ToQString(selected).trimmed();
            // The selection can switch hex off but never on: with hex set, "0d 0a" keeps it, while
            // "OK" turns the query into a text search.
            query.hex = query.hex && ByteFind::ParseHex(selected).has_value();
        }
    }
    return query;
}

void FindCommand::OnFind() {
    CEditView* pane = FocusedPane();
    if (pane == nullptr)
        return;
    CFindDlg dialog(FirstQuery(pane), &m_frame);
    if (GetModalUi().Exec(dialog) != QDialog::Accepted)
        return;
    // Stored before the search, so that a query without a match can still be repeated. Cancelling
    // the dialog keeps the previous one.
    m_last = dialog.Result();
    m_bHaveLast = true;
    Find(m_last);
}

void FindCommand::OnFindNext() {
    if (!m_bHaveLast) {
        OnFind();
        return;
    }
    Find(m_last);
}

bool FindCommand::Find(const CFindDlg::Query& query) {
    CEditView* pane = FocusedPane();
    if (pane == nullptr)
        return false;
    const ByteFind find(PatternFor(query, pane), query.matchCase && !query.hex);
    int start = 0;
    int end = 0;
    pane->GetSel(start, end);
    // The pane's own division into characters: it decodes its pieces apart.
    const auto charStart = [pane](std::size_t pos) {
        const int byte = static_cast<int>(pos);
        return pane->ByteFromWidgetPos(pane->WidgetPosFromByte(byte)) == byte;
    };
    // With bytes 10 to 14 selected, the search starts at 14 going forward and at 10 going
    // backward, so a repeat moves past the current match.
    const std::optional<ByteFind::Match> match =
        find.Find(pane->Text(), static_cast<std::size_t>(query.forward ? end : start),
                  query.forward, charStart);
    // The selection stays unchanged when nothing is found.
    if (!match) {
        AppMessageBox(Cp932(u8"「") + cp932::FromQString(query.text) +
                          Cp932(u8"」が見つかりません。"),
                      MsgIcon::Information);
        return false;
    }
    pane->SetSel(static_cast<int>(match->start), static_cast<int>(match->end));
    pane->ScrollCaret();
    if (PaneDisplaySink* sink = ReceiveSinkOf(pane))
        sink->HoldSelection(static_cast<int>(match->start), static_cast<int>(match->end));
    if (match->wrapped) {
        m_frame.SetStatusText(Cp932(query.forward ? u8"末尾に達したので先頭から検索しました"
                                                  : u8"先頭に達したので末尾から検索しました"));
    }
    return true;
}

} // namespace ruvo
