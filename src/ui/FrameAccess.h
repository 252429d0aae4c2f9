#pragma once
// What the panes and the modeless dialogs need of the main frame, without
// linking the frame: the main frame implements this and registers itself at
// construction; tests register a small stand-in.

#include <string>

class QWidget;

namespace ruvo {

class FrameAccess {
public:
    virtual ~FrameAccess() = default;

    virtual bool IsLineMonitor() const = 0;
    virtual void SetLineMonitor(bool on) = 0;
    virtual bool IsHexFromRxView() const = 0;
    virtual void SetHexFromRxView(bool fromRxView) = 0;
    virtual bool IsSendDlgShown() const = 0;
    virtual void SetSendDlgShown(bool shown) = 0;
    virtual bool IsCtrlDlgShown() const = 0;
    virtual void SetCtrlDlgShown(bool shown) = 0;
    virtual bool IsCtrlDirectSend() const = 0;
    virtual void SetCtrlDirectSend(bool on) = 0;

    // Puts a CP932 text into the status bar's message pane and redraws it at once.
    virtual void SetStatusText(const std::string& textCp932) = 0;

    // The main window, for placing dialogs beside it and owning message boxes.
    virtual QWidget* FrameWidget() = 0;
};

// The registered frame, or nullptr before the main frame exists.
FrameAccess* GetFrameAccess();
void SetFrameAccess(FrameAccess* frame);

} // namespace ruvo
