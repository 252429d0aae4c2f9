#pragma once
// A stand-in for the main frame in tests that run panes, dialogs or the port
// selection without it: plain flags, the status texts recorded, and whatever
// frame widget the test chooses (none unless set). Registers itself as the
// frame while it lives.

#include "base/Cp932.h"
#include "ui/FrameAccess.h"

#include <string>
#include <vector>

namespace ruvo::test {

class FrameStandIn : public FrameAccess {
public:
    FrameStandIn() { SetFrameAccess(this); }
    ~FrameStandIn() override { SetFrameAccess(nullptr); }
    FrameStandIn(const FrameStandIn&) = delete;
    FrameStandIn& operator=(const FrameStandIn&) = delete;

    bool IsLineMonitor() const override { return lineMonitor; }
    void SetLineMonitor(bool on) override { lineMonitor = on; }
    bool IsHexFromRxView() const override { return hexFromRxView; }
    void SetHexFromRxView(bool fromRxView) override { hexFromRxView = fromRxView; }
    bool IsSendDlgShown() const override { return sendDlgShown; }
    void SetSendDlgShown(bool shown) override { sendDlgShown = shown; }
    bool IsCtrlDlgShown() const override { return ctrlDlgShown; }
    void SetCtrlDlgShown(bool shown) override { ctrlDlgShown = shown; }
    bool IsCtrlDirectSend() const override { return ctrlDirectSend; }
    void SetCtrlDirectSend(bool on) override { ctrlDirectSend = on; }
    void SetStatusText(const std::string& textCp932) override { statusTexts.push_back(textCp932); }
    QWidget* FrameWidget() override { return widget; }

    // The last status text in UTF-8 ("" when none).
    std::string LastStatusUtf8() const {
        return statusTexts.empty() ? std::string() : Cp932ToUtf8(statusTexts.back());
    }

    bool lineMonitor = false;
    bool hexFromRxView = false;
    bool sendDlgShown = false;
    bool ctrlDlgShown = false;
    bool ctrlDirectSend = false;
    std::vector<std::string> statusTexts; // CP932, oldest first
    QWidget* widget = nullptr;
};

} // namespace ruvo::test
