// Clearing a delivered event: the key is claimed (no later banner), its banner closes, a 30-day
// tombstone is stored for the user and the system's delivered notification is taken away.
#include "core/storage/qent_storage.h"
#include "feature/notifications/memory_system_notification_center.h"
#include "feature/notifications/notification_api_service.h"
#include "feature/notifications/notification_center_channel.h"
#include "feature/notifications/notification_center_service.h"
#include "feature/notifications/notification_coordinator.h"
#include "feature/notifications/notification_keys.h"
#include "feature/notifications/push_messaging_service.h"
#include "notification_fakes.h"
#include "wait.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <algorithm>
#include <gtest/gtest.h>

using namespace osvara;
using namespace osvara::notifications;
using namespace Qt::StringLiterals;

namespace {

// Fixed base time in milliseconds. Expiry times are computed from it, so a test can stand exactly
// on a boundary.
constexpr qint64 kNow = 1'800'000'000'000LL;

// Fixture for clearing one event: a coordinator over the real key-value store and an in-memory
// notification centre reached through the channels. User and time are fixture members read through
// callbacks, so a test changes them between two calls without rebuilding the coordinator. No push,
// REST client or socket is supplied, so clearing has to work without them.
class ClearDeliveredEvent : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The store is reached through a shared instance, so the test points it at a file in its
        // own temporary directory before the coordinator is built.
        ASSERT_TRUE(
            core::QentStorage::instance().initializeDataBase(_dir.filePath(u"kv.sqlite"_s)).hasValue());
        center = std::make_shared<MemorySystemNotificationCenter>();
        NotificationCenterChannel::install(channels, center);
        NotificationCoordinator::Dependencies d;
        d.channels = &channels;
        d.currentUserId = [this] { return user; };
        d.nowMs = [this] { return now; };
        coordinator = std::make_unique<NotificationCoordinator>(d);
    }

    // The tombstones of one user are a single JSON object, event key to expiry time. A missing
    // entry reads as an empty object, so isEmpty() holds both when nothing was written and when an
    // empty map was.
    QJsonObject storedTombstones(const QString &userPart)
    {
        const auto text = core::QentStorage::instance().read(keys::cleanupTombstonesPrefix + u'.' + userPart);
        return text ? QJsonDocument::fromJson(text->toUtf8()).object() : QJsonObject();
    }

    // A banner whose close is counted.
    std::shared_ptr<NotificationBannerHandle> banner(int &closes)
    {
        auto b = std::make_shared<NotificationBannerHandle>();
        // The counter is captured by reference, so it must live for as long as close may be
        // called. The returned future is finished already, so closing adds no wait.
        b->close = [&closes] {
            ++closes;
            return core::Future<core::Done>::ready(core::Done{});
        };
        return b;
    }

    QTemporaryDir _dir;
    core::PlatformChannels channels;
    std::shared_ptr<MemorySystemNotificationCenter> center;
    // Padded on purpose: the stored key is expected to end in the trimmed id, "user-7".
    std::optional<QString> user = u" user-7 "_s;
    qint64 now = kNow;
    std::unique_ptr<NotificationCoordinator> coordinator;
};

