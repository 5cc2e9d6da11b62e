// The composer's agent actions and lessons over a fake catalog and fake lessons: "View" gives the
// field its focus back only once the agent's page has closed; the lessons hear each step of the
// field, the picker and the quick actions, in order; Escape closes a running lesson; and each
// lesson shows its tip on the field, the picker or the add button only while nothing holds it.
#include "composer_harness.h"
#include "fake_product_education.h"
#include "feature/chat/controller/composer_mini_app/agent_fixtures.h"

#include <QSignalSpy>

namespace osvara::chat::test {
namespace {

using namespace Qt::StringLiterals;

// Replaces the harness's composer with one that also knows the agents, their page, the lessons and
// the route to the scheduled tasks. One agent can be added directly; the other is used for its
// page.
class ComposerAgentActionsTest : public ComposerHarness {
protected:
    ComposerAgentActionsTest()
    {
        catalog.set({agent(u"research"_s, u"Research Assistant"_s),
                     agent(u"resale"_s, u"Resale Scout"_s, u"notEntitled"_s)});
        miniApps = std::make_unique<ComposerMiniAppController>(catalog);
        rebuild();
    }
    // The composer belongs to the base class, whose members are destroyed after the ones below.
    // Without this reset it would briefly outlive the controller, catalog and lessons it points
    // to.
    ~ComposerAgentActionsTest() override { composer.reset(); }

    // The harness's composer again, with the agents, their page, the lessons and the schedule route.
    void rebuild()
    {
        ChatComposerController::Services s;
        s.chat = &chat;
        s.uploader = &uploads;
        s.clipboard = &clipboard;
        s.workspace = &workspace;
        s.replyContext = &replyContext;
        s.scheduler = &clock;
        s.haptics = &haptics;
        s.recorder = &recorder;
        s.permission = &permission;
        // The future belongs to a promise that nothing resolves, so no transcription ever answers
        // in these tests.
        s.transcribe = [](const QString &, const QString &) { return core::Promise<RestResult>().future(); };
        s.showError = [this](const QString &m) { errors << m; };
        s.privacyNoticeSeen = [] { return true; };
        s.temporaryDirectory = [this] { return dir.path(); };
        s.mentions = miniApps.get();
        s.openAgentDetail = [this](const QString &packId) -> std::optional<core::Future<core::Done>> {
            opened << packId;
            return detailClosed.future();
        };
        s.education = &education;
        // Recorded in the same list as the lessons' calls, so that a test can check that the
        // lesson is told before the page is opened.
        s.openScheduledTasks = [this] { education.calls << u"route:/scheduled-tasks"_s; };
        // Destroyed before its successor is built. With the assignment alone, the new composer
        // would be constructed while the old one was still attached to the same fakes.
        composer.reset();
        composer = std::make_unique<ChatComposerController>(s);
    }
    // A lesson in progress with its other fields at their defaults. Tests that need a later step
    // of the lesson set the flags on the result.
    core::ProductEducationState running(core::EducationLesson lesson) const
    {
        core::ProductEducationState s;
        s.phase = core::EducationPhase::running;
        s.activeLesson = lesson;
        return s;
    }

