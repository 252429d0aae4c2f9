#pragma once
// A stand-in for the main frame in the send-side tests: plain flags, the
// status texts recorded, and a widget to place dialogs beside. Registers
// itself as the frame while it lives.

#include "app/Cp932.h"
#include "frame/FrameAccess.h"

#include <QWidget>

#include <string>
#include <vector>

namespace ruvo::test {

class TestFrame : public FrameAccess {
public:
    TestFrame() { SetFrameAccess(this); }
    ~TestFrame() override { SetFrameAccess(nullptr); }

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
    QWidget* FrameWidget() override { return &window; }

    // The last status text in UTF-8 ("" when none).
    std::string LastStatusUtf8() const {
        return statusTexts.empty() ? std::string() : Cp932ToUtf8(statusTexts.back());
    }

    bool lineMonitor = false;
    bool hexFromRxView = true;
    bool sendDlgShown = false;
    bool ctrlDlgShown = false;
    bool ctrlDirectSend = false;
    std::vector<std::string> statusTexts;
    QWidget window;
};

} // namespace ruvo::test
