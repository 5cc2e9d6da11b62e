// The chat page's behaviour on a fake clock: its start-up order, the credit ticks, the surface
// reports, the work summary's clock and the rating prompt after a turn; and the message list's
// rules: the older-history spinner and retry, following the newest row, seen and marker reports.
#include "../../runtime/row_builder.h"
#include "core/platform/motion_policy.h"
#include "fake_chat_controller.h"
#include "fake_chat_page_services.h"
#include "fake_scheduler.h"
#include "feature/chat/controller/workspace_slots.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace osvara::chat {
namespace {

using test::Row;

class ChatPageControllerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ChatPageServices services;
        services.scheduler = &clock;
        services.profile = profile;
        services.lessons = lessons;
        services.rating = rating;
        services.surfaces = reports.reports();
        services.workspace = &workspace;
        chat.page()->setServices(services);
    }
    void TearDown() override { chat.page()->close(); }

    // Runs queued continuations and the timers due now.
    void settle()
    {
        for (int i = 0; i < 6; ++i) {
            QCoreApplication::processEvents();
            clock.advance(0);
        }
    }
    void advance(qint64 ms)
    {
        clock.advance(ms);
        settle();
    }
    ChatPageController &page() { return *chat.page(); }
    ChatMessageList &list() { return *chat.page()->list(); }

    static ChatUiState conversation(const QList<ChatMessage> &rows, bool turnActive = false)
    {
        ChatUiState ui;
        ui.active = true;
        ui.conversationId = u"c1"_s;
        ui.messages = rows;
        ui.hasMessages = !rows.isEmpty();
        ui.turnActive = turnActive;
        return ui;
    }
    static ChatMessage answer(const QString &id, qint64 t)
    {
        return Row(id)
            .conversation(u"c1"_s)
            .time(t)
            .type(MessageType::text)
            .phase(u"final_answer"_s)
            .text(u"done"_s)
            .m;
    }
    static ChatMessage question(const QString &id, qint64 t)
    {
        return Row(id).conversation(u"c1"_s).user().time(t).text(u"q"_s).m;
    }
    void openOnRows()
    {
        chat.publish(conversation({question(u"u1"_s, 1), answer(u"a1"_s, 2)}));
        page().open(QVariant(), true);
        settle();
    }

    osvara::test::FakeScheduler clock;
    osvara::test::FakeChatController chat;
    std::shared_ptr<osvara::test::FakeProfileCredits> profile =
        std::make_shared<osvara::test::FakeProfileCredits>();
    std::shared_ptr<osvara::test::FakeJourneyLessons> lessons =
        std::make_shared<osvara::test::FakeJourneyLessons>();
    std::shared_ptr<osvara::test::FakeAgentRating> rating = std::make_shared<osvara::test::FakeAgentRating>();
    osvara::test::RecordedReports reports;
    WorkspaceSlots workspace;
};

// A profile that, like the real one once its user signed out, rebuilds itself and announces the
// change while it is read.
class RebuildingProfile final : public ChatProfileCredits {
public:
    QString fullName() const override
    {
        if (rebuildOnRead) {
            auto *self = const_cast<RebuildingProfile *>(this);
            self->rebuildOnRead = false;
            self->name.clear();
            emit self->changed();
        }
        return name;
    }
    qint64 balanceCredits() const override { return balance; }
    int successfulLoadRevision() const override { return 0; }
    void refreshUser() override {}
    void loadCredits() override {}
    QString name = u"Dana Reyes"_s;
    qint64 balance = 40;
    bool rebuildOnRead = false;
};

TEST(ChatPageProfile, ReadingTheGreetingOrBalanceAnnouncesNothing)
{
    osvara::test::FakeChatController chat;
    auto profile = std::make_shared<RebuildingProfile>();
    ChatPageServices services;
    services.profile = profile;
    chat.page()->setServices(services);
    EXPECT_EQ(chat.page()->greeting(), u"What should we work on, Dana?"_s);
    EXPECT_EQ(chat.page()->balanceCredits(), 40);
    QSignalSpy changes(chat.page(), &ChatPageController::profileChanged);
    profile->rebuildOnRead = true;
    for (int i = 0; i < 3; ++i) {
        (void)chat.page()->greeting();
        (void)chat.page()->balanceCredits();
    }
    EXPECT_EQ(changes.count(), 0);
    // The profile's own announcement is read once and passed on once.
    profile->balance = 0;
    emit profile->changed();
    EXPECT_EQ(changes.count(), 1);
    EXPECT_EQ(chat.page()->greeting(), u"What should we work on?"_s);
    EXPECT_EQ(chat.page()->balanceCredits(), 0);
    chat.page()->close();
}

