// The chat page's notification offers on a fake clock: the access refreshed as the page opens, the
// offer after onboarding between the conversation list and the lessons (refused once the user
// pressed the page), and the slow-response card 15 s after a message was accepted while nothing
// else competes for the screen.
#include "fake_chat_controller.h"
#include "fake_chat_page_services.h"
#include "fake_scheduler.h"
#include "feature/chat/controller/workspace_slots.h"
#include "feature/chat/runtime/notification_response_tracker.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace osvara::chat {
namespace {

// Runs a chat page against fakes and checks when it asks for notification access and when it shows
// or hides the slow-response card. SetUp hands the page its services and the tracker. The tests
// then publish a ChatUiState through the fake chat, open the page and move the clock with settle
// or advance, so that waiting steps run. Results are read from the calls the fakes recorded and
// from the page's own getters. The tracker and the page share one clock, so a message's age and
// the card's appearance are measured on the same time.
class ChatPageOffersTest : public ::testing::Test {
public: // the cases' table reaches into the fixture
    void SetUp() override
    {
        ChatPageServices services;
        services.scheduler = &clock;
        services.lessons = lessons;
        services.workspace = &workspace;
        services.notificationOffers = offers;
        chat.page()->setServices(services);
        chat.page()->setResponseTracker(&tracker);
    }
    void TearDown() override { chat.page()->close(); }

    // Alternates between Qt's event queue and the timers already due, because a step finished in
    // one may queue the next in the other. Advancing by 0 moves no time, so checks that are exact
    // to the millisecond still hold after it.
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

    static ChatUiState working(bool turnActive = true)
    {
        ChatUiState ui;
        ui.active = true;
        ui.conversationId = u"c1"_s;
        ui.turnActive = turnActive;
        return ui;
    }
    // The page open on a turn whose message was accepted 15 s ago, the start-up offer answered.
    void openOnSlowTurn(ChatUiState state = working())
    {
        chat.publish(state);
        page().open(QVariant(), true);
        settle();
        // Start-up stops at the offer until it gets an answer, so the answer comes before the
        // message is accepted.
        offers->offer.resolve(false);
        settle();
        // The id matches the conversation in the default state; a message of another conversation
        // would not bring up the card.
        tracker.accepted(u"c1"_s, u"temp-42"_s);
        advance(NotificationResponseTracker::windowMs);
    }