TEST_F(ClearDeliveredEvent, TrimmedKeyIsClaimedTombstonedAndRemovedFromTheSystemList)
{
    center->deliver(u"action:ap-1"_s, u"Approval required"_s, u"Run the fare calculator"_s);
    // A second delivered notification shows that the removal picks out one key and does not empty
    // the list.
    center->deliver(u"action:ap-2"_s, u"Approval required"_s, u"Another"_s);
    int closes = 0;
    // Tracked under the exact key, while the clear below is given padding and a line break; the
    // banner is found only if the key is trimmed first.
    coordinator->trackBanner(u"action:ap-1"_s, banner(closes));

    test::await(coordinator->clearDeliveredEvent(u"  action:ap-1 \n"_s));

    EXPECT_EQ(closes, 1);
    EXPECT_FALSE(coordinator->hasBanner(u"action:ap-1"_s));
    EXPECT_EQ(center->deliveredKeys(), QStringList{u"action:ap-2"_s});
    // claimed: a later banner for the same event is not shown
    EXPECT_TRUE(coordinator->isClaimed(u"action:ap-1"_s));
    // Claiming answers false for a key that is already taken, which is what keeps a later banner
    // away.
    EXPECT_FALSE(coordinator->claimSemanticKey(u"action:ap-1"_s));
    // the tombstone lives 30 days, under the trimmed user's key
    const QJsonObject tombstones = storedTombstones(u"user-7"_s);
    ASSERT_TRUE(tombstones.contains(u"action:ap-1"_s));
    // Worked out: 1'800'000'000'000 + 2'592'000'000 = 1'802'592'000'000. JSON numbers are doubles,
    // which hold integers of this size exactly, so equality is a fair test.
    EXPECT_EQ(qint64(tombstones.value(u"action:ap-1"_s).toDouble()), kNow + 2'592'000'000LL);
    EXPECT_TRUE(coordinator->hasCleanupTombstone(u"action:ap-1"_s));
    // The clock stands exactly on the stored expiry, and the tombstone already counts as gone: the
    // limit itself is outside its life.
    now = kNow + 2'592'000'000LL;
    EXPECT_FALSE(coordinator->hasCleanupTombstone(u"action:ap-1"_s));
}

TEST_F(ClearDeliveredEvent, BlankKeysChangeNothing)
{
    center->deliver(u"action:ap-1"_s, u"t"_s, u"b"_s);
    // A null string, spaces, and a tab with a line break all trim to nothing.
    for (const QString &key : {QString(), u"   "_s, u"\t\n"_s}) {
        test::await(coordinator->clearDeliveredEvent(key));
        EXPECT_FALSE(coordinator->isClaimed(key));
    }
    EXPECT_EQ(center->deliveredKeys(), QStringList{u"action:ap-1"_s});
    EXPECT_TRUE(storedTombstones(u"user-7"_s).isEmpty());
    // False does not always mean that the key is taken: a blank key is refused although nobody
    // holds it.
    EXPECT_FALSE(coordinator->claimSemanticKey(u"  "_s));
}

TEST_F(ClearDeliveredEvent, ExpiredTombstonesAreDroppedWhenTheMapIsWritten)
{
    test::await(coordinator->clearDeliveredEvent(u"action:old"_s));
    // One millisecond past the expiry of the first tombstone. The second clear rewrites the map,
    // and that write is where the old entry is dropped.
    now = kNow + 2'592'000'000LL + 1;
    test::await(coordinator->clearDeliveredEvent(u"action:new"_s));
    const QJsonObject tombstones = storedTombstones(u"user-7"_s);
    EXPECT_FALSE(tombstones.contains(u"action:old"_s));
    EXPECT_TRUE(tombstones.contains(u"action:new"_s));
}

TEST_F(ClearDeliveredEvent, WithoutASignedInUserTheAnonymousStoreIsUsed)
{
    // With no user the records go under "anonymous", so they do not mix with those of a signed-in
    // user.
    user.reset();
    test::await(coordinator->clearDeliveredEvent(u"action:a"_s));
    EXPECT_TRUE(storedTombstones(u"anonymous"_s).contains(u"action:a"_s));
    EXPECT_TRUE(storedTombstones(u"user-7"_s).isEmpty());
}

TEST_F(ClearDeliveredEvent, CompletesWhenThePlatformServesNoNotificationCentre)
{
    // No handler is installed on these channels and no user callback is set, so the removal
    // request has nobody to answer it.
    core::PlatformChannels none;
    NotificationCoordinator::Dependencies d;
    d.channels = &none;
    d.nowMs = [] { return kNow; };
    NotificationCoordinator bare(d);
    auto done = bare.clearDeliveredEvent(u"action:x"_s);
    // The point is that the future finishes at all; the claim, which needs no platform, must still
    // have been made.
    ASSERT_TRUE(test::waitFor([&] { return done.isFinished(); }));
    EXPECT_TRUE(bare.isClaimed(u"action:x"_s));
}

TEST_F(ClearDeliveredEvent, ANewerBannerForTheKeyOutlivesTheCloseOfAnOlderOne)
{
    int firstCloses = 0;
    int secondCloses = 0;
    auto first = banner(firstCloses);
    coordinator->trackBanner(u"k"_s, first);
    coordinator->trackBanner(u"k"_s, banner(secondCloses));
    // The close report names the older handle. The coordinator compares it with the one it tracks
    // and keeps the newer banner, where going by the key alone would lose it.
    coordinator->bannerClosed(u"k"_s, first);
    EXPECT_TRUE(coordinator->hasBanner(u"k"_s));
    test::await(coordinator->clearDeliveredEvent(u"k"_s));
    // Tracking a second banner under the key does not close the first one, and the clear closes
    // just the banner tracked at that moment.
    EXPECT_EQ(firstCloses, 0);
    EXPECT_EQ(secondCloses, 1);
}

// One row: the key asked for, whether "assistant:m1" is delivered beforehand, and the answer
// expected.
struct RemovalCase {
    const char *name;
    QString key;
    bool delivered;
    bool expected;
};

class RemoveDelivered : public ::testing::TestWithParam<RemovalCase> {};

TEST_P(RemoveDelivered, AnswersWhatTheChannelReports)
{
    core::PlatformChannels channels;
    auto center = std::make_shared<MemorySystemNotificationCenter>();
    NotificationCenterChannel::install(channels, center);
    if (GetParam().delivered)
        center->deliver(u"assistant:m1"_s, u"t"_s, u"b"_s);
    NotificationCenterService service(&channels);
    // The padded key finds "assistant:m1". The blank one is answered false even though a
    // notification is there, so it does not act as a wildcard.
    EXPECT_EQ(test::await(service.removeDelivered(GetParam().key)), GetParam().expected);
}

// The last argument names the tests after their rows. Google Test allows letters, digits and
// underscores in such names, so a row name must not contain spaces or dashes.
INSTANTIATE_TEST_SUITE_P(Cases, RemoveDelivered,
                         ::testing::Values(RemovalCase{"delivered", u" assistant:m1 "_s, true, true},
                                           RemovalCase{"notDelivered", u"assistant:m1"_s, false, false},
                                           RemovalCase{"blank", u"  "_s, true, false}),
                         [](const auto &p) { return std::string(p.param.name); });

// Two ways to have no answer: channels with no handler installed, and a service built with no
// channels. Both give false instead of leaving the caller waiting.
TEST(RemoveDeliveredWithoutHandler, AnswersFalse)
{
    core::PlatformChannels channels;
    NotificationCenterService service(&channels);
    EXPECT_FALSE(test::await(service.removeDelivered(u"assistant:m1"_s)));
    EXPECT_FALSE(test::await(NotificationCenterService().removeDelivered(u"assistant:m1"_s)));
}

// The coordinator with every seam faked: clock and timers by hand, the REST client over a
// recording transport, push, socket, navigator and banners.
class Coordinator : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(
            core::QentStorage::instance().initializeDataBase(_dir.filePath(u"kv.sqlite"_s)).hasValue());
        center = std::make_shared<MemorySystemNotificationCenter>();
        NotificationCenterChannel::install(channels, center);
        // Push starts unconfigured, so a synchronisation sends no registration unless a test
        // switches it on.
        push.configured = false;
        NotificationApiService::Services s;
        s.http = http.client;
        s.push = &push;
        s.scheduler = &clock;
        s.readInstallationId = [] { return core::Expected<QString, QString>(u"inst-1"_s); };
        s.appVersion = u"2.4.0"_s;
        api = std::make_unique<NotificationApiService>(s);
        // Comes last because the dependencies take the REST client and the centre set up above.
        build();
    }

    // Builds a coordinator from the fixture's current members. Tests call it again to play a
    // restart: claims and other in-memory state are new, while the store, the socket and the fakes
    // carry over. The new coordinator is constructed before the old one is destroyed, and socket
    // handlers of the old one stay until a test clears them.
    void build()
    {
        NotificationCoordinator::Dependencies d;
        d.channels = &channels;
        d.currentUserId = [this] { return user; };
        d.scheduler = &clock;
        d.api = api.get();
        d.push = &push;
        d.socket = &socket;
        d.navigator.exists = [this] { return navigatorExists; };
        d.navigator.overlayExists = [this] { return navigatorExists; };
        d.navigator.pushNamed = [this](const QString &name) { opened << u"push "_s + name; };
        // Intents are recorded as text, the destination's number and then the conversation if
        // there is one: "intent 1 c1".
        d.navigator.dispatchIntent = [this](const core::ShellIntent &intent) {
            QString text = u"intent "_s + QString::number(int(intent.destination));
            if (intent.chatArgs)
                text += u' ' + intent.chatArgs->value(u"conversationId"_s).toString();
            opened << text;
        };
        d.navigator.openUrl = [this](const QUrl &url) { opened << u"url "_s + url.toString(); };
        d.navigator.raiseWindow = [this] { ++raised; };
        d.showBanner = banners.presenter();
        // Chosen at build time, so a test that replaces either centre must call build()
        // afterwards.
        d.systemCenter = systemCenter ? systemCenter : center;
        d.allowedWebHosts = {u"osvara.app"_s, u"www.osvara.app"_s};
        coordinator = std::make_unique<NotificationCoordinator>(d);
    }

    // Lets queued replies and continuations run.
    void settle()
    {
        test::waitFor([] { return false; }, 30);
    }

    QList<QJsonObject> presence() const { return socket.sentOf(keys::presenceRequest); }
    QStringList surfaces() const
    {
        // Each report becomes "kind key", such as "banner assistant:a1", in the order sent.
        QStringList out;
        for (const QJsonObject &s : socket.sentOf(keys::surfaceRequest))
            out << s.value(u"kind"_s).toString() + u' ' + s.value(u"eventKey"_s).toString();
        return out;
    }
    int stateRequests() const
    {
        // Compares the path without its query, so pages asked for with a cursor are counted as
        // well.
        return int(
            std::count_if(http.transport->requests.begin(), http.transport->requests.end(),
                          [](const core::HttpRequest &r) { return r.path == keys::notificationStatePath; }));
    }
    void viewOnHome(const QString &conversation)
    {
        // The route goes first and the surface names the same one: a surface counts as viewed
        // while its route is on top.
        coordinator->didPush({u"/home"_s, {}});
        coordinator->updateChatSurface(conversation, u"/home"_s, u"chat-page"_s, true);
    }
    static QJsonObject answer(const QString &id, const QString &conversation)
    {
        // A final answer that qualifies for a banner. Tests spoil a single field, such as the
        // owner or the phase, to show that this field alone keeps it from being shown. The text
        // carries bold marks so that their removal can be checked.
        return {{u"role"_s, u"assistant"_s},
                {u"agentType"_s, u"assistant_text"_s},
                {u"phase"_s, u"final_answer"_s},
                {u"durability"_s, u"transcript"_s},
                {u"rowKind"_s, u"transcript.assistant"_s},
                {u"channelType"_s, u"websocket"_s},
                {u"id"_s, id},
                {u"conversationId"_s, conversation},
                {u"ownerId"_s, u"user-7"_s},
                {u"text"_s, u"The **fare** is 12 EUR"_s}};
    }
    static QJsonObject approval(const QString &type, const QString &id, const QString &conversation)
    {
        // The type says whether the approval is asked for or settled, and the id in the payload
        // gives the semantic key: "ap1" becomes "action:ap1".
        return {{u"type"_s, type},
                {u"conversationId"_s, conversation},
                {u"ownerId"_s, u"user-7"_s},
                {u"payload"_s, QJsonObject{{u"id"_s, id}, {u"userMessage"_s, u"Run the fare calculator"_s}}}};
    }
    static PushMessage pushed(const QString &id, const QString &recipient, const QString &conversation)
    {
        // One id gives three: for "n1" the notification is "n1", the transport message "fcm-n1"
        // and the assistant message "m-n1". Since the semantic key comes from the assistant
        // message, two pushes with different ids do not share a banner unless a test overwrites
        // that field.
        PushMessage m;
        m.messageId = u"fcm-"_s + id;
        m.data = {{u"notificationId"_s, id},
                  {u"schemaVersion"_s, u"1"_s},
                  {u"recipientUserId"_s, recipient},
                  {u"type"_s, u"assistant_completed"_s},
                  {u"route"_s, u"/ChatPage"_s},
                  {u"conversationId"_s, conversation},
                  {u"messageId"_s, QString(u"m-"_s + id)}};
        // A title but no body, so the coordinator has to supply the body text itself.
        m.title = u"Answer"_s;
        return m;
    }

    QTemporaryDir _dir;
    core::PlatformChannels channels;
    std::shared_ptr<MemorySystemNotificationCenter> center;
    std::shared_ptr<SystemNotificationCenter> systemCenter; // instead of center, when set
    test::RouteClient http;
    test::FakeScheduler clock{test::notificationClockStartMs};
    test::FakePush push;
    test::FakeSocket socket;
    test::FakeBanners banners;
    std::unique_ptr<NotificationApiService> api;
    std::optional<QString> user = u"user-7"_s;
    bool navigatorExists = true;
    QStringList opened;
    int raised = 0;
    // Declared after everything its callbacks and pointers refer to, so it is destroyed before
    // them.
    std::unique_ptr<NotificationCoordinator> coordinator;
};

