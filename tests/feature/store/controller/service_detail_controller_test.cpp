// One agent's detail controller on a fake transport, a fake scheduler and a fake event source:
// polling intervals, event generations, the one reload after "ready", restoring the current
// operation, the action runner, the provider authorisation and disposal.
#include "fake_scheduler.h"
#include "feature/store/controller/service_detail_controller.h"
#include "store_fake_transport.h"
#include "wait.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

using namespace osvara;
using namespace osvara::store;
using namespace Qt::StringLiterals;
using osvara::test::await;
using osvara::test::waitFor;
using storetest::Reply;

namespace {

// Keys of the fake transport's routes, written as method, space and path. The same strings serve
// to set a reply and to count the requests made.
const QString packRoute = u"GET /saas-store/packs/notes"_s;
const QString currentRoute = u"GET /saas-store/packs/notes/operations/current"_s;
const QString pollRoute = u"GET /saas-store/operations/o1"_s;

// The auth block matters to the authorisation test, which takes the flow type from it when a reply
// names none. With "installed" false, toggleEnable() posts to the enable route.
constexpr const char *notesPack =
    R"({"statusCode":200,"data":{"pack":{"manifest":{"id":"notes","name":"Notes",
        "auth":{"type":"google-workspace","connectionModel":"single-connection","providerIds":["gmail"]}},
        "installed":false}}})";

// Keeps one handler for each event name, since emplace on a QHash replaces the value of an
// existing key. The context object is ignored. send() ignores names too and calls each stored
// handler synchronously, so a test can check the state right after it.
class FakeEvents final : public OperationEventSource {
public:
    QHash<QString, Handler> handlers;
    void subscribe(const QObject *, const QString &name, Handler handler) override
    {
        handlers.emplace(name, std::move(handler));
    }
    void unsubscribe(const QObject *, const QString &name) override { handlers.remove(name); }
    void send(const char *json)
    {
        const QJsonObject payload = QJsonDocument::fromJson(QByteArray(json)).object();
        for (const auto &handler : std::as_const(handlers))
            handler(payload);
    }
};

// Runs queued continuations until none is left.
void settle()
{
    // The number of passes is fixed at twenty, which lets a continuation queued by an earlier one
    // run as well. Tests use this to show that nothing more happens; where a certain result is
    // expected they use waitFor with a condition.
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents);
}

// The order of the members is significant. The service is built from the client of fake, and the
// controller holds pointers to service, scheduler and events. Being declared last, the controller
// is destroyed first, while those objects still exist.
class Detail : public ::testing::Test {
protected:
    storetest::StoreFakeClient fake;
    ServiceNetworkService service{std::make_shared<ServiceNetworkRepository>(fake.client)};
    test::FakeScheduler scheduler;
    FakeEvents events;
    std::optional<session::SocialAuthCredential> credential;
    QStringList askedScopes;
    // The test decides when and how the sign-in ends by resolving this promise. The callback in
    // SetUp reads the member at each call, so assigning a new promise changes what the next
    // sign-in gets.
    core::Promise<std::optional<session::SocialAuthCredential>> authorization;
    std::unique_ptr<ServiceDetailController> controller;

    // Constructing the controller subscribes it to events but loads no pack. Tests can therefore
    // send events at once, while those that need a pack must call loadPack() first.
    void SetUp() override
    {
        route(packRoute, notesPack);
        ServiceDetailController::Services s;
        s.service = &service;
        s.scheduler = &scheduler;
        s.events = &events;
        s.authorizeGoogleWorkspace = [this](const QStringList &scopes) {
            askedScopes = scopes;
            return authorization.future();
        };
        controller = std::make_unique<ServiceDetailController>(s, u"notes"_s);
    }

    // Setting a route again replaces its earlier reply, which is how a test changes the answer
    // between two requests.
    void route(const QString &key, const char *json, int status = 200)
    {
        fake.transport->routes.insert(key, Reply::json(json, status));
    }
    qsizetype count(const QString &key) const { return fake.transport->count(key); }
    const ServiceDetailUiState &state() const { return controller->state(); }
    // An empty string stands for "no operation", so tests can compare the state without checking
    // the optional first.
    QString shownState() const { return state().operation ? state().operation->state() : QString(); }
};

