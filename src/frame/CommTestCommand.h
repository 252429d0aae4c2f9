#pragma once
// The frame's communication test command (32777): refuses a main port that is
// not open ("このポートは有効ではありません　！！  ") and XON/XOFF flow
// control (" Xon/Xoff フロー制御時　はサポートしていません。"), otherwise runs
// the communication test dialog modally (ui/ModalUi.h) with the send view's
// sender thread, and empties the sub window when it returns. The command's
// state rule (enabled only while line monitor mode is off) is the frame's.

namespace ruvo {

class CMainFrame;

// Binds the command to RunCommTest in the frame's command map.
void RegisterCommTestCommand(CMainFrame& frame);
void RunCommTest(CMainFrame& frame);

} // namespace ruvo