    FakeAgentCatalog catalog;
    std::unique_ptr<ComposerMiniAppController> miniApps;
    osvara::test::FakeEducation education;
    QStringList opened;
    core::Promise<core::Done> detailClosed;
};

TEST_F(ComposerAgentActionsTest, ViewGivesTheFieldItsFocusBackOnceTheAgentsPageCloses)
{
    QSignalSpy focus(composer.get(), &ChatComposerController::focusRequested);
    type(u"see @res"_s);
    ASSERT_TRUE(miniApps->state().isPickerOpen);
    // The picker closes at once, while the request for focus waits until the page's future
    // resolves.
    composer->viewAgent(u"resale"_s);
    EXPECT_EQ(opened, QStringList{u"resale"_s});
    EXPECT_FALSE(miniApps->state().isPickerOpen);
    // Gives a focus request sent too early the chance to arrive before the count is read.
    settle();
    EXPECT_EQ(focus.count(), 0); // the page is still in front
    detailClosed.resolve(core::Done{});
    ASSERT_TRUE(osvara::test::waitFor([&] { return focus.count() == 1; }));
    // Reads the first argument of the one recorded signal, which must be true.
    EXPECT_TRUE(focus.first().first().toBool());
    EXPECT_EQ(composer->rawText(), u"see @res"_s); // the query stays for the user to go on
}

// The page can close after the composer is gone from view. The waiting continuation must notice
// the dispose and not ask for focus.
TEST_F(ComposerAgentActionsTest, AComposerGoneBeforeThePageClosesAsksForNothing)
{
    QSignalSpy focus(composer.get(), &ChatComposerController::focusRequested);
    composer->viewAgent(u"resale"_s);
    composer->dispose();
    detailClosed.resolve(core::Done{});
    settle();
    EXPECT_EQ(focus.count(), 0);
}

TEST_F(ComposerAgentActionsTest, TheLessonsHearEachStepInOrder)
{
    composer->setFocused(true);
    type(u"@"_s);
    // The picker is already open from "@", so typing further must not report a second opening.
    type(u"@re"_s);
    composer->selectAgent(u"research"_s);
    composer->openQuickActions(1200, 800, 100, 700, true);
    composer->openQuickActions(1200, 800, 100, 700, true); // already open: nothing
    // Adding an agent from the open sheet closes it first, which is why "quickClosed" comes before
    // "selected". That the agent was chosen a moment ago does not silence the lesson.
    composer->appendAgent(u"research"_s);
    composer->openQuickActions(1200, 800, 100, 700, true);
    composer->closeQuickActions();
    // Closing a closed sheet reports nothing, just as opening an open one does.
    composer->closeQuickActions();
    composer->openQuickActions(1200, 800, 100, 700, true);
    // Gives three entries in order: the sheet closes, the lesson is told, and then the route
    // opens.
    composer->openScheduledTasks();
    composer->viewAgent(u"resale"_s);
    composer->browseAgents();
    // The whole list is compared, so an extra or repeated call fails as surely as a missing one.
    // The last two entries come from viewAgent and browseAgents, which both count as a selection
    // for the lessons.
    EXPECT_EQ(education.calls,
              (QStringList{u"focused"_s, u"pickerOpened"_s, u"selected"_s,
                           u"contextual:scheduled_tasks:quick_actions"_s, u"quickOpened"_s, u"quickClosed"_s,
                           u"selected"_s, u"contextual:scheduled_tasks:quick_actions"_s, u"quickOpened"_s,
                           u"quickClosed"_s, u"contextual:scheduled_tasks:quick_actions"_s, u"quickOpened"_s,
                           u"quickClosed"_s, u"scheduled"_s, u"route:/scheduled-tasks"_s, u"selected"_s,
                           u"selected"_s}));
}

// With the sheet open the scheduled-tasks lesson moves from "+" to the sheet's "Schedule" row,
// even while the agent works; "Schedule" ends the lesson and closing the sheet brings "+" back.
TEST_F(ComposerAgentActionsTest, TheOpenSheetsScheduleRowCarriesTheLesson)
{
    education.live = true;
    education.set(running(core::EducationLesson::scheduledTasks));
    EXPECT_EQ(state().lessonTip, LessonTipTarget::AddButton);
    composer->openQuickActions(1200, 800, 100, 700, true);
    EXPECT_EQ(state().lessonTip, LessonTipTarget::Schedule);
    EXPECT_EQ(state().lessonTipTitle, u"Open scheduled tasks"_s);
    EXPECT_EQ(state().lessonTipMessage, u"Review work that runs later or repeats."_s);
    EXPECT_FALSE(state().lessonTipMention);
    chat.processing = true;
    // Sends the same lesson state again, so that the tip is worked out with the changed processing
    // flag.
    education.set(education.now);
    EXPECT_EQ(state().lessonTip, LessonTipTarget::Schedule);
    chat.processing = false;
    composer->closeQuickActions();
    EXPECT_EQ(state().lessonTip, LessonTipTarget::AddButton);
    composer->openQuickActions(1200, 800, 100, 700, true);
    composer->openScheduledTasks();
    // The lesson must hear of the opening once, and the route must come last.
    EXPECT_EQ(education.calls.count(u"scheduled"_s), 1);
    EXPECT_EQ(education.calls.last(), u"route:/scheduled-tasks"_s);
}

TEST_F(ComposerAgentActionsTest, EscapeClosesARunningLessonBeforeThePicker)
{
    type(u"@re"_s);
    // Both are open now, the picker and the lesson. The first Escape must go to the lesson alone.
    education.set(running(core::EducationLesson::atMiniApps));
    EXPECT_TRUE(composer->handleKey(Qt::Key_Escape, Qt::NoModifier, false));
    // The filter matches part of an entry and heeds case, so "quickClosed" would not be counted as
    // a close.
    EXPECT_EQ(education.calls.filter(u"close"_s), QStringList{u"close"_s});
    EXPECT_TRUE(miniApps->state().isPickerOpen);
    // The test ends the lesson itself, so that the next Escape finds only the picker open.
    education.set({});
    EXPECT_TRUE(composer->handleKey(Qt::Key_Escape, Qt::NoModifier, false));
    EXPECT_FALSE(miniApps->state().isPickerOpen);
    // With nothing left to close, the key is not taken and remains for whoever handles it next.
    EXPECT_FALSE(composer->handleKey(Qt::Key_Escape, Qt::NoModifier, false));
    EXPECT_EQ(education.calls.filter(u"close"_s).size(), 1);
}

struct TipCase {
    const char *name;
    core::EducationLesson lesson;
    // This flag and the next are what the lesson remembers of its earlier steps. Whether a picker
    // is really open depends on typeMention, and the two can disagree.
    bool pickerOpened;
    bool quickActionsOpened;
    bool typeMention;
    bool processing;
    bool held;
    LessonTipTarget::Value target;
    const char *title;
};

class ComposerLessonTipTest : public ComposerAgentActionsTest,
                              public ::testing::WithParamInterface<TipCase> {};

TEST_P(ComposerLessonTipTest, ShowsTheLessonsTipWhereItBelongs)
{
    const TipCase &c = GetParam();
    if (c.typeMention)
        type(u"@re"_s);
    chat.processing = c.processing;
    chat.holdsTips = c.held;
    core::ProductEducationState s = running(c.lesson);
    s.pickerOpened = c.pickerOpened;
    s.quickActionsOpened = c.quickActionsOpened;
    // Comes after the typing and the chat flags, so that the tip is worked out from the complete
    // situation.
    education.set(s);
    EXPECT_EQ(state().lessonTip, c.target);
    EXPECT_EQ(state().lessonTipTitle, QString::fromLatin1(c.title));
    // The mention style belongs to the agents lesson alone, and even there it is off when no tip
    // is shown.
    EXPECT_EQ(state().lessonTipMention,
              c.lesson == core::EducationLesson::atMiniApps && c.target != LessonTipTarget::None);
    // Dismissing the tip closes the lesson.
    composer->closeLesson();
    // Expected in the cases without a tip as well: closing is passed on to the lessons whether or
    // not something was visible.
    EXPECT_EQ(education.calls.filter(u"close"_s).size(), 1);
}

// "AgentsOnTheOpenPicker" and "AgentsPickerClosedAgain" differ only in the typed "@re": the lesson
// has seen the picker in both, so once it is closed there is no tip, not even the first one on the
// field. The processing case repeats "AgentsBeforeThePicker" with the agent at work, which takes
// the tip away.
INSTANTIATE_TEST_SUITE_P(
    Lessons, ComposerLessonTipTest,
    ::testing::Values(TipCase{"ChatBasicsHasNoTip", core::EducationLesson::chatBasics, false, false, false,
                              false, false, LessonTipTarget::None, ""},
                      TipCase{"AgentsBeforeThePicker", core::EducationLesson::atMiniApps, false, false, false,
                              false, false, LessonTipTarget::Field, "Type @ to choose an Agent"},
                      TipCase{"AgentsOnTheOpenPicker", core::EducationLesson::atMiniApps, true, false, true,
                              false, false, LessonTipTarget::Picker, "Choose a Agent"},
                      TipCase{"AgentsPickerClosedAgain", core::EducationLesson::atMiniApps, true, false,
                              false, false, false, LessonTipTarget::None, ""},
                      TipCase{"ScheduleOnTheAddButton", core::EducationLesson::scheduledTasks, false, false,
                              false, false, false, LessonTipTarget::AddButton, "Scheduled tasks"},
                      TipCase{"ScheduleWhileTheActionsAreOpen", core::EducationLesson::scheduledTasks, false,
                              true, false, false, false, LessonTipTarget::None, ""},
                      TipCase{"HistoryHasNoTip", core::EducationLesson::conversationHistory, false, false,
                              false, false, false, LessonTipTarget::None, ""},
                      TipCase{"NoneWhileTheAgentWorks", core::EducationLesson::atMiniApps, false, false,
                              false, true, false, LessonTipTarget::None, ""},
                      TipCase{"NoneWhileApprovalsWait", core::EducationLesson::chatBasics, false, false,
                              false, false, true, LessonTipTarget::None, ""}),
    [](const auto &param) { return std::string(param.param.name); });

} // namespace
} // namespace osvara::chat::test