TEST_F(Detail, PollsEveryTwoSecondsTenWhileWaitingAndGoesOnAfterAFailure)
{
    route(
        pollRoute,
        R"({"statusCode":200,"data":{"operation":{"operationId":"o1","packId":"notes","state":"downloading"}}})");
    // The event alone shows the operation and starts the poll timer; no pack has been loaded at
    // this point.
    events.send(R"({"operationId":"o1","packId":"notes","state":"queued","generation":1})");
    EXPECT_EQ(shownState(), u"queued"_s);
    EXPECT_TRUE(state().didMutate);
    // The interval is checked from both sides: at 1999 ms no request has gone out, and one
    // millisecond later the first poll does. Its reply has no generation, yet it still replaces
    // the state that came with generation 1.
    scheduler.advance(1999);
    settle();
    EXPECT_EQ(count(pollRoute), 0);
    scheduler.advance(1);
    ASSERT_TRUE(waitFor([&] { return shownState() == u"downloading"_s; }));
    EXPECT_EQ(count(pollRoute), 1);

    route(
        pollRoute,
        R"({"statusCode":200,"data":{"operation":{"operationId":"o1","packId":"notes","state":"waiting_for_runtime"}}})");
    scheduler.advance(2000);
    ASSERT_TRUE(waitFor([&] { return shownState() == u"waiting_for_runtime"_s; }));
    // The waiting_for_runtime reply has lengthened the interval to ten seconds. After 9999 ms the
    // count is still 2, and the single millisecond below brings the third poll.
    scheduler.advance(9999);
    settle();
    EXPECT_EQ(count(pollRoute), 2);
    route(pollRoute, R"({"statusCode":500})", 500);
    scheduler.advance(1);
    // The request is counted before its reply has been handled. Waiting for a pending timer as
    // well makes sure the failure was processed and the next poll scheduled before the clock moves
    // on.
    ASSERT_TRUE(waitFor([&] { return count(pollRoute) == 3 && scheduler.pendingTimers() == 1; }));
    EXPECT_EQ(shownState(), u"waiting_for_runtime"_s);
    scheduler.advance(10000);
    ASSERT_TRUE(waitFor([&] { return count(pollRoute) == 4 && scheduler.pendingTimers() == 1; }));

    route(
        pollRoute,
        R"({"statusCode":200,"data":{"operation":{"operationId":"o1","packId":"notes","state":"failed"}}})");
    // A failed operation is final: its state stays visible, but no further poll is scheduled.
    scheduler.advance(10000);
    ASSERT_TRUE(waitFor([&] { return shownState() == u"failed"_s; }));
    EXPECT_EQ(scheduler.pendingTimers(), 0u);
}

TEST_F(Detail, EventsOfEqualGenerationReplaceLowerOrOtherPacksAreDropped)
{
    events.send(R"({"operationId":"o1","packId":"notes","state":"queued","generation":3})");
    // The operation may be the payload itself or sit under "operation". Generation 3 equals the
    // one already shown and is accepted; only a lower one, such as the 2 below, is out of date.
    events.send(
        R"({"operation":{"operationId":"o1","packId":"notes","state":"downloading","generation":3}})");
    EXPECT_EQ(shownState(), u"downloading"_s);
    events.send(R"({"operationId":"o1","packId":"notes","state":"verifying","generation":2})");
    EXPECT_EQ(shownState(), u"downloading"_s);
    events.send(R"({"operationId":"o2","packId":"other","state":"failed","generation":9})");
    EXPECT_EQ(shownState(), u"downloading"_s);
    // An event lacking operationId or packId is ignored. It must not raise the remembered
    // generation either: had the 9 been stored, the event with generation 4 below would be
    // dropped.
    events.send(R"({"packId":"notes","state":"failed","generation":9})");
    events.send(R"({"operation":{"operationId":"o3","state":"failed","generation":9}})");
    EXPECT_EQ(shownState(), u"downloading"_s);
    // A generation sent as the string "4" is read as a number and so beats 3. The percentage of
    // 900 is limited to 100.
    events.send(
        R"({"operationId":"o1","packId":"notes","state":"extracting","generation":"4","percentage":900})");
    EXPECT_EQ(shownState(), u"extracting"_s);
    EXPECT_EQ(state().operation->percentage(), std::optional<double>(100.0));
}