TEST_F(ChatPageControllerTest, StartUpLoadsTheListBeforeTheHistory)
{
    workspace.setSideBarOpen(true);
    chat.holdConversationList = true;
    page().open(QVariantMap{{u"conversationId"_s, u" c1 "_s}}, true);
    EXPECT_TRUE(chat.pageCalls.isEmpty()); // not before the opening work has returned
    settle();
    EXPECT_FALSE(workspace.sideBarOpen());
    EXPECT_EQ(profile->calls, (QStringList{u"refreshUser"_s, u"loadCredits"_s}));
    EXPECT_EQ(chat.pageCalls, QStringList{u"loadConversations"_s});
    EXPECT_TRUE(lessons->calls.isEmpty());
    chat.conversationListLoad.resolve({});
    settle();
    EXPECT_EQ(lessons->calls, QStringList{u"load:false"_s});
    EXPECT_EQ(chat.pageCalls, (QStringList{u"loadConversations"_s, u"loadHistory:c1"_s}));
}

TEST_F(ChatPageControllerTest, AnOfferedLessonDelaysTheHistoryBy450ms)
{
    lessons->offered = true;
    page().open(QVariantMap{{u"conversationId"_s, u"c1"_s}}, true);
    settle();
    EXPECT_EQ(chat.pageCalls, QStringList{u"loadConversations"_s});
    advance(449);
    EXPECT_EQ(chat.pageCalls.size(), 1);
    advance(1);
    EXPECT_EQ(lessons->calls, (QStringList{u"load:false"_s, u"startFirstUse"_s}));
    EXPECT_EQ(chat.pageCalls.last(), u"loadHistory:c1"_s);
}

TEST_F(ChatPageControllerTest, APageLeftDuringTheLessonDelayLoadsNothing)
{
    lessons->offered = true;
    page().open(QVariantMap{{u"conversationId"_s, u"c1"_s}}, true);
    settle();
    advance(200);
    page().close();
    advance(1000);
    EXPECT_EQ(chat.pageCalls, QStringList{u"loadConversations"_s});
    EXPECT_EQ(lessons->calls, QStringList{u"load:false"_s});
}

TEST_F(ChatPageControllerTest, WithoutRouteArgumentsNoHistoryLoads)
{
    page().open(QVariant(), true);
    advance(1000);
    EXPECT_EQ(chat.pageCalls, QStringList{u"loadConversations"_s});
}

