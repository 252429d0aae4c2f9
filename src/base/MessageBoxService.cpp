/*
 * Passes each request to the service held in one atomic pointer, loaded once per call so that the
 * test and the use agree.
 */
#include "base/MessageBoxService.h"

#include <atomic>

namespace ruvo {

namespace {
std::atomic<MessageBoxService*> g_service{nullptr};
}

void SetMessageBoxService(MessageBoxService* service) {
    g_service.store(service);
}

MessageBoxService* GetMessageBoxService() {
    return g_service.load();
}

MsgResult ShowMessage(const MessageRequest& request) {
    MessageBoxService* service = g_service.load();
    return service ? service->Show(request) : MsgResult::Ok;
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