TEST_F(Detail, AReadyByPollAndByEventReloadsOnceThenClearsTheOperation)
{
    events.send(R"({"operationId":"o1","packId":"notes","state":"activating","generation":1})");
    // From here on requests stay in held until released, so the test can choose the order in which
    // the poll and the reload finish.
    fake.transport->hold = true;
    scheduler.advance(2000);
    ASSERT_EQ(fake.transport->held.size(), 1u); // the poll
    events.send(R"({"operationId":"o1","packId":"notes","state":"ready","generation":2})");
    ASSERT_EQ(fake.transport->held.size(), 2u); // the reload
    EXPECT_EQ(shownState(), u"activating"_s);   // shown until the pack has reloaded
    // The poll sent earlier now reports "ready" too. One held request is left afterwards, the
    // reload already running, which shows that the second "ready" did not start another.
    fake.transport->release(
        0,
        Reply::json(
            R"({"statusCode":200,"data":{"operation":{"operationId":"o1","packId":"notes","state":"ready"}}})"));
    settle();
    EXPECT_EQ(fake.transport->held.size(), 1u);
    // The reload ends with the pack routed in SetUp. Only then is the operation cleared, which
    // avoids a moment with neither a running operation nor the updated pack.
    fake.transport->release(0);
    ASSERT_TRUE(waitFor([&] { return !state().operation; }));
    settle();
    EXPECT_EQ(count(packRoute), 1);
    ASSERT_TRUE(state().pack);
    EXPECT_EQ(state().pack->name(), u"Notes"_s);
    EXPECT_FALSE(state().isLoading);
    EXPECT_EQ(scheduler.pendingTimers(), 0u);
}

TEST_F(Detail, AFailedCurrentOperationIsRestoredReadyOrCancelledNot)
{
    // Both states mean there is nothing left to show or retry, so a load that finds such an
    // operation on the server leaves the state without one.
    for (const char *restored : {"ready", "cancelled"}) {
        const QByteArray body =
            R"({"statusCode":200,"data":{"operation":{"operationId":"o1","packId":"notes","state":")" +
            QByteArray(restored) + R"("}}})";
        route(currentRoute, body.constData());
        await(controller->loadPack());
        settle();
        EXPECT_FALSE(state().operation) << restored;
    }
    // The kind decides what a retry does: "sync" makes retryOperation() post to the sync route
    // below.
    route(
        currentRoute,
        R"({"statusCode":200,"data":{"operation":{"operationId":"o1","packId":"notes","state":"failed","kind":"sync"}}})");
    await(controller->loadPack());
    ASSERT_TRUE(waitFor([&] { return shownState() == u"failed"_s; }));
    // Two loads in the loop and this one: each asked for the current operation once.
    EXPECT_EQ(count(currentRoute), 3);

    route(
        u"POST /saas-store/packs/notes/sync"_s,
        R"({"statusCode":200,"data":{"operation":{"operationId":"o2","packId":"notes","state":"queued"}}})");
    // The result is not awaited yet, because the busy key and the removal of the failed operation
    // must be visible as soon as the retry is called.
    const auto retry = controller->retryOperation();
    EXPECT_EQ(state().busyKey, std::optional<QString>(u"retry"_s));
    EXPECT_FALSE(state().operation);
    const ServiceActionResult result = await(retry);
    EXPECT_TRUE(result.success);
    EXPECT_TRUE(result.operationStarted);
    EXPECT_EQ(result.message, std::optional<QString>(u"Agent installation started."_s));
    EXPECT_EQ(state().operation->operationId(), u"o2"_s);
    EXPECT_FALSE(state().busyKey);
    // The operation shown is now o2 in state "queued". It has not failed, so the retry is refused
    // with a message.
    EXPECT_EQ(await(controller->retryOperation()).message,
              std::optional<QString>(u"This installation cannot be retried."_s));
}

