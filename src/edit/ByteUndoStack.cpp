/*
 * Keeps two stacks of byte changes and moves a step from one to the other as it is undone or
 * redone. A recorded step first empties the redo side, then either grows the step on top of the
 * undo side or is pushed as a new one. Changing the text itself is left to the caller.
 */
#include "edit/ByteUndoStack.h"

#include <utility>

namespace ruvo {

void ByteUndoStack::Record(Step step) {
    m_redo.clear();
    if (!Merge(step)) {
        m_undo.push_back(std::move(step));
    }
}

bool ByteUndoStack::Merge(const Step& step) {
    if (m_undo.empty() || !m_undo.back().typing || !step.typing) {
        return false;
    }
    Step& last = m_undo.back();
    const bool lastInserted = !last.added.empty();
    // A break starts a new step, and text typed right behind it can join that step.
    const bool breakTyped = step.added.find('\n') != std::string::npos;
    if (step.removed.empty() && !step.added.empty() && lastInserted && !breakTyped &&
        last.pos + static_cast<int>(last.added.size()) == step.pos) {
        last.added += step.added; // typing on
        return true;
    }
    if (!step.added.empty() || lastInserted) {
        return false;
    }
    if (step.pos == last.pos) { // Delete again
        last.removed += step.removed;
        return true;
    }
    // With "b" removed at 5, a step removing "a" at 4 fits, since 4 + 1 is 5: the merged step
    // removes "ab" at 4.
    if (step.pos + static_cast<int>(step.removed.size()) == last.pos) { // Backspace
        last.removed.insert(0, step.removed);
        last.pos = step.pos;
        return true;
    }
    return false;
}

std::optional<ByteUndoStack::Step> ByteUndoStack::Undo() {
    if (m_undo.empty()) {
        return std::nullopt;
    }
    Step step = std::move(m_undo.back());
    m_undo.pop_back();
    // Cleared before the copy is made, so the step stays closed to merging after a redo too.
    step.typing = false;
    m_redo.push_back(step);
    return step;
}

std::optional<ByteUndoStack::Step> ByteUndoStack::Redo() {
    if (m_redo.empty()) {
        return std::nullopt;
    }
    Step step = std::move(m_redo.back());
    m_redo.pop_back();
    m_undo.push_back(step);
    return step;
}

void ByteUndoStack::Clear() {
    m_undo.clear();
    m_redo.clear();
}

} // namespace ruvo
