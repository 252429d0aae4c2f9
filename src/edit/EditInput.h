#pragma once
// What a pane takes from the operator (typed, composed, pasted or dropped
// text) and in which form. With only-CP932 on, input that holds a character
// without a CP932 form is refused whole, so the pane's text always has a byte
// form; with JIS forms on, the JIS forms that input methods produce for a few
// characters enter as the characters CP932 writes for them
// (cp932::WithCp932Forms). A byte limit refuses input that would make the
// text longer than the limit. These are the rules only: Check says whether
// text may enter and, if not, why (Verdict); the view's input events apply
// them (InputEvents.h). UI thread only.

#include <QString>

#include <string>

namespace ruvo {

class EditInput {
public:
    static constexpr int kNoLimit = 0x7FFFFFFF;
    enum class Verdict { Accepted, NoForm, OverLimit };

    void SetOnlyCp932(bool on) { m_onlyCp932 = on; }
    bool OnlyCp932() const { return m_onlyCp932; }
    void SetJisForms(bool on) { m_jisForms = on; }
    // 0 or less: no limit.
    void SetLimit(int bytes) { m_limit = bytes > 0 ? bytes : kNoLimit; }
    int Limit() const { return m_limit; }

    // Text as it enters the pane.
    QString Entering(const QString& text) const;
    // Whether `text` may enter in place of `replaced` bytes of a text of
    // `size` bytes.
    Verdict Check(const QString& text, int size, int replaced) const;
    // The status text (CP932) that says why `text` was refused for want of a
    // form: it names the first such character by its code point, since the
    // character itself cannot be written in CP932.
    std::string NoFormText(const QString& text) const;

private:
    bool m_onlyCp932 = false;
    bool m_jisForms = false;
    int m_limit = kNoLimit;
};

} // namespace ruvo