TEST_F(Detail, LoadsJoinUnlessLiveInventoryIsAskedAndFailuresSayWhy)
{
    fake.transport->hold = true;
    // Three calls lead to a single held request. The second load shares the first one's, whereas
    // the runtime check needs live inventory, which that request does not ask for, and so sends
    // its own once the first has finished.
    const auto first = controller->loadPack(false, false);
    const auto joined = controller->loadPack(false, false);
    const auto live = controller->checkRuntimeStatus();
    EXPECT_TRUE(state().isLoading);
    ASSERT_EQ(fake.transport->held.size(), 1u);
    fake.transport->release(0);
    await(first);
    await(joined);
    ASSERT_TRUE(waitFor([&] { return fake.transport->held.size() == 1u; }));
    EXPECT_EQ(fake.transport->held[0].request.query.queryItemValue(u"inventory"_s), u"live"_s);
    EXPECT_FALSE(state().isLoading); // the live check has no loading indication
    fake.transport->release(0);
    await(live);
    fake.transport->hold = false;

    // The order of these replies matters. The pack is still shown at the first 500, so the failure
    // stays silent. The successful reply without a pack then removes it, and the same 500 at the
    // end has to produce an error message.
    route(packRoute, R"({"statusCode":500})", 500);
    await(controller->loadPack(false, false));
    EXPECT_TRUE(state().pack); // a shown pack stays
    EXPECT_FALSE(state().errorMessage);
    route(packRoute, R"({"statusCode":200,"data":{}})");
    await(controller->loadPack(false, false));
    EXPECT_FALSE(state().pack);
    EXPECT_EQ(state().errorMessage, std::optional<QString>(u"Agent not found."_s));
    // A 404 has a fixed text of its own; the "gone" from the reply is not shown.
    route(packRoute, R"({"statusCode":404,"message":"gone"})", 404);
    await(controller->loadPack(false, false));
    EXPECT_EQ(state().errorMessage, std::optional<QString>(u"This AI tool is no longer available."_s));
    route(packRoute, R"({"statusCode":500})", 500);
    await(controller->loadPack(false, false));
    EXPECT_EQ(state().errorMessage, std::optional<QString>(u"Could not load Agent."_s));
    EXPECT_FALSE(state().isLoading);
}

TEST_F(Detail, ActionRepliesBecomeResults)
{
    // No pack has been loaded yet, so the action ends with a message instead of a request.
    EXPECT_EQ(await(controller->toggleEnable()).message, std::optional<QString>(u"Service not loaded."_s));
    await(controller->loadPack(false, false));
    const QString enable = u"POST /saas-store/packs/notes/enable"_s;

    // The reply has no message, so the general text is used. The busy key must be released after a
    // failure too, or the controller would go on looking busy.
    route(enable, R"({"statusCode":400})", 400);
    ServiceActionResult r = await(controller->toggleEnable());
    EXPECT_FALSE(r.success);
    EXPECT_EQ(r.message, std::optional<QString>(u"Request failed."_s));
    EXPECT_FALSE(state().busyKey);

    // A demand for authorisation counts as success, but no operation has started. The scopes are
    // cleaned on the way: "  mail.read " is trimmed, the empty one dropped and the number 3
    // becomes "3".
    route(enable, R"({"statusCode":200,"data":{"requiresAuth":true,"authType":"google-workspace",
        "authSessionId":"s1","providerId":"gmail","action":"connect","requestedScopes":["  mail.read ","",3]}})");
    r = await(controller->toggleEnable());
    EXPECT_TRUE(r.success);
    EXPECT_TRUE(r.requiresAuth);
    EXPECT_FALSE(r.operationStarted);
    EXPECT_EQ(r.message, std::optional<QString>(u"Additional authorization is required."_s));
    EXPECT_EQ(r.requestedScopes, (QStringList{u"mail.read"_s, u"3"_s}));
    EXPECT_EQ(r.authSessionId, std::optional<QString>(u"s1"_s));

    const QString sync = u"POST /saas-store/packs/notes/sync"_s;
    // One failed entry makes the whole sync fail despite status 200. "  FAILED " is recognised
    // after trimming and ignoring case, the entry "x" is skipped because it is no object, and
    // "Disk full" takes precedence over the message "m".
    route(sync, R"({"statusCode":200,"data":{"message":"m","sync":[{"status":"ok"},"x",
        {"status":"  FAILED ","errorCode":"E1","errorMessage":"Disk full"}]}})");
    r = await(controller->syncPack());
    EXPECT_FALSE(r.success);
    EXPECT_EQ(r.message, std::optional<QString>(u"Disk full"_s));
    EXPECT_FALSE(state().didMutate);

    route(sync, R"({"statusCode":200,"data":{"message":"Synced","sync":[{"status":"ok"}]}})");
    // Counted beforehand so that the check below sees only the reload caused by the successful
    // sync, not the earlier loads.
    const qsizetype loads = count(packRoute);
    r = await(controller->syncPack());
    EXPECT_TRUE(r.success);
    EXPECT_EQ(r.message, std::optional<QString>(u"Synced"_s));
    EXPECT_TRUE(state().didMutate);
    EXPECT_EQ(count(packRoute), loads + 1);
    EXPECT_FALSE(state().isLoading);

    route(u"POST /saas-store/packs/notes/providers/gmail/action"_s, R"({"statusCode":500,"message":"Boom"})",
          500);
    // The busy key contains the provider id, so the state tells which provider is being worked on.
    // It is checked before the wait because it is cleared once the reply has been handled.
    const auto provider = controller->enableProvider(u"gmail"_s);
    EXPECT_EQ(state().busyKey, std::optional<QString>(u"provider:gmail"_s));
    r = await(provider);
    EXPECT_FALSE(r.success);
    EXPECT_FALSE(r.message->isEmpty());
    EXPECT_FALSE(state().busyKey);
}

