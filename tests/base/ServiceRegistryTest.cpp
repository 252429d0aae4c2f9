// The services every layer calls, through their one registry: the installed
// service answers, and without one a box is answered with OK at once and a
// tone is not heard.

#include "BeepRecorder.h"
#include "MessageRecorder.h"

#include "base/BeepService.h"
#include "base/MessageBoxService.h"

#include <gtest/gtest.h>

#include <optional>

namespace ruvo {
namespace {

TEST(ServiceRegistry, InstalledServicesAnswerAndWithoutThemTheDefaultsDo) {
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        EXPECT_EQ(GetMessageBoxService(), nullptr);
        EXPECT_EQ(GetBeepService(), nullptr);
        EXPECT_EQ(AppMessageBox("?", MsgIcon::Question, MsgButtons::YesNoCancel), MsgResult::Ok);
        Beep(700, 200); // nobody to hear it

        std::optional<test::MessageRecorder> boxes(std::in_place);
        std::optional<test::BeepRecorder> beeps(std::in_place);
        EXPECT_EQ(GetMessageBoxService(), &*boxes);
        EXPECT_EQ(GetBeepService(), &*beeps);
        boxes->SetNextAnswer(MsgResult::Cancel);
        EXPECT_EQ(AppMessageBox("text", MsgIcon::Stop, MsgButtons::OkCancel), MsgResult::Cancel);
        ASSERT_EQ(boxes->Count(), 1u);
        EXPECT_EQ(boxes->Requests()[0].text, "text");
        EXPECT_EQ(boxes->Requests()[0].buttons, MsgButtons::OkCancel);
        Beep(1535, 50);
        EXPECT_EQ(beeps->Beeps(), (std::vector<test::BeepRecord>{{1535, 50}}));
        // The recorders remove themselves: the defaults answer again.
        boxes.reset();
        beeps.reset();
    }
}

} // namespace
} // namespace ruvo
