/*
 * Converts input to the form in which it enters the pane and judges that form, so a refusal and
 * the character it names refer to the converted text.
 */
#include "edit/EditInput.h"

#include "base/Cp932.h"
#include "ui/Cp932Codec.h"

#include <cstdio>

namespace ruvo {

QString EditInput::Entering(const QString& text) const {
    return m_jisForms ? cp932::WithCp932Forms(text) : text;
}

EditInput::Verdict EditInput::Check(const QString& text, int size, int replaced) const {
    const QString entering = Entering(text);
    if (m_onlyCp932 && !cp932::HasForm(entering)) {
        return Verdict::NoForm;
    }
    if (m_limit < kNoLimit) {
        // With size 10, 4 bytes replaced and two double-byte characters entering, after is 6 + 4 =
        // 10: accepted at a limit of 10, refused at 9.
        const std::size_t after =
            static_cast<std::size_t>(size - replaced) + cp932::EncodeWidgetText(entering).size();
        if (after > static_cast<std::size_t>(m_limit)) {
            return Verdict::OverLimit;
        }
    }
    return Verdict::Accepted;
}

std::string EditInput::NoFormText(const QString& text) const {
    char code[16];
    std::snprintf(code, sizeof code, "U+%04X",
                  static_cast<unsigned>(cp932::FirstWithoutForm(Entering(text))));
    return Cp932(u8"貼り付けできません： Shift-JIS (CP932) にない文字 ") + code +
           Cp932(u8" があります");
}

} // namespace ruvo