TEST_F(Detail, ProviderAuthorisationOutcomes)
{
    ServiceActionResult request;
    request.success = true;
    request.requiresAuth = true;
    request.authSessionId = u"  s1 "_s;
    request.requestedScopes = {u"mail.read"_s};
    // The request is complete, but without a loaded pack the sign-in is refused.
    EXPECT_EQ(await(controller->completeProviderAuth(request)).message,
              std::optional<QString>(u"Provider authorization is not ready."_s));
    await(controller->loadPack(false, false));
    // The type named in the reply goes before that of the pack: "slack" is refused although the
    // pack is set up for google-workspace.
    ServiceActionResult other = request;
    other.authType = u"slack"_s;
    EXPECT_EQ(await(controller->completeProviderAuth(other)).message,
              std::optional<QString>(u"This provider sign-in flow is not available yet."_s));

    // The pack's own configuration names the flow when the reply did not.
    auto cancelled = controller->completeProviderAuth(request);
    // The session id "  s1 " is trimmed before it becomes part of the busy key; the finalize
    // request below sends the trimmed form as well.
    EXPECT_EQ(state().busyKey, std::optional<QString>(u"auth:s1"_s));
    EXPECT_EQ(askedScopes, QStringList{u"mail.read"_s});
    // An empty optional means that the user left the sign-in. This is reported as a cancellation,
    // not as an error.
    authorization.resolve(std::nullopt);
    EXPECT_EQ(await(cancelled).message, std::optional<QString>(u"Google authorization cancelled."_s));
    EXPECT_FALSE(state().busyKey);

    const QString finalize = u"POST /saas-store/google-workspace/finalize"_s;
    session::SocialAuthCredential granted;
    granted.provider = u"google-workspace"_s;
    granted.idToken = u"id-token"_s;
    granted.accessToken = u"access"_s;
    granted.authorizationCode = u"code"_s;
    granted.email = u"a@b.c"_s;
    // Status 200 is not enough, since "ok" is false here. The error code is matched despite its
    // trailing space and turned into the text asking the user to reconnect.
    route(finalize, R"({"statusCode":200,"data":{"ok":false,"errorCode":"google_reconnect_required "}})");
    // The old promise already holds the cancelled outcome, so a new one is needed. It stays
    // resolved with this credential for the remaining sign-ins of the test.
    authorization = {};
    authorization.resolve(granted);
    ServiceActionResult r = await(controller->completeProviderAuth(request));
    EXPECT_FALSE(r.success);
    EXPECT_EQ(r.message, std::optional<QString>(
                             u"Google Workspace session expired. Please reconnect your Google account."_s));
    EXPECT_FALSE(state().didMutate);
    // The last request is the finalize call itself, because a refused authorisation does not
    // reload the pack. Its body is read from either form in which a request can carry JSON.
    const core::HttpRequest &sent = fake.transport->requests.back();
    const QJsonObject body =
        sent.json ? sent.json->toObject() : QJsonDocument::fromJson(sent.rawBody).object();
    EXPECT_EQ(body.value(u"authSessionId"_s).toString(), u"s1"_s);
    EXPECT_EQ(body.value(u"serverAuthCode"_s).toString(), u"code"_s);

    route(finalize, R"({"statusCode":502})", 502);
    EXPECT_EQ(await(controller->completeProviderAuth(request)).message,
              std::optional<QString>(u"Could not finalize Google Workspace authorization."_s));

    // Only an accepted authorisation marks the state as mutated and reloads the pack, exactly
    // once.
    route(finalize, R"({"statusCode":200,"data":{"ok":true}})");
    const qsizetype loads = count(packRoute);
    r = await(controller->completeProviderAuth(request));
    EXPECT_TRUE(r.success);
    EXPECT_EQ(r.message, std::optional<QString>(u"Google Workspace updated successfully."_s));
    EXPECT_TRUE(state().didMutate);
    EXPECT_EQ(count(packRoute), loads + 1);
    EXPECT_FALSE(state().busyKey);
}

