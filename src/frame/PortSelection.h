#pragma once
// Port selection of the main window: the main and sub port selectors of the
// COM parameter bar, the start-up selection of the main port, the port number
// setters of the settings step and the communication parameters command.
//
// It holds the frame's main and sub port numbers (m_nMainPort, m_nSubPort)
// and changes the global numbers of the port layer together with them; the
// receive threads pick a new number up at their next pass, so no thread is
// stopped for a main port change. Every operation runs on the UI thread.
//
// Failures are told the operator's way: the fixed message boxes (through the
// message-box service), a beep of 700 Hz for 200 ms when a selector cannot
// open its port, " Invalid Com Port !!" on the status line or "XXXXXX" on the
// sub port label. After the box the reason (the port's LastError, worded by
// PortStatusText) goes to the status bar's message pane; it stays there
// until the next open, which puts the idle prompt "ﾚﾃﾞｨ" back when it goes
// well. A port number outside 1 to 24 never reaches the port table: the
// setters refuse it with " ポート　No　が　不正です　!!" and SelectMainPort
// replaces it by 1.
//
// The communication parameters command is not bound here: the owner binds
// command 32771 (the status line's double click runs that command) to
// OnCommParam.
//
// The selection handlers are not re-entrant: a sub port change waits for the
// receive threads, and that wait serves the event loop, where a second pick
// (key auto-repeat, the mouse wheel on a combo box) can arrive. Such a pick is
// kept, only the newest of each selector, and handled once the running
// handler has finished, so that its threads never run beside the new ones.
//
// The device behind each number is shown as the tool tip of the combo box
// entries and of the combo boxes themselves, as their status bar prompt, and
// beside the number in the opened lists.

#include "base/WinTypes.h"

#include <QObject>
#include <QString>

#include <string>
#include <utility>
#include <vector>

namespace ruvo {

class CComParamBar;

class PortSelection : public QObject {
    Q_OBJECT
public:
    static constexpr unsigned kBeepFreq = 700;
    static constexpr unsigned kBeepMs = 200;

    // Connects to the bar's selectors and status line; the frame is reached
    // through FrameAccess (line monitor flag, status bar, owner window).
    explicit PortSelection(CComParamBar* bar, QObject* parent = nullptr);
    ~PortSelection() override;

    WORD GetMainPortNo() const { return m_nMainPort; }
    WORD GetSubPortNo() const { return m_nSubPort; }
    // The sub port the operator last picked in the sub selector that opened;
    // 0 until one did.
    WORD GetPickedSubPortNo() const { return m_nPickedSubPort; }

    // The settings step: n outside 1..24 shows " ポート　No　が　不正です　!!"
    // and keeps the old number; otherwise stores it (the global numbers are
    // the settings step's own business).
    void SetMainPortNo(int n);
    void SetSubPortNo(int n);
    // Selects n in the main combo box, opens port n (no beep) and shows its
    // summary. n outside 1..24 is taken as 1.
    void SelectMainPort(int n);

    // Selection changes of combo boxes 1000 and 1004 (entry index, port - 1).
    void OnMainPortSelChange(int index);
    void OnSubPortSelChange(int index);
    // The communication parameters command (32771 and the status line's
    // double click). False when nothing was changed.
    bool OnCommParam();

    // Opens port n as the sub port (the sub selector's steps 5 and 6, also
    // used when line monitor mode is entered): on failure beeps, shows
    // "XXXXXX" and returns false; on success gives it the main port's
    // settings, shows "Sub Port" and returns true.
    bool OpenSubPort(WORD n);

    // The status line (1001): the main port's summary text.
    void UpdateStatusLine();
    // Tool tips and prompts naming the device of every COM number, and the
    // devices the opened lists show beside the numbers.
    void UpdateDeviceTips();
    // A device as the opened lists show it: its name in byIdDir (udev's
    // stable names) where it has one, else its path, URL or "loop"; "" for
    // none.
    static QString ListedDevice(const std::string& path,
                                const std::string& byIdDir = "/dev/serial/by-id");

    // The status-bar text (UTF-8, PortStatusText) that explains why port n
    // failed, or why an open port did not take its line settings ("" when
    // the port layer recorded no reason); it names our own other COM number
    // that holds the device, and the group to join where that helps.
    // wasOpen: the attempt failed because the port was open already.
    static std::string FailureReason(WORD n, bool wasOpen);

private:
    enum class Selector { Main, Sub };
    void RunPick(Selector selector, int index);
    void HandlePick(Selector selector, int index);
    void MainPortSelChange(int index);
    void SubPortSelChange(int index);
    bool OpenWithReason(WORD n, bool beep);
    void SetSubLabel(const QString& text);
    void ShowStatus(const std::string& textUtf8);

    CComParamBar* m_bar;
    // The selectors' own prompts and tool tips, which the device texts follow.
    QString m_mainPrompt;
    QString m_mainTip;
    QString m_subPrompt;
    QString m_subTip;
    WORD m_nMainPort = 1;
    WORD m_nSubPort = 2;
    WORD m_nPickedSubPort = 0;
    // The message pane shows the reason of the last open.
    bool m_bReasonShown = false;
    // A pick is being handled; the picks that came meanwhile, oldest first.
    bool m_bInPick = false;
    std::vector<std::pair<Selector, int>> m_pendingPicks;
};

} // namespace ruvo
