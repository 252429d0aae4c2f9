#pragma once
// The one way the core and the GUI put a message box in front of the operator.
//
// Texts are CP932 byte strings, like every text of the core. The GUI installs a
// service that shows a real QMessageBox on the UI thread; a call from a worker
// thread blocks only that worker until the box is dismissed. Tests install a
// recorder (tests/MessageRecorder.h) that answers at once.
//
// With no service installed, ShowMessage answers the default button (OK) so that a
// core program without a GUI never blocks.

#include <string>

namespace ruvo {

enum class MsgIcon { None, Stop, Exclamation, Question, Information };
enum class MsgButtons { Ok, OkCancel, YesNoCancel };
// A service answers Ok or Cancel to Ok/OkCancel boxes and Yes, No or Cancel to
// YesNoCancel boxes; a caller of a YesNoCancel box takes Ok as Yes.
enum class MsgResult { Ok, Cancel, Yes, No };

struct MessageRequest {
    std::string text;    // CP932
    std::string caption; // CP932; empty means the application title "Ruvo"
    MsgIcon icon = MsgIcon::None;
    MsgButtons buttons = MsgButtons::Ok;
    bool systemModal = false; // no owner window, above every other window
};

class MessageBoxService {
public:
    virtual ~MessageBoxService() = default;
    virtual MsgResult Show(const MessageRequest& request) = 0;
};

// Installs the service used from now on (nullptr: none). Not owned. Install it
// before any worker thread starts; it is read without a lock.
void SetMessageBoxService(MessageBoxService* service);
MessageBoxService* GetMessageBoxService();

// Shows through the installed service; with none, answers MsgResult::Ok.
MsgResult ShowMessage(const MessageRequest& request);

// A message box captioned with the application title, with an OK button.
MsgResult AppMessageBox(const std::string& textCp932, MsgIcon icon = MsgIcon::Exclamation,
                        MsgButtons buttons = MsgButtons::Ok);

} // namespace ruvo