TEST_F(Detail, FriendlyGoogleErrors)
{
    // Known causes are found by a phrase anywhere in the text, without regard to case. Other text
    // is kept after removing the "Exception:" prefix and outer spaces, so "Exception:  Quota
    // reached " gives "Quota reached"; blank text gets a general message.
    const auto f = &ServiceDetailController::friendlyGoogleWorkspaceError;
    EXPECT_EQ(f(u"Exception: invalid_grant: token"_s, std::nullopt),
              u"Google Workspace session expired. Please reconnect your Google account."_s);
    EXPECT_EQ(f(u"The authorization was cancelled"_s, std::nullopt),
              u"Google Workspace authorization was cancelled."_s);
    EXPECT_EQ(f(u"Flow INTERRUPTED"_s, std::nullopt),
              u"Google Workspace authorization was interrupted. Please try again."_s);
    EXPECT_EQ(f(u"Exception:  Quota reached "_s, std::nullopt), u"Quota reached"_s);
    EXPECT_EQ(f(u"  "_s, std::nullopt), u"Could not complete Google Workspace authorization."_s);
}

TEST_F(Detail, ADisposedControllerTouchesNothingAfterAWait)
{
    // This leaves a poll timer running and, with the load below, a request under way: the two
    // things that could still reach the controller after disposal.
    events.send(R"({"operationId":"o1","packId":"notes","state":"downloading","generation":1})");
    fake.transport->hold = true;
    const auto load = controller->loadPack();
    int changes = 0;
    // Connected after the load has begun, so the change to the loading state is not counted and
    // the expected number is zero.
    QObject::connect(controller.get(), &ServiceDetailController::stateChanged, [&] { ++changes; });
    controller->dispose();
    EXPECT_EQ(scheduler.pendingTimers(), 0u);
    EXPECT_TRUE(events.handlers.isEmpty());
    // The reply arrives only after disposal and must neither store the pack nor emit a change.
    fake.transport->release(0);
    settle();
    // Twenty seconds would cover ten polls at the usual two-second interval, so a timer left alive
    // would show up in the count.
    scheduler.advance(20000);
    settle();
    EXPECT_EQ(changes, 0);
    EXPECT_FALSE(state().pack);
    EXPECT_EQ(count(pollRoute), 0);
    // Requests are still being held, so this future can be finished only because a disposed
    // controller returns at once without waiting for a reply.
    EXPECT_TRUE(controller->loadPack().isFinished());
}

} // namespace
