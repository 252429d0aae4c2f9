#include "base/MessageBoxService.h"

#include "base/ServiceRegistry.h"

namespace ruvo {

namespace {

// With no service installed every box is answered at once with the default
// button, so a program without a GUI never blocks.
class DefaultAnswer final : public MessageBoxService {
public:
    MsgResult Show(const MessageRequest&) override { return MsgResult::Ok; }
};

constinit ServiceRegistry<MessageBoxService, DefaultAnswer> g_messageBoxServices;

} // namespace

void SetMessageBoxService(MessageBoxService* service) {
    g_messageBoxServices.Install(service);
}

MessageBoxService* GetMessageBoxService() {
    return g_messageBoxServices.Installed();
}

MsgResult ShowMessage(const MessageRequest& request) {
    return g_messageBoxServices.Current().Show(request);
}

// The caption stays empty, which stands for the application title. Without a service even a
// YesNoCancel box answers Ok.
MsgResult AppMessageBox(const std::string& textCp932, MsgIcon icon, MsgButtons buttons) {
    MessageRequest request;
    request.text = textCp932;
    request.icon = icon;
    request.buttons = buttons;
    return ShowMessage(request);
}

} // namespace ruvo
