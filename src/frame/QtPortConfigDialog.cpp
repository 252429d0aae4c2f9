#include "frame/QtPortConfigDialog.h"

#include "frame/PortParamDlg.h"
#include "ui/FrameAccess.h"
#include "ui/ModalUi.h"

namespace ruvo {

bool QtPortConfigDialog::Edit(WORD portNo, DCB& dcb) {
    FrameAccess* frame = GetFrameAccess();
    CPortParamDlg dialog(portNo, dcb, frame ? frame->FrameWidget() : nullptr);
    if (GetModalUi().Exec(dialog) != QDialog::Accepted || !dialog.IsInputValid()) {
        return false;
    }
    dcb = dialog.Result();
    return true;
}

} // namespace ruvo