TEST_F(Coordinator, InstallsOnceAndResyncsAtThreeAndTwelveSeconds)
{
    coordinator->install();
    coordinator->install(); // a rebuilt root view
    // One handler per event after two installations; a second one would process each socket event
    // twice.
    EXPECT_EQ(socket.handlers.count(keys::messageCreatedEvent), 1);
    EXPECT_EQ(socket.handlers.count(keys::eventCreatedEvent), 1);
    EXPECT_EQ(socket.handlers.count(keys::assistantSeenEvent), 1);
    EXPECT_EQ(presence().size(), 1);
    EXPECT_EQ(stateRequests(), 0); // no push application: no registration at installation
    // The steps add up to the two moments: 2'999 + 1 = 3'000 and then 3'000 + 9'000 = 12'000.
    // Stopping one millisecond short shows that the first resync is not early.
    clock.advance(2'999);
    settle();
    EXPECT_EQ(stateRequests(), 0);
    clock.advance(1);
    settle();
    EXPECT_EQ(stateRequests(), 1);
    clock.advance(9'000);
    settle();
    EXPECT_EQ(stateRequests(), 2);
    // State is read at both resyncs although no registration can be sent: the follow-up does not
    // depend on push.
    EXPECT_EQ(http.transport->count(u"PUT /users/push-registrations/current"_s), 0);
    EXPECT_EQ(test::await(coordinator->syncRegistration()), PushRegistrationStatus::firebaseUnavailable);
}

TEST_F(Coordinator, PresenceFollowsConnectionRoutesLifecycleAndTheHeartbeat)
{
    // Disconnected before installation, so the first presence has to come from the connection and
    // not from install().
    socket.connected = false;
    coordinator->install();
    EXPECT_TRUE(presence().isEmpty());
    socket.becomeConnected();
    ASSERT_EQ(presence().size(), 1);
    // Before a route is known the report leaves out route and conversation altogether instead of
    // sending empty values.
    EXPECT_EQ(presence()[0], (QJsonObject{{u"installationId"_s, u"inst-1"_s},
                                          {u"lifecycle"_s, u"foreground"_s},
                                          {u"appVersion"_s, u"2.4.0"_s}}));
    viewOnHome(u"c1"_s);
    EXPECT_EQ(presence().last().value(u"route"_s).toString(), u"/home"_s);
    EXPECT_EQ(presence().last().value(u"conversationId"_s).toString(), u"c1"_s);
    // The parameters go out in their own order, not the alphabet's.
    EXPECT_EQ(socket.keysOf(keys::presenceRequest).first(),
              (QStringList{u"installationId"_s, u"lifecycle"_s, u"appVersion"_s}));
    EXPECT_EQ(
        socket.keysOf(keys::presenceRequest).last(),
        (QStringList{u"installationId"_s, u"lifecycle"_s, u"route"_s, u"conversationId"_s, u"appVersion"_s}));
    // The chat surface stays registered on /home, but /files is now on top. Back on /home the
    // conversation is reported again without a new surface update.
    coordinator->didPush({u"/files"_s, {}});
    EXPECT_FALSE(presence().last().contains(u"conversationId"_s)); // the chat is covered
    coordinator->didPop({u"/home"_s, {}});
    EXPECT_EQ(presence().last().value(u"conversationId"_s).toString(), u"c1"_s);
    // Baseline for the rest of the test, taken after the route changes, each of which may send a
    // report of its own.
    const qsizetype before = presence().size();
    clock.advance(20'000);
    EXPECT_EQ(presence().size(), before + 1);
    clock.advance(20'000);
    EXPECT_EQ(presence().size(), before + 2);
    coordinator->setLifecycleState(NotificationLifecycle::inactive);
    coordinator->setLifecycleState(NotificationLifecycle::inactive); // equal: nothing
    // The two heartbeats came first; of the two identical lifecycle changes just one is sent,
    // which makes three.
    EXPECT_EQ(presence().size(), before + 3);
    EXPECT_EQ(presence().last().value(u"lifecycle"_s).toString(), u"inactive"_s);
    // An inactive window does not count as viewing, even though route and surface have not
    // changed.
    EXPECT_FALSE(presence().last().contains(u"conversationId"_s));
    EXPECT_FALSE(coordinator->isViewingConversation(u"c1"_s));
    clock.advance(60'000); // no heartbeat unless resumed
    EXPECT_EQ(presence().size(), before + 3);
    coordinator->setLifecycleState(lifecycleFromApplicationState(Qt::ApplicationHidden));
    EXPECT_EQ(presence().last().value(u"lifecycle"_s).toString(), u"background"_s);
    coordinator->setLifecycleState(NotificationLifecycle::resumed);
    clock.advance(20'000);
    // The count in full: two heartbeats, inactive, background, foreground, and one heartbeat after
    // resuming make six. The 60 seconds spent inactive added nothing.
    EXPECT_EQ(presence().size(), before + 6);
    EXPECT_EQ(presence().last().value(u"lifecycle"_s).toString(), u"foreground"_s);
}

TEST_F(Coordinator, TheNewestVisibleSurfaceOnTheTopRouteDecides)
{
    // install() is not called here: surfaces are tracked and presence goes out without it.
    coordinator->didPush({u"/home"_s, {}});
    coordinator->updateChatSurface(u" c1 "_s, u"/home"_s, u"page-a"_s, true);
    // A newer surface that is not visible does not take over from c1.
    coordinator->updateChatSurface(u"c2"_s, u"/home"_s, u"page-b"_s, false);
    EXPECT_EQ(coordinator->visibleChatConversation(), u"c1"_s);
    // The same surface becomes visible, which now makes it the newest visible one on the route.
    coordinator->updateChatSurface(u"c2"_s, u"/home"_s, u"page-b"_s, true);
    EXPECT_TRUE(coordinator->isViewingConversation(u" c2 "_s));
    coordinator->updateChatSurface(u""_s, u"/home"_s, u"page-c"_s, true); // empty never views
    EXPECT_EQ(coordinator->visibleChatConversation(), u"c2"_s);
    const qsizetype before = presence().size();
    coordinator->clearChatSurface(u"page-b"_s);
    coordinator->clearChatSurface(u"page-unknown"_s); // nothing removed: no presence
    // One report for the two calls, since clearing an unknown surface changes nothing. With page-b
    // gone the decision falls back to page-a and its conversation c1.
    EXPECT_EQ(presence().size(), before + 1);
    EXPECT_EQ(coordinator->visibleChatConversation(), u"c1"_s);
    EXPECT_FALSE(coordinator->isViewingConversation(u""_s));
}

TEST_F(Coordinator, DeliveryOffSkipsRegistrationButRunsTheFollowUps)
{
    // Push is configured, so a missing registration can be put down to the switch alone.
    push.configured = true;
    test::await(coordinator->setDeliveryEnabled(false));
    EXPECT_FALSE(coordinator->isDeliveryEnabled());
    EXPECT_FALSE(coordinator->access().deliveryEnabled);
    EXPECT_FALSE(coordinator->canPresentNotificationType(u"assistant_completed"_s));
    // Switching delivery off may send requests of its own; they are dropped so that the counts
    // below belong to the synchronisation.
    http.transport->requests.clear();
    EXPECT_EQ(test::await(coordinator->syncRegistration()), PushRegistrationStatus::skipped);
    EXPECT_EQ(http.transport->count(u"PUT /users/push-registrations/current"_s), 0);
    EXPECT_EQ(stateRequests(), 1);
    // The stored flag says that delivery is disabled, so "true" means off. It is kept per user.
    EXPECT_EQ(core::QentStorage::instance().read(u"notifications.delivery.disabled.user-7"_s), u"true"_s);
    // Switching delivery back on registers at once and passes on the outcome, with no separate
    // synchronisation needed.
    EXPECT_EQ(test::await(coordinator->setDeliveryEnabled(true)), PushRegistrationStatus::registered);
    EXPECT_EQ(http.transport->count(u"PUT /users/push-registrations/current"_s), 1);
}

TEST_F(Coordinator, LogoutSuppressesRegistrationForTwoSeconds)
{
    push.configured = true;
    // A claim from before the logout. It must go with the session, or the next user could miss a
    // banner for the same key.
    coordinator->claimSemanticKey(u"action:a"_s);
    auto withdrawn = coordinator->disableRegistration();
    // Checked before the future is awaited: suppression and the dropping of claims take effect
    // during the call, not when the withdrawal ends.
    EXPECT_TRUE(coordinator->isRegistrationSuppressed());
    EXPECT_FALSE(coordinator->isClaimed(u"action:a"_s));
    // The result is an optional error, so an empty one means that the withdrawal worked.
    EXPECT_EQ(test::await(withdrawn), std::nullopt);
    EXPECT_EQ(push.deletes, 1);
    EXPECT_EQ(test::await(coordinator->syncRegistration()), PushRegistrationStatus::skipped);
    // The user stays signed in, so the window alone explains the skip. It holds at 1'999 ms and
    // has ended at 2'000.
    clock.advance(1'999);
    EXPECT_EQ(test::await(coordinator->syncRegistration()), PushRegistrationStatus::skipped);
    clock.advance(1);
    EXPECT_EQ(test::await(coordinator->syncRegistration()), PushRegistrationStatus::registered);
    // A successful withdrawal leaves no token cleanup for a later start.
    EXPECT_EQ(core::QentStorage::instance().read(keys::logoutTokenCleanupKey), u"false"_s);
}

TEST_F(Coordinator, AFreshOnboardingIsRememberedForItsUserUntilLogout)
{
    const QString stored = keys::postOnboardingPendingPrefix + u".user-7"_s;
    EXPECT_EQ(coordinator->pendingPostOnboardingUser(), std::nullopt);
    coordinator->markFreshOnboardingComplete();
    EXPECT_EQ(coordinator->pendingPostOnboardingUser(), u"user-7"_s);
    EXPECT_EQ(core::QentStorage::instance().read(stored), u"true"_s);
    // The mark is looked up under the current user's key, so switching users hides it without
    // deleting it; it is still there for user-7 until the logout.
    user = u"user-8"_s; // another user on this installation has no mark
    EXPECT_EQ(coordinator->pendingPostOnboardingUser(), std::nullopt);
    user = u"user-7"_s;
    (void)test::await(coordinator->disableRegistration());
    EXPECT_EQ(coordinator->pendingPostOnboardingUser(), std::nullopt);
    // The logout overwrites the stored mark with "false" and does not remove the entry.
    EXPECT_EQ(core::QentStorage::instance().read(stored), u"false"_s);
    // With nobody signed in nothing is stored. Unlike tombstones, this mark has no "anonymous"
    // record that a later user might pick up.
    user.reset();
    coordinator->markFreshOnboardingComplete();
    EXPECT_EQ(core::QentStorage::instance().read(keys::postOnboardingPendingPrefix + u".anonymous"_s),
              std::nullopt);
}

TEST_F(Coordinator, AFailedWithdrawalLeavesTheCleanupRetriedEveryFifteenSeconds)
{
    push.configured = true;
    push.deleteFails = true;
    EXPECT_TRUE(test::await(coordinator->disableRegistration()).has_value());
    // The flag outlives the failed attempt, which is how the next start learns that a token is
    // still to be deleted.
    EXPECT_EQ(core::QentStorage::instance().read(keys::logoutTokenCleanupKey), u"true"_s);
    // The next start without a signed-in user deletes the local token, retrying until it works.
    user.reset();
    build();
    // Reset so that the counts below are attempts made by the new coordinator.
    push.deletes = 0;
    coordinator->install();
    // The first attempt is made during installation and the retries follow at intervals of 15
    // seconds.
    EXPECT_EQ(push.deletes, 1);
    clock.advance(15'000);
    EXPECT_EQ(push.deletes, 2);
    push.deleteFails = false;
    clock.advance(15'000);
    EXPECT_EQ(push.deletes, 3);
    // The third attempt works, clears the flag and stops the retries: a further 60 seconds, enough
    // for four more, add none.
    EXPECT_EQ(core::QentStorage::instance().read(keys::logoutTokenCleanupKey), u"false"_s);
    clock.advance(60'000);
    EXPECT_EQ(push.deletes, 3);
}

TEST_F(Coordinator, OpensWaitForTheAppToBeReadyThenAreAcknowledgedAndRouted)
{
    // The last argument marks a message the user opened; with false it merely arrived. The open is
    // queued because the app is not ready to navigate.
    coordinator->receive(pushed(u"n1"_s, u"user-7"_s, u"c1"_s), true);
    EXPECT_EQ(coordinator->pendingOpenCount(), 1);
    EXPECT_TRUE(opened.isEmpty());
    coordinator->markAppReady();
    ASSERT_TRUE(test::waitFor([&] { return !opened.isEmpty(); }));
    // Reaching the screen and telling the server are both expected, with one acknowledgement for
    // the one open.
    EXPECT_EQ(http.transport->routes(), QStringList{u"POST /users/notifications/n1/opened"_s});
    EXPECT_EQ(opened, QStringList{u"intent 1 c1"_s});
    // A second delivery of the same notification is seen already.
    coordinator->receive(pushed(u"n1"_s, u"user-7"_s, u"c1"_s), true);
    settle();
    EXPECT_EQ(opened.size(), 1);
}

TEST_F(Coordinator, QueuedOpensOfAnotherUserAreDroppedAndFailedAcknowledgementsStored)
{
    user.reset(); // signed out: the recipient test is skipped, the open waits
    // With nobody signed in there is no user to compare the recipient with, so both opens are
    // queued. The comparison takes place when the queue is worked off, with user-7 signed in by
    // then.
    coordinator->receive(pushed(u"n1"_s, u"someone-else"_s, u"c1"_s), true);
    coordinator->receive(pushed(u"n2"_s, u"user-7"_s, u"c2"_s), true);
    EXPECT_EQ(coordinator->pendingOpenCount(), 2);
    user = u"user-7"_s;
    // The acknowledgement of n2 fails, yet the conversation opens all the same: routing does not
    // depend on the server's reply.
    http.transport->answer(u"POST /users/notifications/n2/opened"_s, {500, QJsonObject()});
    coordinator->markAppReady();
    ASSERT_TRUE(test::waitFor([&] { return !opened.isEmpty(); }));
    EXPECT_EQ(opened, QStringList{u"intent 1 c2"_s});
    EXPECT_EQ(coordinator->pendingOpenCount(), 0);
    // The failed acknowledgement is kept as a JSON list under the user's key, so it can be sent
    // again later.
    EXPECT_EQ(core::QentStorage::instance().read(u"notifications.pending.opened.user-7"_s), u"[\"n2\"]"_s);
    // The next registration synchronisation resends it.
    test::await(coordinator->syncRegistration());
    // Once resent, the list is written back empty; the entry itself stays.
    EXPECT_EQ(core::QentStorage::instance().read(u"notifications.pending.opened.user-7"_s), u"[]"_s);
}

TEST_F(Coordinator, ARealtimeAnswerShowsOneBannerAndNoneWhileViewed)
{
    coordinator->install();
    coordinator->didPush({u"/home"_s, {}});
    // The created event wraps the message in "payload" and the updated one sends it bare. Both are
    // read, and both lead to the key "assistant:a1", so the second shows nothing.
    socket.emitEvent(keys::messageCreatedEvent, QJsonObject{{u"payload"_s, answer(u"a1"_s, u"c1"_s)}});
    socket.emitEvent(keys::messageUpdatedEvent, answer(u"a1"_s, u"c1"_s));
    ASSERT_EQ(banners.titles(), QStringList{u"Your answer is ready"_s});
    // The bold marks of the source text are gone, because the banner shows plain text.
    EXPECT_EQ(banners.shown[0]->body, u"The fare is 12 EUR"_s);
    EXPECT_EQ(surfaces(), QStringList{u"banner assistant:a1"_s});
    EXPECT_EQ(socket.keysOf(keys::surfaceRequest),
              QList<QStringList>{(QStringList{u"installationId"_s, u"eventKey"_s, u"kind"_s})});
    // The push for the same answer shares the key.
    coordinator->receive(pushed(u"x"_s, u"user-7"_s, u"c1"_s), false);
    // "x" carries the message id "m-x" and gets its own banner. This one is given the id a1, whose
    // key the socket event has claimed, so two banners in all are expected.
    PushMessage same = pushed(u"y"_s, u"user-7"_s, u"c1"_s);
    same.data.insert(u"messageId"_s, u"a1"_s);
    coordinator->receive(same, false);
    EXPECT_EQ(banners.shown.size(), 2); // "x" is another message
    // While the conversation is on screen: nothing shown, nothing claimed.
    viewOnHome(u"c2"_s);
    socket.emitEvent(keys::messageCreatedEvent, answer(u"a2"_s, u"c2"_s));
    EXPECT_EQ(banners.shown.size(), 2);
    // Leaving the key unclaimed while the answer is on screen means that viewing does not use up
    // its one banner.
    EXPECT_FALSE(coordinator->isClaimed(u"assistant:a2"_s));
    // Another user's answer, and a non-final one, show nothing.
    QJsonObject foreign = answer(u"a3"_s, u"c1"_s);
    foreign.insert(u"ownerId"_s, u"user-8"_s);
    socket.emitEvent(keys::messageCreatedEvent, foreign);
    QJsonObject draft = answer(u"a4"_s, u"c1"_s);
    draft.insert(u"phase"_s, u"draft"_s);
    socket.emitEvent(keys::messageCreatedEvent, draft);
    EXPECT_EQ(banners.shown.size(), 2);
    // A tap opens it in Work.
    banners.shown[0]->tap();
    EXPECT_EQ(opened, QStringList{u"intent 1 c1"_s});
}

// A new chat is shown under its local id until its send reply names the server's id; the answer
// that arrives under the server's id before then is the open conversation's.
TEST_F(Coordinator, NoBannerForTheOpenChatUnderItsLocalIdWhileItsSendReplyIsLate)
{
    coordinator->install();
    viewOnHome(u"chat-1"_s);
    // A check that banners do appear in this setup, so the silence after the alias is not for
    // another reason.
    socket.emitEvent(keys::messageCreatedEvent, answer(u"a0"_s, u"conv-8"_s)); // another conversation
    ASSERT_EQ(banners.shown.size(), 1);
    // Ties the local id to the server's id before the page knows it. Without this the answer for
    // conv-9 would look like one for another conversation.
    coordinator->aliasChatConversation(u"chat-1"_s, u"conv-9"_s);
    // Presence names the server's id from here on, the one under which answers arrive.
    EXPECT_EQ(presence().last().value(u"conversationId"_s).toString(), u"conv-9"_s);
    socket.emitEvent(keys::messageCreatedEvent, answer(u"a1"_s, u"conv-9"_s));
    EXPECT_EQ(banners.shown.size(), 1);
    EXPECT_TRUE(coordinator->isViewingConversation(u"conv-9"_s));
    // The local id keeps working while the page still uses it, so callers may ask with either of
    // the two.
    EXPECT_TRUE(coordinator->isViewingConversation(u"chat-1"_s));
    // once the reply came the page shows the server's id itself: still one conversation
    viewOnHome(u"conv-9"_s);
    EXPECT_TRUE(coordinator->isViewingConversation(u"conv-9"_s));
    // The alias joins just its two ids; other conversations stay apart.
    EXPECT_FALSE(coordinator->isViewingConversation(u"conv-8"_s));
}

TEST_F(Coordinator, ApprovalsBannerOrAreInlineAndCloseWhenResolved)
{
    coordinator->install();
    viewOnHome(u"c-open"_s);
    socket.emitEvent(keys::eventCreatedEvent, approval(u"approval.requested"_s, u"ap1"_s, u"c-open"_s));
    EXPECT_TRUE(banners.shown.isEmpty());
    // Unlike an answer in the open conversation, the approval is claimed even though no banner is
    // shown: it is on screen inline and is reported that way.
    EXPECT_TRUE(coordinator->isClaimed(u"action:ap1"_s));
    EXPECT_EQ(surfaces(), QStringList{u"inline action:ap1"_s});
    socket.emitEvent(keys::eventCreatedEvent, approval(u"approval.requested"_s, u"ap2"_s, u"c-other"_s));
    ASSERT_EQ(banners.titles(), QStringList{u"Approval required"_s});
    EXPECT_EQ(banners.shown[0]->body, u"Run the fare calculator"_s);
    EXPECT_TRUE(coordinator->hasBanner(u"action:ap2"_s));
    // The same id in a resolved event leads to the same key, "action:ap2", and this is how the
    // open banner is found.
    socket.emitEvent(keys::eventCreatedEvent, approval(u"approval.resolved"_s, u"ap2"_s, u"c-other"_s));
    settle();
    EXPECT_FALSE(coordinator->hasBanner(u"action:ap2"_s));
    EXPECT_EQ(banners.openCount(), 0);
    EXPECT_TRUE(coordinator->hasCleanupTombstone(u"action:ap2"_s));
    coordinator->setLifecycleState(NotificationLifecycle::paused); // no heartbeat through the month
    // 30 days are 2'592'000'000 ms, above the 2'147'483'647 a 32-bit int can hold. The cast comes
    // first so that the whole product is computed in 64 bits.
    clock.advance(qint64(30) * 24 * 3600 * 1000);
    EXPECT_FALSE(coordinator->hasCleanupTombstone(u"action:ap2"_s));
}

TEST_F(Coordinator, AnInteractiveRequestBannersUntilAnswered)
{
    coordinator->install();
    coordinator->didPush({u"/home"_s, {}});
    // The request sits deep in the message, under data, metadata and interactiveRequest. The agent
    // type has stray spaces and mixed case to show that it is normalised before it is compared.
    auto ask = [](const QString &status) {
        return QJsonObject{
            {u"data"_s,
             QJsonObject{
                 {u"agentType"_s, u" Tool_Ask "_s},
                 {u"conversationId"_s, u"c1"_s},
                 {u"metadata"_s,
                  QJsonObject{{u"interactiveRequest"_s,
                               QJsonObject{{u"requestId"_s, u"q1"_s},
                                           {u"status"_s, status},
                                           {u"form"_s, QJsonObject{{u"title"_s, u"Pick a plan"_s}}}}}}}}}};
    };
    socket.emitEvent(keys::messageCreatedEvent, ask(u"pending"_s));
    ASSERT_EQ(banners.titles(), QStringList{u"Osvara needs your input"_s});
    EXPECT_EQ(banners.shown[0]->body, u"Pick a plan"_s);
    // The answer comes as an update of the same message, with just the status changed. The request
    // id q1 links it to the banner, which closes and leaves a tombstone.
    socket.emitEvent(keys::messageUpdatedEvent, ask(u"answered"_s));
    settle();
    EXPECT_EQ(banners.openCount(), 0);
    EXPECT_TRUE(coordinator->hasCleanupTombstone(u"action:q1"_s));
}

TEST_F(Coordinator, AFailedBannerReleasesItsClaimAndIsLogged)
{
    coordinator->install();
    coordinator->didPush({u"/home"_s, {}});
    // The presenter fails after the key was claimed. Were the claim kept, the update further down
    // would be taken for a duplicate and the answer would not be shown at all.
    banners.fail = true;
    socket.emitEvent(keys::messageCreatedEvent, answer(u"a1"_s, u"c1"_s));
    EXPECT_FALSE(coordinator->isClaimed(u"assistant:a1"_s));
    // A surface is reported when something was really shown, so the failed banner reports none.
    EXPECT_TRUE(surfaces().isEmpty());
    banners.fail = false;
    socket.emitEvent(keys::messageUpdatedEvent, answer(u"a1"_s, u"c1"_s));
    EXPECT_EQ(banners.titles(), QStringList{u"Your answer is ready"_s});
}

TEST_F(Coordinator, BehindOtherWindowsTheDesktopShowsItAndAClickOpens)
{
    coordinator->install();
    coordinator->didPush({u"/home"_s, {}});
    // An inactive window shows no banner of its own; the event goes to the system's centre with
    // the same title and key.
    coordinator->setLifecycleState(NotificationLifecycle::inactive);
    socket.emitEvent(keys::eventCreatedEvent, approval(u"approval.requested"_s, u"ap1"_s, u"c1"_s));
    EXPECT_TRUE(banners.shown.isEmpty());
    ASSERT_EQ(center->delivered().size(), 1);
    EXPECT_EQ(center->delivered()[0].eventKey, u"action:ap1"_s);
    EXPECT_EQ(center->delivered()[0].title, u"Approval required"_s);
    // A click on the desktop has to bring the window forward as well as open the conversation,
    // because another window may cover it.
    center->click(u"action:ap1"_s);
    EXPECT_EQ(raised, 1);
    EXPECT_EQ(opened, QStringList{u"intent 1 c1"_s});
    // Seen elsewhere: the delivered notification goes.
    socket.emitEvent(keys::messageCreatedEvent, answer(u"a9"_s, u"c1"_s));
    // The clicked approval has left the list, so the answer is the sole entry.
    EXPECT_EQ(center->deliveredKeys(), QStringList{u"assistant:a9"_s});
    socket.emitEvent(keys::assistantSeenEvent, QJsonObject{{u"messageId"_s, u"a9"_s}});
    // The delivered notification is taken away asynchronously, hence the wait before the list is
    // checked.
    ASSERT_TRUE(test::waitFor([&] { return center->deliveredKeys().isEmpty(); }));
    EXPECT_TRUE(coordinator->hasCleanupTombstone(u"assistant:a9"_s));
    // Two hours in milliseconds. The tombstone of a seen answer is gone by then, while that of a
    // resolved approval is kept for 30 days.
    clock.advance(7'200'000);
    EXPECT_FALSE(coordinator->hasCleanupTombstone(u"assistant:a9"_s));
}

// A desktop notification service that refuses every notification.
class RefusingNotificationCenter final : public SystemNotificationCenter {
public:
    void deliver(const QString &eventKey, const QString &, const QString &) override
    {
        // The refusal is reported from inside deliver(), before it returns, so the coordinator has
        // to cope with a failure that arrives during its own call.
        deliveryFailed(eventKey);
    }
    bool removeDelivered(const QString &) override { return false; }
    QStringList deliveredKeys() const override { return {}; }
};

TEST_F(Coordinator, WithNowhereToShowThemEventsWaitForTheWindowAndShowOnce)
{
    // Two ways to have nowhere to go, with the same result expected: a centre built with false,
    // and one that takes the call and then refuses. The refusing one comes second because
    // systemCenter, once set, takes precedence over center.
    for (const bool refusing : {false, true}) {
        banners.shown.clear();
        // Fakes are shared by both passes. Handlers of the replaced coordinator must go, or the
        // second pass would deliver its events to them too.
        socket.handlers.clear();
        if (refusing)
            systemCenter = std::make_shared<RefusingNotificationCenter>();
        else
            center = std::make_shared<MemorySystemNotificationCenter>(false);
        build();
        coordinator->install();
        coordinator->didPush({u"/home"_s, {}});
        coordinator->setLifecycleState(NotificationLifecycle::paused);
        socket.emitEvent(keys::messageCreatedEvent, answer(u"h1"_s, u"c1"_s));
        socket.emitEvent(keys::eventCreatedEvent, approval(u"approval.requested"_s, u"hap"_s, u"c2"_s));
        EXPECT_TRUE(banners.shown.isEmpty());
        // Both events are held in memory; had they been dropped, nothing would be left to show on
        // return.
        EXPECT_EQ(coordinator->heldEventCount(), 2) << refusing;
        coordinator->setLifecycleState(NotificationLifecycle::resumed);
        // Held events come out in the order in which they arrived.
        EXPECT_EQ(banners.titles(), (QStringList{u"Your answer is ready"_s, u"Approval required"_s}))
            << refusing;
        // A second round of leaving and returning. Showing an event takes it out of the held list,
        // so nothing is repeated.
        coordinator->setLifecycleState(NotificationLifecycle::paused);
        coordinator->setLifecycleState(NotificationLifecycle::resumed);
        EXPECT_EQ(banners.shown.size(), 2);
        EXPECT_EQ(coordinator->heldEventCount(), 0);
    }
}

TEST_F(Coordinator, HeldEventsSeenOrResolvedMeanwhileShowNothing)
{
    center = std::make_shared<MemorySystemNotificationCenter>(false);
    build();
    coordinator->install();
    coordinator->didPush({u"/home"_s, {}});
    coordinator->setLifecycleState(NotificationLifecycle::paused);
    // Three events are held: s1 is then seen elsewhere, r1 is resolved elsewhere, and s2 is left
    // alone to show that the others are removed one by one.
    socket.emitEvent(keys::messageCreatedEvent, answer(u"s1"_s, u"c1"_s));
    socket.emitEvent(keys::eventCreatedEvent, approval(u"approval.requested"_s, u"r1"_s, u"c2"_s));
    socket.emitEvent(keys::messageCreatedEvent, answer(u"s2"_s, u"c3"_s));
    socket.emitEvent(keys::assistantSeenEvent, QJsonObject{{u"messageId"_s, u"s1"_s}});
    socket.emitEvent(keys::eventCreatedEvent, approval(u"approval.resolved"_s, u"r1"_s, u"c2"_s));
    settle();
    coordinator->setLifecycleState(NotificationLifecycle::resumed);
    EXPECT_EQ(banners.titles(), QStringList{u"Your answer is ready"_s});
    ASSERT_EQ(banners.shown.size(), 1);
    // The title is the same for s1 and s2, so the key is what proves that the right answer was
    // shown.
    EXPECT_TRUE(coordinator->hasBanner(u"assistant:s2"_s));
}

TEST_F(Coordinator, ASwitchedOffDeliveryKeepsBannersAwayAfterARestart)
{
    coordinator->install();
    // The switch is stored for the user; the coordinator built next has nothing but this stored
    // value to go by.
    test::await(coordinator->setDeliveryEnabled(false));
    socket.handlers.clear();
    build(); // a new start: its access state has not been refreshed
    coordinator->install();
    coordinator->didPush({u"/home"_s, {}});
    // An empty user id shows that the access state has not been loaded. Events arriving this early
    // must still respect the stored switch and not a default.
    EXPECT_FALSE(coordinator->access().userId);
    socket.emitEvent(keys::messageCreatedEvent, answer(u"d1"_s, u"c1"_s));
    socket.emitEvent(keys::eventCreatedEvent, approval(u"approval.requested"_s, u"d2"_s, u"c2"_s));
    EXPECT_TRUE(banners.shown.isEmpty());
}

TEST_F(Coordinator, ARemoteSeenEventClosesTheBanner)
{
    coordinator->install();
    coordinator->didPush({u"/home"_s, {}});
    socket.emitEvent(keys::messageCreatedEvent, answer(u"m1"_s, u"c1"_s));
    ASSERT_EQ(banners.openCount(), 1);
    // The id is nested under "payload" and padded here, while other tests send it bare; both lead
    // to m1.
    socket.emitEvent(keys::assistantSeenEvent,
                     QJsonObject{{u"payload"_s, QJsonObject{{u"messageId"_s, u" m1 "_s}}}});
    // No waiting before this check: the banner closes while the event is being handled.
    EXPECT_EQ(banners.openCount(), 0);
    EXPECT_TRUE(coordinator->isAssistantMessageSeen(u"m1"_s));
    // A push for a seen answer shows nothing.
    PushMessage late = pushed(u"n5"_s, u"user-7"_s, u"c1"_s);
    // The notification id n5 is new, so the duplicate check on notifications would let it pass. It
    // is the seen record for m1 that keeps it quiet.
    late.data.insert(u"messageId"_s, u"m1"_s);
    coordinator->receive(late, false);
    EXPECT_EQ(banners.shown.size(), 1);
    // Bad input never fails.
    for (const QJsonValue &bad : {QJsonValue(), QJsonValue(u"text"_s), QJsonValue(QJsonArray{1}),
                                  QJsonValue(QJsonObject{{u"messageId"_s, u"  "_s}})}) {
        // Null, text, an array and a blank id go through all three handlers. There is no
        // expectation to compare: the test passes if handling them neither throws nor crashes.
        socket.emitEvent(keys::assistantSeenEvent, bad);
        socket.emitEvent(keys::eventCreatedEvent, bad);
        socket.emitEvent(keys::messageCreatedEvent, bad);
    }
}

TEST_F(Coordinator, SeenAnswersAreAcknowledgedOnceAndFailuresStoredForTheRetry)
{
    viewOnHome(u"c1"_s);
    http.transport->answer(u"POST /users/notifications/assistant-messages/a1/seen"_s, {500, QJsonObject()});
    // The answer is recorded as seen before the server has confirmed it, so the failed request
    // does not cause another one from the next call.
    coordinator->markAssistantMessageVisible(u"c1"_s, u"a1"_s);
    settle();
    coordinator->markAssistantMessageVisible(u"c1"_s, u"a1"_s); // in the seen record: nothing
    coordinator->markAssistantMessageVisible(u"c2"_s, u"a2"_s); // not viewed
    settle();
    EXPECT_EQ(http.transport->count(u"POST /users/notifications/assistant-messages/a1/seen"_s), 1);
    // The failed id waits in the pending list, which is separate from the seen record.
    EXPECT_EQ(core::QentStorage::instance().read(u"notifications.assistant.seen.pending.user-7"_s),
              u"[\"a1\"]"_s);
    EXPECT_TRUE(coordinator->isClaimed(u"assistant:a1"_s));
    // A marker on screen is reported as a surface but does not count as having read the answer, so
    // a3 stays out of the seen record.
    coordinator->markAssistantMarkerVisible(u"c1"_s, u"a3"_s);
    EXPECT_FALSE(coordinator->isAssistantMessageSeen(u"a3"_s));
    // a2 is missing because its conversation was not the viewed one: no report and no record.
    EXPECT_EQ(surfaces(), (QStringList{u"inline assistant:a1"_s, u"marker assistant:a3"_s}));
    test::await(coordinator->syncRegistration());
    // The first request failed, and the synchronisation sends the second from the pending list,
    // which is empty afterwards.
    EXPECT_EQ(http.transport->count(u"POST /users/notifications/assistant-messages/a1/seen"_s), 2);
    EXPECT_EQ(core::QentStorage::instance().read(u"notifications.assistant.seen.pending.user-7"_s), u"[]"_s);
}

TEST_F(Coordinator, TheSeenRecordKeepsFortyEightHoursAndFiveHundredEntries)
{
    coordinator->install();
    viewOnHome(u"c1"_s);
    coordinator->markAssistantMessageVisible(u"c1"_s, u"old"_s);
    // 48 * 3600 * 1000 = 172'800'000 ms, plus one to be past the limit.
    clock.advance(172'800'000 + 1);
    EXPECT_FALSE(coordinator->isAssistantMessageSeen(u"old"_s));
    for (int i = 0; i < 501; ++i) {
        // One millisecond between entries gives each its own time, so which one is the oldest is
        // beyond doubt.
        clock.advance(1);
        socket.emitEvent(keys::assistantSeenEvent,
                         QJsonObject{{u"messageId"_s, QString(u"m"_s + QString::number(i))}});
    }
    const QJsonObject record =
        QJsonDocument::fromJson(
            core::QentStorage::instance().read(u"notifications.assistant.seen.user-7"_s)->toUtf8())
            .object();
    EXPECT_EQ(record.size(), 500);
    // m0 to m500 are 501 entries. The oldest gives way and m1 to m500 remain, which makes 500;
    // "old" had already run out by age.
    EXPECT_FALSE(record.contains(u"m0"_s));
    EXPECT_TRUE(record.contains(u"m500"_s));
    EXPECT_FALSE(record.contains(u"old"_s));
}

TEST_F(Coordinator, StateSyncReadsAtMostFivePages)
{
    QJsonArray full;
    // 200 items count as a full page here, and together with a next cursor they make the
    // coordinator ask for another one.
    for (int i = 0; i < 200; ++i)
        full.append(QJsonObject{{u"eventKey"_s, QString(u"action:e"_s + QString::number(i))},
                                {u"type"_s, u"cleared"_s}});
    // This reply is served on each request, so the server appears to have no end of pages and only
    // the coordinator's own limit can stop the reading.
    http.transport->always[u"GET /users/notifications/state"_s] = {
        200, QJsonObject{{u"data"_s, QJsonObject{{u"items"_s, full}, {u"nextCursor"_s, u"next"_s}}}}};
    test::await(coordinator->syncRegistration());
    // Waits separately because the pages may still be coming in when the synchronisation's future
    // finishes.
    ASSERT_TRUE(test::waitFor([&] { return stateRequests() == 5; }))
        << http.transport->routes().join(u'\n').toStdString();
    settle();
    // Checked again after more time, to show that five is where it stops and not just a number
    // passed on the way.
    EXPECT_EQ(stateRequests(), 5);
    EXPECT_EQ(http.transport->routes()[1], u"GET /users/notifications/state?cursor=next"_s);
    // The cursor is stored even though the limit cut the reading short, so the next
    // synchronisation carries on from there.
    EXPECT_EQ(core::QentStorage::instance().read(u"notifications.state.cursor.user-7"_s), u"next"_s);
    // A cleared item acts like a clear on this device: the key is claimed and gets a tombstone.
    EXPECT_TRUE(coordinator->isClaimed(u"action:e7"_s));
    EXPECT_TRUE(coordinator->hasCleanupTombstone(u"action:e7"_s));
    // A short page ends it, and a seen item records its message.
    http.transport->always.clear();
    http.transport->requests.clear();
    // One item is fewer than 200, so reading ends here although the reply offers the cursor
    // "more". The fields are not wrapped in "data" this time, which is accepted too.
    http.transport->answer(
        u"GET /users/notifications/state"_s,
        {200, QJsonObject{{u"items"_s, QJsonArray{QJsonObject{{u"type"_s, u"assistant_seen"_s},
                                                              {u"messageId"_s, u"m7"_s},
                                                              {u"eventKey"_s, u"assistant:m7"_s}}}},
                          {u"nextCursor"_s, u"more"_s}}});
    test::await(coordinator->syncRegistration());
    settle();
    EXPECT_EQ(stateRequests(), 1);
    // The first request after the earlier run starts from the stored cursor, not from the
    // beginning.
    EXPECT_EQ(http.transport->routes()[0], u"GET /users/notifications/state?cursor=next"_s);
    EXPECT_TRUE(coordinator->isAssistantMessageSeen(u"m7"_s));
}

// A state page asked for by one sign-in and answered under the next one keeps nothing: no cursor,
// no seen record and no claim for either user.
TEST_F(Coordinator, AStatePageThatLandsUnderAnotherSignInKeepsNothing)
{
    // In the first case the user id is the same before and after, so comparing ids would not
    // reveal the change; the logout in between has to be noticed. In the second the id differs but
    // no logout is called.
    struct Case {
        const char *name;
        bool logout;
        QString next;
    };
    for (const Case &c : {Case{"logout, same user back", true, u"user-7"_s},
                          Case{"another user, no logout", false, u"user-8"_s}}) {
        SCOPED_TRACE(c.name);
        user = u"user-7"_s;
        http.transport->requests.clear();
        // Replies for this route are kept back until released, which leaves the request open while
        // the sign-in changes.
        http.transport->held = {u"GET /users/notifications/state"_s};
        http.transport->always[u"GET /users/notifications/state"_s] = {
            200, QJsonObject{{u"items"_s, QJsonArray{QJsonObject{{u"type"_s, u"assistant_seen"_s},
                                                                 {u"messageId"_s, u"m9"_s},
                                                                 {u"eventKey"_s, u"assistant:m9"_s}}}},
                             {u"nextCursor"_s, u"stale"_s}}};
        (void)coordinator->syncRegistration();
        // The request must have been sent under the first sign-in. If the user changed earlier,
        // the page would belong to the new one and the test would prove nothing.
        ASSERT_TRUE(test::waitFor([&] { return !http.transport->waiting.empty(); }))
            << http.transport->routes().join(u'\n').toStdString();
        if (c.logout)
            (void)coordinator->disableRegistration();
        // The order matters: the new user is in place before the reply is let go, and the hold is
        // lifted first so that later requests are not caught by it.
        user = c.next;
        http.transport->held.clear();
        http.transport->releaseHeld();
        settle();
        // Both users are checked, because a stale cursor could be stored under the one who asked
        // or the one signed in now; either would make a later synchronisation skip items.
        for (const QString &who : {u"user-7"_s, u"user-8"_s})
            EXPECT_FALSE(
                core::QentStorage::instance().read(u"notifications.state.cursor."_s + who).has_value())
                << who.toStdString();
        EXPECT_FALSE(coordinator->isAssistantMessageSeen(u"m9"_s));
        EXPECT_FALSE(coordinator->isClaimed(u"assistant:m9"_s));
        build(); // the next case starts from a fresh coordinator
    }
}

TEST_F(Coordinator, StoredListsThatAreNotJsonReadAsEmpty)
{
    // Four stored values that are not valid JSON, one of them shared and three kept for user-7.
    // The message and the synchronisation below have to work as if they were empty.
    for (const QString &key :
         {keys::seenIdsKey, u"notifications.assistant.seen.user-7"_s,
          u"notifications.cleanup.tombstones.user-7"_s, u"notifications.pending.opened.user-7"_s})
        core::QentStorage::instance().store(key, u"{not json"_s);
    coordinator->didPush({u"/home"_s, {}});
    coordinator->receive(pushed(u"n1"_s, u"user-7"_s, u"c1"_s), false);
    EXPECT_EQ(banners.titles(), QStringList{u"Answer"_s});
    // The push had a title but no body, so the fixed text stands in for it.
    EXPECT_EQ(banners.shown[0]->body, u"Open Osvara to view this update."_s);
    test::await(coordinator->syncRegistration());
    // Foreign recipients and empty ids are dropped.
    coordinator->receive(pushed(u"n2"_s, u"user-8"_s, u"c1"_s), false);
    PushMessage blank = pushed(u""_s, u"user-7"_s, u"c1"_s);
    // With an empty id the helper still yields the transport id "fcm-", which could serve as an
    // identity. Clearing it leaves the message without either id.
    blank.messageId.clear();
    coordinator->receive(blank, false);
    // Still the one banner from n1: the foreign recipient and the message without an id added
    // none.
    EXPECT_EQ(banners.shown.size(), 1);
}

} // namespace
