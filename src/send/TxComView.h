#pragma once
// The send view: the editable pane in which the operator writes what goes to
// the main port, with the three send options and the four sends.
//
// A send cuts its text out of the view (the line of the caret, the block of
// non-empty lines around it, the selection, or everything), turns tokens such
// as <STX> into bytes when m_bCtrlCode is set, appends CR LF when m_bCrLfAdd
// is set (not for the whole-text send), writes the bytes to the main port and
// puts the result into the status bar ("送信エラー" when the write failed).
// The write itself is done by the view's sender thread (SendQueue.h), in the
// order of the sends, on the main port of the moment the send was given. A
// send waits up to kReportWait for its write: a send that is done by then has
// its status text in place when the call returns; a longer one returns at once
// and its status text follows when the write ends, after those of earlier
// sends. Destroying the view drops what is still queued and reports nothing
// more (see SendQueue::Stop: a write that the line holds is failed by closing
// its port).
// Lines are displayed lines: a wrapped line counts as several, and a line send
// while a selection exists sends the whole displayed line of the selection's
// start. Data longer than 65535 bytes goes out whole, in consecutive blocks of
// at most 65535 bytes; the status text counts every byte, and a failed block
// ends the send with "送信エラー".
//
// With m_bCrSend set, an Enter that types CR (alone or with Shift) sends the
// caret's line before it breaks it; Ctrl+Enter types no CR and only breaks the
// line. What the operator types or pastes takes the JIS forms of input methods
// as their CP932 codes (CEditView::SetInputTakesJisForms), and a paste refused
// for a character without a CP932 form says so in the status bar.
//
// In line monitor mode the view shows what the main port receives (the main
// channel's thread feeds it through the pane display sink registered for
// DisplayPane::Send), refuses typing and right-button presses, and offers the
// HEX display of selected received bytes.
//
// Failures are reported to the operator by message boxes with the fixed texts
// or by the status text; nothing is thrown. The single instance is reached
// through GetTxComView(). UI thread only.

#include "base/WinTypes.h"
#include "edit/EditView.h"
#include "ui/CommandMap.h"

#include <chrono>
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

namespace ruvo {

class PaneDisplaySink;
class SendQueue;

class CTxComView : public CEditView, public CommandMap {
    Q_OBJECT
public:
    // The most bytes one port write carries (the port's 16-bit block size).
    static constexpr std::size_t kMaxBlock = 65535;
    // How long a send waits for its write before it leaves the status text to
    // the end of the write.
    static constexpr std::chrono::milliseconds kReportWait{100};

    explicit CTxComView(QWidget* parent = nullptr);
    ~CTxComView() override;

    // The three send options, 0 or 1. A setter stores its value as 0 or 1 and
    // returns what it stored.
    BOOL GetCrLfAdd() const { return m_bCrLfAdd; }
    BOOL SetCrLfAdd(BOOL on) { return m_bCrLfAdd = on ? 1 : 0; }
    BOOL GetCtrlCode() const { return m_bCtrlCode; }
    BOOL SetCtrlCode(BOOL on) { return m_bCtrlCode = on ? 1 : 0; }
    BOOL GetCrSend() const { return m_bCrSend; }
    BOOL SetCrSend(BOOL on) { return m_bCrSend = on ? 1 : 0; }

    // The four sends; each reports to the operator by itself.
    void SendLine();
    void SendBlock();
    void SendSelection();
    void SendAll();

    // Appends the character-name form of the byte at p ("<STX>", "<DEL>",
    // "A", "<8f>") at the end of the text; the caret stays after it.
    void AppendCodeText(const BYTE* p);
    // Writes one byte to the main port after every send still queued, without
    // waiting and without a status text (the control-code dialog's direct
    // send). A failed write is not reported.
    void SendDirect(BYTE code);
    // The view's sender thread, for other writers of the main port that must
    // keep their bytes in order with the sends (the communication test).
    std::shared_ptr<SendQueue> Sender() const { return m_sendQueue; }

    // The HEX display command and its state rule (line monitor mode only);
    // ShowSelectionHex (receive/HexDispDlg.h) runs it.
    void OnHexDisp();
    bool CanHexDisp() const;

    // The display sink of this pane: line monitor mode shows the main port's
    // data here.
    PaneDisplaySink* Sink() const { return m_sink.get(); }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    // The commands this view handles, in its command map: the HEX display,
    // the state of File Open, and the edit commands.
    void RegisterCommands();
    // Writes data to the main port in blocks of at most kMaxBlock bytes and
    // reports: successText when every byte went out, "送信エラー" otherwise.
    void WriteAndReport(const std::string& data, const std::string& successText);
    // Puts text into the status bar through the event queue, behind the
    // reports already posted.
    void PostReport(const std::string& text);
    // The bytes to send for text: its tokens converted when m_bCtrlCode is set.
    std::string SendData(std::string_view text) const;
    // Length of displayed line `line` (whole line, break not counted).
    int WholeLineLength(int line) const;
    bool RefuseInLineMonitor();
    // Whether the clipboard holds something to paste, asked when it changes
    // (QClipboard::dataChanged) rather than at every state refresh, which on
    // X11 would ask the display server each time.
    void RefreshPastable();

    BOOL m_bCrLfAdd = 0;
    BOOL m_bCtrlCode = 1;
    BOOL m_bCrSend = 0;
    std::unique_ptr<PaneDisplaySink> m_sink;
    std::shared_ptr<SendQueue> m_sendQueue;
    int m_lateReports = 0; // reports handed to the event queue, not yet shown
    bool m_bClosing = false;
    bool m_bPastable = false;
};

// The single send view, or nullptr while none exists.
CTxComView* GetTxComView();

} // namespace ruvo
