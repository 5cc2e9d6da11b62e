// The shell intent controller: one queued intent, the last one winning, delivered once at attach;
// detach by token; the route table's shell routes through it.
#include "core/routes/route_keys.h"
#include "core/routes/shell_intent_controller.h"

#include <gtest/gtest.h>

using namespace osvara::core;
using namespace Qt::StringLiterals;

namespace {

// A test plays the shell by attaching recorder(), then reads what was delivered from received.
class ShellIntentTest : public ::testing::Test {
protected:
    // Listeners from separate calls append to the same vector, so its size counts deliveries over
    // all of them.
    ShellIntentController::Listener recorder()
    {
        return [this](const ShellIntent &intent) { received.push_back(intent); };
    }
    ShellIntentController intents;
    std::vector<ShellIntent> received;
};

TEST_F(ShellIntentTest, WithoutAShellTheLastDispatchWaitsAndIsDeliveredOnce)
{
    intents.dispatch(ShellIntent{ShellDestination::Scheduled, {}, u"t-1"_s, {}});
    // Fields are set by position; the fourth is servicePackId, as the check below shows. This
    // dispatch replaces the Scheduled intent entirely, and attach() delivers it before returning.
    intents.dispatch(ShellIntent{ShellDestination::Discover, {}, {}, u"p-1"_s});
    const auto token = intents.attach(recorder());
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].destination, ShellDestination::Discover);
    EXPECT_EQ(received[0].servicePackId, std::optional<QString>(u"p-1"_s));
    EXPECT_FALSE(intents.hasQueuedIntent());
    // a second attach of the same listener finds the queue empty
    intents.detach(token);
    intents.attach(recorder());
    EXPECT_EQ(received.size(), 1u);
}

// An empty queue means no call at all, not a call with a default intent, yet the listener is
// registered.
TEST_F(ShellIntentTest, AttachWithAnEmptyQueueCallsNothing)
{
    intents.attach(recorder());
    EXPECT_TRUE(received.empty());
    EXPECT_TRUE(intents.hasListener());
}

TEST_F(ShellIntentTest, AnAttachedShellGetsTheIntentAtOnceAndTheQueueStays)
{
    intents.queueForNextShell();
    intents.attach(recorder()); // takes the queued Work
    // A listener is attached now, but this call only fills the queue, so received stays at one.
    intents.queueForNextShell();
    ASSERT_EQ(received.size(), 1u);
    // Goes straight to the attached listener, taking received from one to two, and neither drains
    // nor replaces the queued Work.
    intents.dispatch(ShellIntentController::bare(ShellDestination::Journey));
    ASSERT_EQ(received.size(), 2u);
    EXPECT_EQ(received[1].destination, ShellDestination::Journey);
    // the intent queued while a shell was attached still waits for the next one
    ASSERT_TRUE(intents.hasQueuedIntent());
    EXPECT_EQ(intents.queuedIntent()->destination, ShellDestination::Work);
}

TEST_F(ShellIntentTest, QueueForNextShellNeverCallsTheAttachedShell)
{
    intents.attach(recorder());
    intents.queueForNextShell();
    EXPECT_TRUE(received.empty());
    std::vector<ShellIntent> next;
    // A second attach without a detach: the newcomer takes the queued Work at once.
    intents.attach([&](const ShellIntent &i) { next.push_back(i); });
    ASSERT_EQ(next.size(), 1u);
    EXPECT_EQ(next[0].destination, ShellDestination::Work);
}

// A token ties each detach to one attach, so a shell that goes away late cannot remove its
// successor's listener.
TEST_F(ShellIntentTest, DetachByAnotherTokenLeavesTheNewerShellAttached)
{
    const auto older = intents.attach([](const ShellIntent &) {});
    const auto newer = intents.attach(recorder());
    EXPECT_NE(older, newer);
    intents.detach(older); // the old shell is disposed after the new one attached
    EXPECT_TRUE(intents.hasListener());
    intents.dispatch(ShellIntentController::bare(ShellDestination::Work));
    EXPECT_EQ(received.size(), 1u);
    // Zero matches no attachment here, so the call changes nothing.
    intents.detach(0);
    EXPECT_TRUE(intents.hasListener());
    intents.detach(newer);
    EXPECT_FALSE(intents.hasListener());
    intents.dispatch(ShellIntentController::bare(ShellDestination::Work));
    EXPECT_EQ(received.size(), 1u); // queued instead
    EXPECT_TRUE(intents.hasQueuedIntent());
}

