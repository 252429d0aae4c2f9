#pragma once
// Line monitor mode of the main window: the toggle (command 32794) with its two
// questions, the display stop (32795), and the state rules of the commands
// that depend on the mode (32794, 32795; the dialog, test, transfer and bar
// commands keep their rules where they are registered).
//
// Entering: asks, presses the button, hides the main tool bar, clears the main
// and the sub window; leaving: asks, releases the button, shows the main tool
// bar. Then, in both directions: both communication threads are stopped and
// awaited, the signal status bar is toggled as its View-menu command does, the
// sub port controls are shown or hidden and the sub combo box shows the sub
// port number; on: the sub port takes the main port's settings and is opened
// ("Sub Port", or the beep and "XXXXXX"), the mode flag is set and both line
// monitor threads are started (also when the sub port failed); off: the sub
// port is closed unless its number is the main port's, the normal thread is
// started and the mode flag cleared. The capture is told of the mode before
// the sub port opens and after it has closed.
//
// Re-entry: the questions and the waits serve the event loop; a toggle asked
// for while one is under way is ignored, and so is the main tool bar part of
// the display stop's state rule, which would judge the bars by a mode flag
// that changes only at the end of the switch. UI thread only.

namespace ruvo {

class CMainFrame;
class CmdUI;
class CommandMap;

class LineMonitorMode {
public:
    explicit LineMonitorMode(CMainFrame& frame);

    // Registers 32794 and 32795 with their state rules.
    void Register(CommandMap& map);

    void OnLineMonitor();
    void OnDispStop();

private:
    bool AskEnter();
    bool AskLeave();
    void SwitchThreads(bool on);
    void EnterPorts();
    void LeavePorts();
    void UpdateDispStop(CmdUI& ui);

    CMainFrame& m_frame;
    bool m_bSwitching = false;
};

} // namespace ruvo
