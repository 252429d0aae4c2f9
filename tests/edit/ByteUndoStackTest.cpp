// The byte-level undo history on its own: which steps merge as an edit
// control's typing does, and how undo and redo hand the steps back.

#include "edit/ByteUndoStack.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using ruvo::ByteUndoStack;
using Step = ByteUndoStack::Step;

namespace {

// Takes steps back until Undo() returns an empty optional, so the result is ordered last step
// first and the stack has nothing left to undo.
std::vector<Step> UndoAll(ByteUndoStack& stack) {
    std::vector<Step> steps;
    while (auto step = stack.Undo()) {
        steps.push_back(*step);
    }
    return steps;
}

// Compares position, removed and added bytes but not the fourth field, which the expected steps
// leave out. The size assertion returns from this helper on a mismatch, so the loop never indexes
// past `want`.
void ExpectSteps(const std::vector<Step>& got, const std::vector<Step>& want, const char* what) {
    ASSERT_EQ(got.size(), want.size()) << what;
    for (std::size_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(got[i].pos, want[i].pos) << what << ", step " << i;
        EXPECT_EQ(got[i].removed, want[i].removed) << what << ", step " << i;
        EXPECT_EQ(got[i].added, want[i].added) << what << ", step " << i;
    }
}

} // namespace

TEST(ByteUndoStack, TypedStepsMergeAsAnEditControlDoes) {
    struct Case {
        const char* what;
        std::vector<Step> recorded;
        std::vector<Step> undone; // last first
    };
    // Positions count bytes: after "a" at 0 and a two-byte character at 1, typing goes on at 3.
    // Repeated Delete stays at 3 and appends what it removes, while Backspace moves down and puts
    // it in front, so c, b and CR become "\rbc" at 1. The first row splits its literal because a
    // 'b' right after \xa0 would be read as part of the escape.
    const Case cases[] = {
        {"typing on",
         {{0, "", "a", true}, {1, "", "\x82\xa0", true}, {3, "", "b", true}},
         {{0, "",
           "a\x82\xa0"
           "b"}}},
        {"typing elsewhere",
         {{0, "", "a", true}, {5, "", "b", true}},
         {{5, "", "b"}, {0, "", "a"}}},
        {"a typed break ends the run",
         {{0, "", "a", true}, {1, "", "\r\n", true}},
         {{1, "", "\r\n"}, {0, "", "a"}}},
        {"Delete again", {{3, "c", "", true}, {3, "d", "", true}}, {{3, "cd", ""}}},
        {"Backspace again",
         {{3, "c", "", true}, {2, "b", "", true}, {1, "\r", "", true}},
         {{1, "\rbc", ""}}},
        {"typing after deleting",
         {{3, "c", "", true}, {3, "", "x", true}},
         {{3, "", "x"}, {3, "c", ""}}},
        {"deleting after typing",
         {{0, "", "ab", true}, {1, "b", "", true}},
         {{1, "b", ""}, {0, "", "ab"}}},
        {"typing on over a selection",
         {{0, "abc", "x", true}, {1, "", "y", true}},
         {{0, "abc", "xy"}}},
        {"pasted or set text never merges",
         {{0, "", "a", false}, {1, "", "b", true}},
         {{1, "", "b"}, {0, "", "a"}}},
    };
    // Each case gets a new stack, so no step can merge with one from the case before.
    for (const Case& c : cases) {
        ByteUndoStack stack;
        for (const Step& s : c.recorded) {
            stack.Record(s);
        }
        ExpectSteps(UndoAll(stack), c.undone, c.what);
    }
}

TEST(ByteUndoStack, UndoAndRedoHandTheStepsBack) {
    ByteUndoStack stack;
    EXPECT_FALSE(stack.CanUndo());
    EXPECT_FALSE(stack.Undo().has_value());
    EXPECT_FALSE(stack.Redo().has_value());
    stack.Record({0, "", "ab", true});
    // The length is given explicitly because the removed bytes contain a zero; the check after
    // Undo() shows that it does not cut the step short.
    stack.Record({2, std::string("x\0y", 3), "", false});
    ASSERT_TRUE(stack.CanUndo());
    const auto undone = stack.Undo();
    ASSERT_TRUE(undone.has_value());
    EXPECT_EQ(undone->removed, std::string("x\x00y", 3));
    EXPECT_TRUE(stack.CanRedo());
    const auto redone = stack.Redo();
    ASSERT_TRUE(redone.has_value());
    // Redo hands back the step at 2, the one just undone, and leaves nothing more to redo.
    EXPECT_EQ(redone->pos, 2);
    EXPECT_FALSE(stack.CanRedo());

    // A step taken back and made again merges with nothing typed after it.
    ByteUndoStack typed;
    typed.Record({0, "", "a", true});
    typed.Undo();
    typed.Redo();
    // This would continue the run at position 1 and merge to "ab" if the redone step were still
    // open for merging; two separate steps are expected.
    typed.Record({1, "", "b", true});
    ExpectSteps(UndoAll(typed), {{1, "", "b"}, {0, "", "a"}}, "after redo");

    // A new step drops what could be redone; Clear drops everything.
    stack.Undo();
    // The step undone just before could be redone until this one is recorded.
    stack.Record({0, "", "z", false});
    EXPECT_FALSE(stack.CanRedo());
    stack.Clear();
    EXPECT_FALSE(stack.CanUndo());
    EXPECT_FALSE(stack.CanRedo());
}