TEST_F(ShellIntentTest, AListenerThatDetachesWhileItRunsIsSafe)
{
    // Declared before attach() because the listener captures it by reference. The queue is empty,
    // so the listener does not run inside attach() and token is set before its first call.
    ShellIntentController::Token token = 0;
    int calls = 0;
    token = intents.attach([&](const ShellIntent &) {
        ++calls;
        intents.detach(token);
    });
    // This call removes the listener while it is running. The second dispatch finds none and is
    // queued, so calls stays at 1.
    intents.dispatch(ShellIntentController::bare(ShellDestination::Work));
    intents.dispatch(ShellIntentController::bare(ShellDestination::Work));
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(intents.hasQueuedIntent());
}

// The route table's shell routes with no shell attached: what stays queued.
struct QueueCase {
    const char *name;
    QString route;
    QVariant argument;
    // The destination expected in the queue after the route is asked for, with a Work intent
    // queued beforehand.
    ShellDestination queued;
};

// The table's hooks are installed by the controller itself, so these tests cover the table and the
// queue together.
class RouteIntents : public ShellIntentTest, public ::testing::WithParamInterface<QueueCase> {
protected:
    void SetUp() override
    {
        RouteHooks hooks;
        hooks.isLoggedIn = [] { return true; };
        intents.installRouteHooks(hooks);
        // table is destroyed before the base class's intents, so hooks that refer to the
        // controller do not outlive it.
        table = RouteGenerator(std::move(hooks));
    }
    RouteGenerator table;
};

TEST_P(RouteIntents, OnlyABareDiscoverKeepsAQueuedIntent)
{
    // A queued Work shows which routes displace it: services leaves it, serviceDetail with pack
    // "p" turns it into Discover, and the scheduled route into Scheduled.
    intents.queueForNextShell();
    const PageRoute r = table.generateRoute({GetParam().route, GetParam().argument});
    EXPECT_EQ(r.page, u"MainShellPage"_s);
    ASSERT_TRUE(intents.hasQueuedIntent());
    EXPECT_EQ(intents.queuedIntent()->destination, GetParam().queued);
    intents.attach(recorder());
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].destination, GetParam().queued);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RouteIntents,
    ::testing::Values(QueueCase{"home", routes::home, {}, ShellDestination::Work},
                      QueueCase{"services", routes::services, {}, ShellDestination::Work},
                      QueueCase{"serviceDetail", routes::serviceDetail, QVariantMap{{u"packId"_s, u"p"_s}},
                                ShellDestination::Discover},
                      QueueCase{"scheduled", routes::scheduledTasks, {}, ShellDestination::Scheduled},
                      QueueCase{"chatPage", routes::chatPage, QVariantMap{{u"conversationId"_s, u"c"_s}},
                                ShellDestination::Work}),
    [](const auto &p) { return std::string(p.param.name); });

// TEST_F works on this parameterised fixture as long as GetParam() is not called, since no
// parameter exists here.
TEST_F(RouteIntents, AChatRouteWithAShellAttachedIsHandedOverNotQueued)
{
    intents.attach(recorder());
    const PageRoute r = table.generateRoute({routes::chatPage, QVariantMap{{u"conversationId"_s, u"c-7"_s}}});
    EXPECT_EQ(r.page, u"_ShellIntentBridge"_s);
    EXPECT_TRUE(received.empty()); // the bridge dispatches, not the table
    // "/home" with a shell attached builds a new shell and dispatches nothing
    const PageRoute home = table.generateRoute({routes::home, {}});
    EXPECT_EQ(home.page, u"MainShellPage"_s);
    EXPECT_EQ(home.properties.value(u"initialIndex"_s).toInt(), 0);
    EXPECT_TRUE(received.empty());
    EXPECT_FALSE(intents.hasQueuedIntent());
}

TEST_F(RouteIntents, TheNewShellStartsOnTheIntentsDestinationAndConversation)
{
    const QVariantMap args{{u"conversationId"_s, u"c-3"_s}};
    const PageRoute r = table.generateRoute({routes::chatPage, args});
    // The chat route starts the shell at index 1, where a plain home route starts it at 0.
    EXPECT_EQ(r.properties.value(u"initialIndex"_s).toInt(), 1);
    EXPECT_EQ(r.properties.value(u"initialChatArgs"_s).toMap(), args);
    EXPECT_EQ(r.collaborators, RouteCollaborators::shell);
}

} // namespace