TEST_F(ChatPageControllerTest, CreditsReloadEverySixthTickAndEveryTickWithAnActionableFailure)
{
    page().open(QVariant(), true);
    settle();
    const int atStart = profile->creditLoads();
    for (int tick = 1; tick <= 5; ++tick)
        advance(10'000);
    EXPECT_EQ(profile->creditLoads(), atStart);
    advance(10'000);
    EXPECT_EQ(profile->creditLoads(), atStart + 1);
    ChatUiState failing = conversation({question(u"u1"_s, 1)});
    failing.hasActionableFailure = true;
    chat.publish(failing);
    advance(10'000);
    advance(10'000);
    EXPECT_EQ(profile->creditLoads(), atStart + 3);
    // A successful load with credits recovers the failures; an empty balance does not.
    profile->loaded(0);
    EXPECT_TRUE(chat.pageCalls.filter(u"recover"_s).isEmpty());
    profile->loaded(40);
    EXPECT_EQ(chat.pageCalls.filter(u"recover"_s), QStringList{u"recover:40"_s});
}

TEST_F(ChatPageControllerTest, TheSurfaceFollowsTheRouteThenTheState)
{
    page().open(QVariantMap{{u"conversationId"_s, u"c1"_s}}, true);
    EXPECT_EQ(reports.lines, QStringList{u"surface:c1:shown"_s});
    ChatUiState other = conversation({});
    other.conversationId = u"c0"_s;
    chat.publish(other); // still the route's until the state shows it
    EXPECT_EQ(reports.lines.size(), 1);
    chat.publish(conversation({question(u"u1"_s, 1)}));
    other.conversationId = u"c2"_s;
    chat.publish(other);
    page().setVisible(false);
    page().close();
    EXPECT_EQ(reports.lines, (QStringList{u"surface:c1:shown"_s, u"surface:c2:shown"_s,
                                          u"surface:c2:hidden"_s, u"clear"_s}));
}

TEST_F(ChatPageControllerTest, TheSummaryClockTicksAndCatchesUpAfterALateTick)
{
    page().open(QVariant(), true);
    settle();
    const qint64 start = clock.nowMilliseconds();
    const ChatMessage tool =
        Row(u"t1"_s).conversation(u"c1"_s).time(2).kind(u"activity.tool.started"_s).text(u"Reading"_s).m;
    chat.publish(conversation({question(u"u1"_s, 1), tool}, true));
    EXPECT_EQ(page().summaryClock(), start);
    advance(1000);
    EXPECT_EQ(page().summaryClock(), start + 1000);
    EXPECT_EQ(page().workingHeader(start, page().summaryClock()), u"Working for 1s"_s);
    clock.lag(2500); // the next tick fires late
    settle();
    EXPECT_EQ(page().summaryClock(), start + 3500);
    EXPECT_EQ(page().workingHeader(start, page().summaryClock()), u"Working for 3s"_s);
    chat.publish(conversation({question(u"u1"_s, 1), tool}, false)); // the turn ends: the clock stops
    const qint64 stopped = page().summaryClock();
    advance(5000);
    EXPECT_EQ(page().summaryClock(), stopped);
}

// A timer that fires a little early, as a coarse system timer may.
class EarlyTicks final : public core::Scheduler {
public:
    explicit EarlyTicks(osvara::test::FakeScheduler &inner) : _inner(inner) {}
    qint64 nowMilliseconds() const override { return _inner.nowMilliseconds(); }
    qint64 nowMicroseconds() const override { return _inner.nowMicroseconds(); }
    TimerId start(int delayMs, std::function<void()> fire) override
    {
        return _inner.start(std::max(0, delayMs - 100), std::move(fire));
    }
    void cancel(TimerId id) override { _inner.cancel(id); }

private:
    osvara::test::FakeScheduler &_inner;
};

TEST_F(ChatPageControllerTest, TheSummaryClockNeverGoesBackWhenWorkResumes)
{
    EarlyTicks early(clock);
    ChatPageServices services;
    services.scheduler = &early;
    services.profile = profile;
    page().setServices(services);
    page().open(QVariant(), true);
    settle();
    const ChatMessage tool =
        Row(u"t1"_s).conversation(u"c1"_s).time(2).kind(u"activity.tool.started"_s).text(u"Reading"_s).m;
    chat.publish(conversation({question(u"u1"_s, 1), tool}, true));
    advance(900);
    advance(900);
    const qint64 before = page().summaryClock();
    EXPECT_GT(before, clock.nowMilliseconds()) << "two early ticks of a second each";
    // A reconnect: the turn shows as idle for a moment, then runs again.
    chat.publish(conversation({question(u"u1"_s, 1), tool}, false));
    chat.publish(conversation({question(u"u1"_s, 1), tool}, true));
    EXPECT_GE(page().summaryClock(), before);
    advance(900);
    EXPECT_GE(page().summaryClock(), before + 1000);
    // The page cancels its timers on this test's own clock while that clock still exists.
    page().close();
}

TEST_F(ChatPageControllerTest, ATurnThatEndsAsksForTheRatingOnce)
{
    page().open(QVariant(), true);
    settle();
    workspace.setPendingAgentRatingPack(u" pack-1 "_s);
    chat.publish(conversation({question(u"u1"_s, 1)}, true));
    chat.publish(conversation({question(u"u1"_s, 1), answer(u"a1"_s, 2)}, false));
    settle();
    EXPECT_EQ(workspace.pendingAgentRatingPack(), std::nullopt);
    EXPECT_EQ(rating->calls, (QStringList{u"load:pack-1"_s, u"shown:pack-1"_s}));
    EXPECT_EQ(page().ratingPackId(), u"pack-1"_s);
    EXPECT_TRUE(lessons->calls.contains(u"journey"_s));
    EXPECT_TRUE(lessons->calls.contains(u"contextual:conversationHistory:first_conversation"_s));
    page().finishRating(4);
    EXPECT_EQ(rating->calls.last(), u"save:pack-1:4"_s);
    EXPECT_TRUE(page().ratingPackId().isEmpty());
    // "Not now" saves nothing; a viewer not to be prompted sees nothing.
    rating->shouldPrompt = false;
    workspace.setPendingAgentRatingPack(u"pack-2"_s);
    chat.publish(conversation({question(u"u1"_s, 1)}, true));
    chat.publish(conversation({question(u"u1"_s, 1)}, false));
    settle();
    EXPECT_TRUE(page().ratingPackId().isEmpty());
    EXPECT_EQ(rating->calls.last(), u"load:pack-2"_s);
}

TEST_F(ChatPageControllerTest, TheSpinnerShowsAfter300msAndStaysAtLeast200ms)
{
    openOnRows();
    chat.canLoadOlder = true;
    list().scrolled(200, 900, true, true);
    list().scrolled(600, 500, false, false); // the page that arrives fills the view
    ASSERT_EQ(chat.olderLoads.size(), 1);
    EXPECT_EQ(chat.pageCalls.last(), u"loadOlder:30"_s);
    EXPECT_TRUE(list().olderLoading());
    advance(299);
    EXPECT_FALSE(list().olderSpinnerVisible());
    advance(1);
    EXPECT_TRUE(list().olderSpinnerVisible());
    advance(50);
    chat.olderLoads.last().resolve(OlderHistoryLoadResult::loaded());
    settle();
    EXPECT_TRUE(list().olderSpinnerVisible());
    advance(149);
    EXPECT_TRUE(list().olderSpinnerVisible());
    advance(1);
    EXPECT_FALSE(list().olderSpinnerVisible());
    EXPECT_FALSE(list().olderLoading());

    // One that finishes within 300 ms never shows it.
    list().scrolled(100, 900, true, true);
    list().scrolled(600, 500, false, false);
    ASSERT_EQ(chat.olderLoads.size(), 2);
    advance(250);
    chat.olderLoads.last().resolve(OlderHistoryLoadResult::loaded());
    settle();
    advance(500);
    EXPECT_FALSE(list().olderSpinnerVisible());
    EXPECT_FALSE(list().olderLoading());
}

TEST_F(ChatPageControllerTest, AFailedLoadWaitsFor480pxOrRetry)
{
    openOnRows();
    chat.canLoadOlder = true;
    list().scrolled(100, 900, true, true);
    chat.olderLoads.last().resolve(OlderHistoryLoadResult::failed());
    settle();
    EXPECT_TRUE(list().olderLoadFailed());
    list().scrolled(50, 950, true, true);
    list().scrolled(470, 530, false, true);
    list().scrolled(20, 980, true, true);
    advance(100);
    EXPECT_EQ(chat.olderLoads.size(), 1); // no automatic load
    list().retryOlder();
    EXPECT_EQ(chat.olderLoads.size(), 2); // at once
    chat.olderLoads.last().resolve(OlderHistoryLoadResult::failed());
    settle();
    list().scrolled(481, 500, false, true);
    EXPECT_FALSE(list().olderLoadFailed());
    list().scrolled(100, 900, true, true);
    EXPECT_EQ(chat.olderLoads.size(), 3);
    // A late result for another conversation changes nothing.
    chat.canLoadOlder = false;
    ChatUiState other = conversation({question(u"x"_s, 1)});
    other.conversationId = u"c2"_s;
    chat.publish(other);
    chat.olderLoads.last().resolve(OlderHistoryLoadResult::failed());
    settle();
    EXPECT_FALSE(list().olderLoadFailed());
    EXPECT_FALSE(list().olderLoading());
}

TEST_F(ChatPageControllerTest, TheListFollowsTheNewestRowUntilTheUserScrollsAway)
{
    openOnRows();
    QSignalSpy follows(&list(), &ChatMessageList::followRequested);
    list().scrolled(0, 0, false, false);
    // An answer growing at the bottom: followed without animation.
    chat.publish(conversation({question(u"u1"_s, 1), answer(u"a1"_s, 2), answer(u"a2"_s, 3)}));
    advance(0);
    ASSERT_EQ(follows.count(), 1);
    EXPECT_FALSE(follows.last().at(0).toBool());
    // The user scrolls up: the jump button shows, nothing follows.
    list().scrolled(0, 400, true, true);
    EXPECT_FALSE(list().following());
    EXPECT_TRUE(list().jumpButtonShown());
    chat.publish(
        conversation({question(u"u1"_s, 1), answer(u"a1"_s, 2), answer(u"a2"_s, 3), answer(u"a3"_s, 4)}));
    advance(0);
    EXPECT_EQ(follows.count(), 1);
    EXPECT_TRUE(list().jumpButtonShown());
    // A user message always scrolls to it, animated.
    chat.publish(conversation({question(u"u1"_s, 1), answer(u"a1"_s, 2), answer(u"a2"_s, 3),
                               answer(u"a3"_s, 4), question(u"u2"_s, 5)}));
    advance(0);
    ASSERT_EQ(follows.count(), 2);
    EXPECT_TRUE(follows.last().at(0).toBool());
    EXPECT_FALSE(list().jumpButtonShown());
    // Away again, then back within 32 px of the end.
    list().scrolled(0, 400, true, true);
    list().scrolled(0, 30, false, true);
    EXPECT_TRUE(list().following());
    list().scrolled(0, 400, true, true);
    list().jumpToLatest();
    advance(0);
    EXPECT_TRUE(follows.last().at(0).toBool());
    EXPECT_TRUE(list().following());
}

// Content that grows below the view (a row other than the last one, or one laid out after the
// last follow pass) changes no tail: the content's new height alone asks to follow.
TEST_F(ChatPageControllerTest, ContentGrowingBelowAFollowingViewIsFollowed)
{
    openOnRows();
    advance(0);
    QSignalSpy follows(&list(), &ChatMessageList::followRequested);
    list().scrolled(500, 0, false, false);
    list().contentResized(500, 120); // grew by 120 px below the view
    list().contentResized(500, 150); // twice in one frame: one pass
    advance(0);
    ASSERT_EQ(follows.count(), 1);
    EXPECT_FALSE(follows.last().at(0).toBool());
    list().scrolled(500, 0, false, false);
    // An older page above leaves the distance to the end as it was: nothing follows.
    list().contentResized(2000, 0);
    advance(0);
    EXPECT_EQ(follows.count(), 1);
    // A view the user left more than 160 px from the end stays where it is.
    list().scrolled(500, 200, false, true);
    list().contentResized(500, 260);
    advance(0);
    EXPECT_EQ(follows.count(), 1);
    // And so does one the user scrolled away from the end.
    list().scrolled(500, 0, false, false);
    list().scrolled(400, 100, true, true);
    list().contentResized(400, 140);
    advance(0);
    EXPECT_EQ(follows.count(), 1);
    EXPECT_TRUE(list().jumpButtonShown());
}

// A pass asked for while the view lays out its frame runs when the view says that layout is done,
// once for all the asks before it, and not again after the frame.
TEST_F(ChatPageControllerTest, AFollowPassAskedForDuringTheFrameRunsWhenItsLayoutIsDone)
{
    openOnRows();
    advance(0);
    QSignalSpy scheduled(&list(), &ChatMessageList::followScheduled);
    QSignalSpy follows(&list(), &ChatMessageList::followRequested);
    list().scrolled(500, 0, false, false);
    list().runScheduledFollow(); // nothing asked for: nothing runs
    EXPECT_EQ(follows.count(), 0);
    list().contentResized(500, 120);
    list().contentResized(500, 150);
    EXPECT_EQ(scheduled.count(), 1);
    EXPECT_EQ(follows.count(), 0);
    list().runScheduledFollow();
    ASSERT_EQ(follows.count(), 1);
    EXPECT_FALSE(follows.last().at(0).toBool());
    list().runScheduledFollow();
    advance(0);
    EXPECT_EQ(follows.count(), 1);
    // The jump button's pass keeps its animation when it runs in the frame.
    list().scrolled(400, 300, true, true);
    list().jumpToLatest();
    list().runScheduledFollow();
    ASSERT_EQ(follows.count(), 2);
    EXPECT_TRUE(follows.last().at(0).toBool());
    // A reader who scrolled away is not moved by a pass that was asked for before.
    list().scrolled(500, 0, false, false);
    list().contentResized(500, 90);
    list().scrolled(400, 200, true, true);
    list().runScheduledFollow();
    advance(0);
    EXPECT_EQ(follows.count(), 2);
    EXPECT_TRUE(list().jumpButtonShown());
}

// Rows laid out after a follow pass move the view before the content's new height is reported,
// and a pass that landed on estimated heights stops short of the real end: both follow again.
TEST_F(ChatPageControllerTest, RowsSettlingAfterAFollowPassAreFollowedToTheRealEnd)
{
    openOnRows(); // its opening follow pass has run
    QSignalSpy follows(&list(), &ChatMessageList::followRequested);
    // The pass ended 245 px short and the content then grew: follow again.
    list().scrolled(0, 245, false, false);
    list().contentResized(0, 367);
    advance(0);
    ASSERT_EQ(follows.count(), 1);
    // At the end; the view then moves on its own with its end 1756 px away, before the height report.
    list().scrolled(600, 0, false, false);
    list().scrolled(2060, 1756, false, false);
    list().contentResized(2060, 1756);
    advance(0);
    ASSERT_EQ(follows.count(), 2);
    EXPECT_FALSE(follows.last().at(0).toBool());
    // Settled at the end, a user who scrolls away stays there as rows keep settling.
    list().scrolled(600, 0, false, false);
    list().scrolled(400, 200, true, true);
    list().scrolled(400, 900, false, false);
    list().contentResized(400, 900);
    advance(0);
    EXPECT_EQ(follows.count(), 2);
    EXPECT_TRUE(list().jumpButtonShown());
}

TEST_F(ChatPageControllerTest, AnAnswerInViewFor300msIsSeenAndOneArrivingBelowIsAMarkerOnce)
{
    openOnRows();
    list().answerVisibility(u"c1"_s, u"a1"_s, 30, 100);
    advance(299);
    EXPECT_TRUE(reports.lines.filter(u"seen"_s).isEmpty());
    advance(1);
    EXPECT_EQ(reports.lines.filter(u"seen"_s), QStringList{u"seen:c1:a1"_s});
    // Scrolled out before 300 ms: nothing. A short view needs half its height.
    list().answerVisibility(u"c1"_s, u"a1"_s, 30, 100);
    advance(200);
    list().answerVisibility(u"c1"_s, u"a1"_s, 10, 100);
    advance(500);
    list().answerVisibility(u"c1"_s, u"a1"_s, 14, 30);
    advance(500);
    EXPECT_EQ(reports.lines.filter(u"seen"_s).size(), 1);
    list().answerVisibility(u"c1"_s, u"a1"_s, 15, 30);
    advance(300);
    EXPECT_EQ(reports.lines.filter(u"seen"_s).size(), 2); // reported again when it comes back

    list().scrolled(0, 400, true, true); // reading older rows
    chat.publish(conversation({question(u"u1"_s, 1), answer(u"a1"_s, 2), answer(u"a2"_s, 3)}));
    advance(0);
    chat.publish(conversation({question(u"u1"_s, 1), answer(u"a1"_s, 2), answer(u"a2"_s, 3)}, true));
    advance(0);
    EXPECT_EQ(reports.lines.filter(u"marker"_s), QStringList{u"marker:c1:a2"_s});
    EXPECT_EQ(reports.lines.filter(u"seen"_s).size(), 2);
}

} // namespace
} // namespace osvara::chat

namespace osvara::chat {

// The page follows the application's motion policy as the desktop's setting changes.
TEST(ChatPageMotion, FollowsTheMotionPolicy)
{
    osvara::test::FakeChatController chat;
    core::MotionPolicy policy;
    ChatPageServices services;
    services.motion = &policy;
    chat.page()->setServices(services);
    EXPECT_FALSE(chat.page()->reducedMotion());
    QSignalSpy changes(chat.page(), &ChatPageController::reducedMotionChanged);
    policy.setReducedMotion(true);
    EXPECT_TRUE(chat.page()->reducedMotion());
    EXPECT_EQ(changes.size(), 1);
    policy.setReducedMotion(false);
    EXPECT_FALSE(chat.page()->reducedMotion());
    EXPECT_EQ(changes.size(), 2);
    chat.page()->close();
}

} // namespace osvara::chat
