/*
 * Binds the communication test command to the frame and runs its dialog, after two checks of the
 * main port that each end the command early.
 */
#include "frame/CommTestCommand.h"

#include "base/Cp932.h"
#include "base/MessageBoxService.h"
#include "commtest/CommTestDlg.h"
#include "frame/MainFrame.h"
#include "port/ComPort.h"
#include "resources/CommandIds.h"
#include "send/TxComView.h"
#include "ui/ModalUi.h"

namespace ruvo {

namespace {

constexpr WORD kFlowXonXoff = 1;

} // namespace

void RegisterCommTestCommand(CMainFrame& frame) {
    // The handler keeps a reference, so the frame must outlive this entry.
    frame.FrameCommands().On(ID_COMM_TEST, [&frame] { RunCommTest(frame); });
}

void RunCommTest(CMainFrame& frame) {
    if (frame.RefuseClosedMainPort())
        return;
    if (GetComPort(GetMainComNo()).GetFlowKind() == kFlowXonXoff) {
        AppMessageBox(Cp932(u8" Xon/Xoff フロー制御時　はサポートしていません。"));
        return;
    }
    {
        // The frames join the send view's sends on its one writer of the port.
        CTxComView* view = frame.TxView();
        CCommTestDlg dialog(view ? view->Sender() : nullptr, &frame);
        GetModalUi().Exec(dialog);
    }
    frame.ClearSubWindow();
}

} // namespace ruvo
