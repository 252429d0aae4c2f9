/*
 * Converts a copy of the recorded requests, so the recorder's lock is not held during the
 * conversion.
 */
#include "MessageRecorder.h"

#include "base/Cp932.h"

namespace ruvo::test {

std::vector<std::string> MessageRecorder::TextsUtf8() const {
    std::vector<std::string> texts;
    for (const MessageRequest& request : Requests()) {
        texts.push_back(Cp932ToUtf8(request.text));
    }
    return texts;
}

} // namespace ruvo::test