    // Declared before the tracker, which takes it on construction, and before the chat, so it
    // outlives both.
    osvara::test::FakeScheduler clock;
    osvara::test::FakeChatController chat;
    std::shared_ptr<osvara::test::FakeJourneyLessons> lessons =
        std::make_shared<osvara::test::FakeJourneyLessons>();
    std::shared_ptr<osvara::test::FakeNotificationOffers> offers =
        std::make_shared<osvara::test::FakeNotificationOffers>();
    WorkspaceSlots workspace;
    NotificationResponseTracker tracker{clock};
};

TEST_F(ChatPageOffersTest, TheOfferAfterOnboardingComesBetweenTheConversationListAndTheLessons)
{
    // Holding the list's load open splits the start-up into stages, so the test can look at the
    // calls before and after the list arrives.
    chat.holdConversationList = true;
    page().open(QVariant(), true);
    EXPECT_EQ(offers->calls, QStringList{u"refresh"_s}); // at creation, before the start-up
    settle();
    EXPECT_FALSE(offers->calls.contains(u"offer"_s)); // the list is still loading
    chat.conversationListLoad.resolve({});
    settle();
    ASSERT_EQ(offers->calls, (QStringList{u"refresh"_s, u"offer"_s}));
    EXPECT_TRUE(offers->canOffer());
    EXPECT_TRUE(lessons->calls.isEmpty()); // the lessons wait for the offer's answer
    offers->offer.resolve(true);
    settle();
    EXPECT_EQ(lessons->calls, QStringList{u"load:false"_s});
}

TEST_F(ChatPageOffersTest, APressOnThePageOrItsClosingRefusesTheOffer)
{
    page().open(QVariant(), true);
    settle();
    ASSERT_TRUE(offers->canOffer);
    EXPECT_TRUE(offers->canOffer());
    // The same callback is asked before and after the press: it must look at the page when called,
    // not return an answer fixed when it was handed over.
    page().userTouched();
    EXPECT_FALSE(offers->canOffer());

    // Emptied so that the check after reopening proves the second visit handed over its own
    // callback.
    offers->canOffer = {};
    page().close();
    page().open(QVariant(), true);
    settle();
    ASSERT_TRUE(offers->canOffer);
    EXPECT_TRUE(offers->canOffer()); // a new visit of the page starts untouched
    // The offers still hold the callback after the page has closed, so it must stay callable and
    // answer false.
    page().close();
    EXPECT_FALSE(offers->canOffer());
}

TEST_F(ChatPageOffersTest, AClosedPageNeverAsks)
{
    chat.holdConversationList = true;
    page().open(QVariant(), true);
    settle();
    page().close();
    // The load finishes only after the close, so a start-up that went on regardless would reach
    // the offer here.
    chat.conversationListLoad.resolve({});
    settle();
    EXPECT_FALSE(offers->calls.contains(u"offer"_s));
}

TEST_F(ChatPageOffersTest, TheSlowResponseCardShowsFifteenSecondsAfterTheMessageWasAccepted)
{
    chat.publish(working());
    page().open(QVariant(), true);
    settle();
    // Set up before the message is accepted, so the count of one below covers the whole wait: no
    // signal during it and one at its end.
    QSignalSpy changed(&page(), &ChatPageController::slowResponseChanged);
    tracker.accepted(u"c1"_s, u"temp-42"_s);
    // One millisecond short of the window, then exactly on it: at 14,999 ms there is no card, at
    // 15,000 ms there is.
    advance(NotificationResponseTracker::windowMs - 1);
    EXPECT_FALSE(page().slowResponseOffered());
    advance(1);
    ASSERT_TRUE(page().slowResponseOffered());
    EXPECT_EQ(page().slowResponseKey(), u"temp-42"_s);
    EXPECT_EQ(changed.count(), 1);

    // The turn ends: the card goes.
    chat.publish(working(false));
    // Read without settling, so the card must go while the state is being published, not on a
    // later timer.
    EXPECT_FALSE(page().slowResponseOffered());
}

// Whatever competes for the screen hides the card; its end brings it back.
TEST_F(ChatPageOffersTest, NothingElseOnScreenMayCompeteWithTheCard)
{
    // One competitor for the screen: set(t, true) brings it up and set(t, false) takes it away.
    // The lambdas capture nothing and get the fixture as an argument.
    struct Case {
        const char *name;
        std::function<void(ChatPageOffersTest &, bool on)> set;
    };
    const Case cases[] = {
        {"sidebar open", [](ChatPageOffersTest &t, bool on) { t.workspace.setSideBarOpen(on); }},
        {"an approval waits",
         [](ChatPageOffersTest &t, bool on) {
             // Both directions start from the plain working state, so switching off publishes the
             // same turn without the approval.
             ChatUiState s = working();
             if (on) {
                 PendingApproval a;
                 a.id = u"ap1"_s;
                 a.conversationId = u"c1"_s;
                 s.approvals = {a};
             }
             t.chat.publish(s);
         }},
        {"an actionable failure",
         [](ChatPageOffersTest &t, bool on) {
             ChatUiState s = working();
             s.hasActionableFailure = on;
             t.chat.publish(s);
         }},
        {"a lesson shows",
         [](ChatPageOffersTest &t, bool on) {
             t.lessons->guidance = on;
             // The page reads it again on the next state the turn publishes.
             ChatUiState s = working();
             s.activityLabel = on ? u"Reading"_s : u"Writing"_s;
             // Here "on" means that the competitor is present, which for this case is an inactive
             // page, hence the negation.
             t.chat.publish(s);
         }},
        {"the page inactive", [](ChatPageOffersTest &t, bool on) { t.page().setActive(!on); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ChatPageOffersTest &t = *this;
        // Each case starts from a visible card; without that, a card that never showed would pass
        // the hidden check.
        openOnSlowTurn();
        ASSERT_TRUE(page().slowResponseOffered());
        c.set(t, true);
        EXPECT_FALSE(page().slowResponseOffered());
        c.set(t, false);
        EXPECT_TRUE(page().slowResponseOffered());
        page().close();
        // Every round accepts the same message id for c1, so the old entry is removed and the next
        // round's wait starts afresh.
        tracker.remove(u"c1"_s);
        offers->calls.clear();
    }
}

TEST_F(ChatPageOffersTest, TheCardFollowsTheConversationOnScreenAndNotNowIsPassedOn)
{
    openOnSlowTurn();
    ASSERT_TRUE(page().slowResponseOffered());
    ChatUiState other = working();
    other.conversationId = u"c2"_s;
    chat.publish(other);
    EXPECT_FALSE(page().slowResponseOffered()); // c1's message is not this conversation's

    // No time passes before the card is back: c1's message kept its age while c2 was on screen.
    chat.publish(working());
    EXPECT_TRUE(page().slowResponseOffered());
    page().dismissSlowResponse();
    EXPECT_TRUE(offers->calls.contains(u"dismiss"_s));
}

// Leaves notificationOffers unset. The start-up then has no answer to wait for, and a message that
// outlasts the window brings up no card.
TEST(ChatPageNoOffers, WithoutOffersNothingIsOfferedAndTheLessonsLoadAtOnce)
{
    osvara::test::FakeScheduler clock;
    osvara::test::FakeChatController chat;
    auto lessons = std::make_shared<osvara::test::FakeJourneyLessons>();
    NotificationResponseTracker tracker{clock};
    ChatPageServices services;
    services.scheduler = &clock;
    services.lessons = lessons;
    chat.page()->setServices(services);
    chat.page()->setResponseTracker(&tracker);
    ChatUiState ui;
    ui.active = true;
    ui.conversationId = u"c1"_s;
    ui.turnActive = true;
    chat.publish(ui);
    chat.page()->open(QVariant(), true);
    tracker.accepted(u"c1"_s, u"temp-1"_s);
    for (int i = 0; i < 6; ++i) {
        QCoreApplication::processEvents();
        // The first round jumps over the whole window, the other five only run what has become
        // due, so the missing card is not a matter of too little time.
        clock.advance(i == 0 ? NotificationResponseTracker::windowMs : 0);
    }
    EXPECT_EQ(lessons->calls, QStringList{u"load:false"_s});
    EXPECT_FALSE(chat.page()->slowResponseOffered());
    EXPECT_TRUE(chat.page()->notificationSlotSource().isEmpty());
    chat.page()->close();
}

} // namespace
} // namespace osvara::chat
