#pragma once
// The message boxes of the core on a terminal: each message goes to
// standard error as one line, "ruvo-cli: " and the text in the locale's
// encoding, without the blanks the boxes frame their texts with; a box is
// answered at once with its default button (OK). While held, messages are
// kept instead, for a command that words the outcome itself (a transfer's
// end, a port that would not open).
//
// Say() writes the program's own lines (UTF-8, as the system's reasons and
// the local file names are) the same way. Every member is safe from any
// thread; lines are never mixed.
//
// Installed as the message box service for its lifetime.

#include "base/MessageBoxService.h"

#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace ruvo {

class TerminalMessages final : public MessageBoxService {
public:
    TerminalMessages();
    ~TerminalMessages() override;
    TerminalMessages(const TerminalMessages&) = delete;
    TerminalMessages& operator=(const TerminalMessages&) = delete;

    MsgResult Show(const MessageRequest& request) override;

    void Hold(bool held);
    // The texts kept while held (CP932), oldest first; forgets them.
    std::vector<std::string> Take();

    // "ruvo-cli: <line>" on standard error.
    static void Say(std::string_view line);
    // A message of the core (CP932) as Say writes it: in the locale's
    // encoding, framing blanks gone, line breaks made blanks.
    static std::string Worded(std::string_view cp932);

private:
    std::mutex m_mutex;
    bool m_held = false;
    std::vector<std::string> m_kept;
};

} // namespace ruvo
