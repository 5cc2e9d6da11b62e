// The chat page's dismissible guidance over the lessons: while a lesson runs or a discovery tip
// is active, Escape reaching the page closes it and is consumed, and a back navigation is refused
// and closes it the same way; otherwise both pass.
#include "fake_chat_controller.h"
#include "fake_product_education.h"
#include "feature/chat/controller/page/education_journey_lessons.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace osvara::chat {
namespace {

// One row of the table below. The phase, lesson and tip flags set the state, key and autoRepeat
// are the input, and consumed and calls are what the key test expects. The back navigation test
// works out its own expectation from the state instead.
struct GuidanceCase {
    const char *name;
    core::EducationPhase phase;
    core::EducationLesson lesson;
    bool tipActive;
    bool tipSuspended;
    int key;
    bool autoRepeat;
    bool consumed;
    QStringList calls;
};

class ChatPageGuidanceTest : public ::testing::TestWithParam<GuidanceCase> {
protected:
    // The page is opened before the case's state is set, so the guidance appears on a page already
    // open. Opening must itself leave education.calls empty, because the tests compare that whole
    // list.
    void SetUp() override
    {
        ChatPageServices services;
        services.lessons = std::make_shared<EducationJourneyLessons>(education);
        chat.page()->setServices(services);
        chat.page()->open(QVariant(), true);
        core::ProductEducationState s;
        s.phase = GetParam().phase;
        s.activeLesson = GetParam().lesson;
        s.discoveryTipActive = GetParam().tipActive;
        s.discoveryTipSuspended = GetParam().tipSuspended;
        education.set(s);
    }
    // After AClosedPageTakesNoKeys this is a second close, so closing twice has to be harmless.
    void TearDown() override { chat.page()->close(); }

    // Declared before chat, so it is destroyed after it: the lessons handed to the page are built
    // on this object.
    osvara::test::FakeEducation education;
    osvara::test::FakeChatController chat;
};

TEST_P(ChatPageGuidanceTest, EscapeAndBackCloseTheGuidanceOnScreen)
{
    EXPECT_EQ(chat.page()->keyPressed(GetParam().key, GetParam().autoRepeat), GetParam().consumed);
    // The whole list is compared, so a key that passes must make no call, and a consumed one
    // exactly the call listed.
    EXPECT_EQ(education.calls, GetParam().calls);
}

TEST_P(ChatPageGuidanceTest, ABackNavigationIsRefusedOnlyWhileGuidanceShows)
{
    // Whatever key the case presses, a back navigation sees only the guidance on screen.
    const bool guidance = (GetParam().phase == core::EducationPhase::running &&
                           GetParam().lesson != core::EducationLesson::none) ||
                          GetParam().tipActive;
    // The key and autoRepeat are left out on purpose: HeldEscapeRepeats expects its key to pass,
    // yet here the same running lesson refuses the back navigation and is closed. A suspended tip
    // does not count as guidance, nor does a lesson whose phase is merely offered.
    EXPECT_EQ(chat.page()->backRequested(), guidance);
    // The tip is tested first, so with both showing, as in TipBeforeLesson, only dismissTip is
    // expected and the lesson stays open.
    const QStringList calls =
        !guidance ? QStringList() : QStringList{GetParam().tipActive ? u"dismissTip"_s : u"close"_s};
    EXPECT_EQ(education.calls, calls);
}

TEST_P(ChatPageGuidanceTest, AClosedPageTakesNoKeys)
{
    // The state still holds the case's lesson or tip, so for RunningLesson it is the closing alone
    // that turns both answers to false. The empty call list also shows that closing the page does
    // not close the lesson or dismiss the tip.
    chat.page()->close();
    EXPECT_FALSE(chat.page()->keyPressed(GetParam().key, GetParam().autoRepeat));
    EXPECT_FALSE(chat.page()->backRequested());
    EXPECT_TRUE(education.calls.isEmpty());
}

using P = core::EducationPhase;
using L = core::EducationLesson;

// Each of the 11 cases runs through all three tests above, 33 runs in total, so a new case must
// hold for back navigation and a closed page too. Its name becomes part of the test's name, which
// GoogleTest requires to be unique and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    States, ChatPageGuidanceTest,
    ::testing::Values(
        GuidanceCase{"NothingShown", P::idle, L::none, false, false, Qt::Key_Escape, false, false, {}},
        GuidanceCase{"RunningLesson",
                     P::running,
                     L::atMiniApps,
                     false,
                     false,
                     Qt::Key_Escape,
                     false,
                     true,
                     {u"close"_s}},
        GuidanceCase{"LessonWithoutHistoryBubble",
                     P::running,
                     L::conversationHistory,
                     false,
                     false,
                     Qt::Key_Escape,
                     false,
                     true,
                     {u"close"_s}},
        GuidanceCase{
            "LessonNotRunning", P::offered, L::atMiniApps, false, false, Qt::Key_Escape, false, false, {}},
        GuidanceCase{
            "ActiveTip", P::idle, L::none, true, false, Qt::Key_Escape, false, true, {u"dismissTip"_s}},
        GuidanceCase{"TipBeforeLesson",
                     P::running,
                     L::scheduledTasks,
                     true,
                     false,
                     Qt::Key_Escape,
                     false,
                     true,
                     {u"dismissTip"_s}},
        GuidanceCase{
            "SuspendedTipIsNotOnScreen", P::idle, L::none, false, true, Qt::Key_Escape, false, false, {}},
        GuidanceCase{
            "HeldEscapeRepeats", P::running, L::atMiniApps, false, false, Qt::Key_Escape, true, false, {}},
        GuidanceCase{"OtherKey", P::running, L::atMiniApps, false, false, Qt::Key_A, false, false, {}},
        GuidanceCase{"BackKeyCloses",
                     P::running,
                     L::scheduledTasks,
                     false,
                     false,
                     Qt::Key_Back,
                     false,
                     true,
                     {u"close"_s}},
        GuidanceCase{"BackKeyPasses", P::completed, L::none, false, false, Qt::Key_Back, false, false, {}}),
    [](const auto &param) { return std::string(param.param.name); });

} // namespace
} // namespace osvara::chat
