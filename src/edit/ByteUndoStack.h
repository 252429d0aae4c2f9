#pragma once
// The undo and redo history of an edit pane, kept in bytes: each step says
// which bytes stood at a byte position and which bytes replaced them, so
// taking a step back restores exactly the bytes that were there (undecodable
// ones and lone line ends included), whatever the widget showed of them.
//
// Steps the operator types merge as an edit control's do: typing on at the end
// of the last typed text (until a line break is typed), Delete again at the
// same place, Backspace again just before it. Any new step drops what could be
// redone. Nothing here fails. Not thread safe.

#include <optional>
#include <string>
#include <vector>

namespace ruvo {

class ByteUndoStack {
public:
    struct Step {
        int pos = 0;         // byte position of the change
        std::string removed; // bytes that were there
        std::string added;   // bytes put there
        bool typing = false; // may merge with the next typed or deleted bytes
    };

    void Record(Step step);
    bool CanUndo() const { return !m_undo.empty(); }
    bool CanRedo() const { return !m_redo.empty(); }
    // The step to take back (put `removed` where `added` stands at `pos`); it
    // moves to the redo side and merges with nothing any more.
    std::optional<Step> Undo();
    // The step to make again (put `added` where `removed` stands at `pos`); it
    // moves back to the undo side.
    std::optional<Step> Redo();
    void Clear();

private:
    // Merges step into the last one when it continues it.
    bool Merge(const Step& step);

    std::vector<Step> m_undo;
    std::vector<Step> m_redo;
};

} // namespace ruvo
