#include "cli/TerminalMessages.h"

#include "cli/TerminalOutput.h"

#include <unistd.h>

namespace ruvo {

namespace {

std::mutex& SayMutex() {
    static std::mutex mutex;
    return mutex;
}

bool IsLeadByte(unsigned char b) {
    return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
}

// The text without the blanks a box frames it with: ASCII blanks and the
// ideographic space (0x81 0x40), found character by character, so the second
// byte of a double-byte character is never taken for one.
std::string_view Trimmed(std::string_view text) {
    std::size_t begin = 0;
    std::size_t end = 0; // the end of the last character that is no blank
    bool leading = true;
    for (std::size_t i = 0; i < text.size();) {
        const bool pair = IsLeadByte(static_cast<unsigned char>(text[i])) && i + 1 < text.size();
        const std::size_t width = pair ? 2 : 1;
        const std::string_view unit = text.substr(i, width);
        const bool blank = unit == " " || unit == "\t" || unit == "\x81\x40";
        if (!blank) {
            leading = false;
            end = i + width;
        } else if (leading) {
            begin = i + width;
        }
        i += width;
    }
    return end > begin ? text.substr(begin, end - begin) : std::string_view();
}

} // namespace

TerminalMessages::TerminalMessages() {
    SetMessageBoxService(this);
}

TerminalMessages::~TerminalMessages() {
    if (GetMessageBoxService() == this) {
        SetMessageBoxService(nullptr);
    }
}

std::string TerminalMessages::Worded(std::string_view cp932) {
    std::string text(Trimmed(cp932));
    for (char& c : text) {
        if (c == '\r' || c == '\n' || c == '\t') {
            c = ' ';
        }
    }
    return TerminalOutput::FromCp932(text);
}

MsgResult TerminalMessages::Show(const MessageRequest& request) {
    {
        std::lock_guard lock(m_mutex);
        if (m_held) {
            m_kept.push_back(request.text);
            return MsgResult::Ok;
        }
    }
    Say(Worded(request.text));
    return MsgResult::Ok;
}

void TerminalMessages::Hold(bool held) {
    std::lock_guard lock(m_mutex);
    m_held = held;
}

std::vector<std::string> TerminalMessages::Take() {
    std::lock_guard lock(m_mutex);
    std::vector<std::string> kept;
    kept.swap(m_kept);
    return kept;
}

void TerminalMessages::Say(std::string_view line) {
    std::string text = "ruvo-cli: ";
    text.append(line);
    text += '\n';
    std::lock_guard lock(SayMutex());
    TerminalOutput::WriteAll(STDERR_FILENO, text);
}

} // namespace ruvo
