// The journey controller over a fake transport: what it sends, what it shares between callers,
// what it keeps when a refresh fails, and what it drops once cleared.
#include "feature/journey/journey_controller.h"
#include "route_fake_transport.h"
#include "wait.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <gtest/gtest.h>

using namespace osvara;
using namespace osvara::journey;
using namespace Qt::StringLiterals;
using osvara::test::waitFor;

namespace {

// Runs a controller and its repository over a transport that answers by route, with a map in place
// of the stored cache. A test sets a reply for a route, calls the controller and waits for the
// returned future. With hold set, replies stay back until release, which lets a test look at the
// state while a request is still out. The signed-in user is kept apart from the user a controller
// was made for, so the two can be made to differ.
constexpr const char *kSummary =
    R"({"statusCode":200,"data":{"enabled":true,"goals":[{"id":"g1","title":"Run","status":"active"}],"today":"2026-03-11","streak":{"current":3}}})";

// The lambdas handed out below capture this object, so it must outlive the controllers made from
// it. It is a fixture member and they are locals of the tests, which gives that order.
struct Harness {
    test::RouteFakeClient fake;
    QHash<QString, QString> storage;
    // Keeps each removed key in order, repeats included, so a test can tell one removal from two.
    QStringList removed;
    std::optional<QString> signedIn = u"u1"_s;

    JourneyCacheStore::Storage store()
    {
        JourneyCacheStore::Storage s;
        // A missing key is nullopt, which stays distinct from a key stored with an empty text.
        s.read = [this](const QString &key) -> std::optional<QString> {
            if (!storage.contains(key))
                return std::nullopt;
            return storage.value(key);
        };
        s.write = [this](const QString &key, const QJsonObject &value) {
            storage.insert(key, QString::fromUtf8(QJsonDocument(value).toJson(QJsonDocument::Compact)));
        };
        s.remove = [this](const QString &key) {
            storage.remove(key);
            removed << key;
        };
        // A fixed clock, so the time written into a cache entry can be compared exactly.
        s.now = [] { return QDateTime(QDate(2026, 3, 11), QTime(8, 0), Qt::UTC); };
        return s;
    }

    // By default the controller belongs to the same user that is signed in.
    std::unique_ptr<JourneyController> make(std::optional<QString> userId = u"u1"_s)
    {
        JourneyController::Services s;
        s.repository = std::make_shared<JourneyRepository>(fake.client);
        s.userId = userId;
        // Cache entries are kept under a user's id, so without a user there is no cache at all.
        if (userId)
            s.cache.emplace(*userId, store());
        // Reads the signed-in user at the time of the call, so a later change to it reaches a
        // controller already made. An empty optional equals no id.
        s.isCurrentUser = [this](const QString &id) { return signedIn == id; };
        return std::make_unique<JourneyController>(std::move(s));
    }

    std::vector<core::HttpRequest> &requests() { return fake.transport->requests; }
};

class JourneyControllerTest : public ::testing::Test {
protected:
    Harness h;
};

TEST_F(JourneyControllerTest, WithNobodySignedInNothingIsSent)
{
    h.signedIn.reset();
    auto c = h.make(std::nullopt);
    EXPECT_FALSE(c->isValid());
    // The future is finished on return; nothing has to be waited for when nothing is sent.
    EXPECT_TRUE(c->load().isFinished());
    const auto claim = c->claimMilestone();
    ASSERT_TRUE(claim.isFinished());
    EXPECT_FALSE(claim.result().has_value());
    c->event(u"card_opened"_s);
    EXPECT_TRUE(h.requests().empty());
}

TEST_F(JourneyControllerTest, TwoLoadsShareOneRequestAndALaterLoadSendsAnother)
{
    h.fake.transport->routes[u"GET /journey"_s] = test::RouteReply::json(kSummary);
    // Holding the reply keeps the first load running while the second is called, so the two really
    // overlap.
    h.fake.transport->hold = true;
    auto c = h.make();
    auto first = c->load();
    auto second = c->load();
    ASSERT_TRUE(waitFor([&] { return h.requests().size() == 1; }));
    h.fake.transport->release();
    ASSERT_TRUE(waitFor([&] { return first.isFinished() && second.isFinished(); }));
    // Stops here without a snapshot, as the next line dereferences it.
    ASSERT_TRUE(c->state().snapshot);
    EXPECT_EQ(c->state().snapshot->current(), 3);
    EXPECT_EQ(h.requests().at(0).sendTimeoutMs, 15000);
    EXPECT_EQ(h.requests().at(0).receiveTimeoutMs, 15000);
    // Sharing ends with the finished load, so this one is sent as a second request and not
    // answered from the first.
    c->load();
    ASSERT_TRUE(waitFor([&] { return h.requests().size() == 2; }));
    h.fake.transport->release();
}

TEST_F(JourneyControllerTest, ADataMemberThatIsNoObjectLeavesTheOuterObjectAsTheSummary)
{
    // Here data is an array, so it cannot be the summary; the goals beside it in the outer object
    // are read instead.
    h.fake.transport->routes[u"GET /journey"_s] = test::RouteReply::json(
        R"({"data":[1,2],"enabled":true,"goals":[{"id":"g9","title":"Outer","status":"active"}]})");
    auto c = h.make();
    auto done = c->load();
    ASSERT_TRUE(waitFor([&] { return done.isFinished(); }));
    ASSERT_TRUE(c->state().snapshot);
    EXPECT_EQ(c->state().snapshot->goals.value(0).title, u"Outer"_s);
}

TEST_F(JourneyControllerTest, TheCacheIsReadAtOnceAndWrittenAfterARefresh)
{
    const QString key = u"journey_summary_v1:u1"_s;
    // The stored form is an envelope with the time and the payload. The time here is no real date,
    // and the payload is read all the same.
    h.storage[key] =
        uR"({"cachedAt":"x","payload":{"goals":[{"id":"g0","title":"Cached","status":"active"}]}})"_s;
    {
        // The id has spaces around it, yet the entry under the plain id is found, so the key is
        // built from the trimmed id. No load is called: making the controller is enough to fill
        // the snapshot.
        auto c = h.make(u" u1 "_s);
        ASSERT_TRUE(c->state().snapshot);
        EXPECT_EQ(c->state().snapshot->goals.value(0).title, u"Cached"_s);
    }
    // An entry without the envelope is accepted too, with the object itself taken as the summary.
    h.storage[key] = uR"({"goals":[{"id":"g0","title":"Bare","status":"active"}]})"_s;
    EXPECT_EQ(h.make()->state().snapshot->goals.value(0).title, u"Bare"_s);
    h.storage[key] = u"not json {"_s;
    {
        auto c = h.make();
        // An unreadable entry counts as no entry: there is no snapshot, and no error is shown for
        // it.
        EXPECT_FALSE(c->state().snapshot);
        EXPECT_FALSE(c->state().error);
    }
    h.fake.transport->routes[u"GET /journey"_s] = test::RouteReply::json(kSummary);
    auto c = h.make();
    auto done = c->load();
    ASSERT_TRUE(waitFor([&] { return done.isFinished(); }));
    // The refresh replaces the unreadable text with an envelope. Its time comes from the store's
    // clock, written in UTC with milliseconds.
    const QJsonObject stored = QJsonDocument::fromJson(h.storage.value(key).toUtf8()).object();
    EXPECT_EQ(stored.value(u"cachedAt"_s).toString(), u"2026-03-11T08:00:00.000Z"_s);
    EXPECT_EQ(stored.value(u"payload"_s).toObject().value(u"goals"_s).toArray().size(), 1);
}

TEST_F(JourneyControllerTest, ATimedOutRefreshKeepsTheGoalsAndSaysSo)
{
    h.fake.transport->routes[u"GET /journey"_s] = test::RouteReply::json(kSummary);
    auto c = h.make();
    auto done = c->load();
    ASSERT_TRUE(waitFor([&] { return done.isFinished(); }));
    // Replaces the reply for the same route, so the first load succeeds and the next one fails.
    h.fake.transport->routes[u"GET /journey"_s] = test::RouteReply::fail(core::HttpErrorKind::receiveTimeout);
    auto again = c->load();
    ASSERT_TRUE(waitFor([&] { return again.isFinished(); }));
    ASSERT_TRUE(c->state().snapshot);
    EXPECT_EQ(c->state().snapshot->goals.value(0).id, u"g1"_s);
    EXPECT_EQ(c->state().error, u"Couldn\u2019t refresh your journey. Try again."_s);
    // An unreadable summary counts the same.
    h.fake.transport->routes[u"GET /journey"_s] = test::RouteReply::json(R"({"goals":[{"id":"g"}]})");
    // The goal in this reply has an id but no title or status. It is held back so that the state
    // can be checked between the start of the refresh and its failure.
    h.fake.transport->hold = true;
    auto third = c->load();
    ASSERT_TRUE(waitFor([&] { return h.fake.transport->held.size() == 1; }));
    EXPECT_FALSE(c->state().error) << "a refresh clears the error when it starts";
    h.fake.transport->release();
    ASSERT_TRUE(waitFor([&] { return third.isFinished(); }));
    EXPECT_TRUE(c->state().error);
    // The goal from the first load has outlived both failed refreshes.
    EXPECT_EQ(c->state().snapshot->goals.value(0).id, u"g1"_s);
}

TEST_F(JourneyControllerTest, ClearDuringARefreshDropsItsReplyAndTheCachedCopy)
{
    h.fake.transport->routes[u"GET /journey"_s] = test::RouteReply::json(kSummary);
    h.fake.transport->hold = true;
    auto c = h.make();
    auto done = c->load();
    // Waits until the request is really out, so that the clear falls between the request and its
    // reply.
    ASSERT_TRUE(waitFor([&] { return h.fake.transport->held.size() == 1; }));
    c->clear();
    h.fake.transport->release();
    ASSERT_TRUE(waitFor([&] { return done.isFinished(); }));
    // The late reply is ignored: the state stays at its default and, as checked next, the cache
    // entry is not written again.
    EXPECT_EQ(c->state(), JourneyState{});
    EXPECT_FALSE(h.storage.contains(u"journey_summary_v1:u1"_s));
    EXPECT_EQ(h.removed, QStringList{u"journey_summary_v1:u1"_s});
    // Clearing is final for this controller. A further load finishes at once and the request count
    // stays at 1.
    EXPECT_TRUE(c->load().isFinished());
    EXPECT_EQ(h.requests().size(), 1u);
}

TEST_F(JourneyControllerTest, ChangeWhenClearedFailsUnsentAndOtherwiseWaitsForTheRunningLoad)
{
    auto cleared = h.make();
    cleared->clear();
    // The failure is returned as a result with a message, in a future that is already finished.
    auto refused = cleared->change("PATCH", u"/goals/g1"_s, QJsonObject{{u"status"_s, u"archived"_s}});
    ASSERT_TRUE(refused.isFinished());
    ASSERT_FALSE(refused.result());
    EXPECT_EQ(refused.result().error().message, u"Session ended"_s);
    EXPECT_TRUE(h.requests().empty());

    h.fake.transport->routes[u"GET /journey"_s] = test::RouteReply::json(kSummary);
    h.fake.transport->hold = true;
    auto c = h.make();
    // Remembered work serves as a signal here: it is dropped once the change has been answered,
    // which the test can see before the change itself finishes.
    c->rememberGoalWork(u"g1"_s, {JourneyWork{u"c1"_s, u"Chat"_s, u"2026-03-10T10:00:00Z"_s}});
    c->load();
    auto changed = c->change("PATCH", u"/goals/g1"_s, QJsonObject{{u"status"_s, u"archived"_s}});
    // The change is sent while the load is still out, so the load is held at index 0 and the
    // change at index 1. What waits is its completion, not its sending.
    ASSERT_TRUE(waitFor([&] { return h.fake.transport->held.size() == 2; }));
    EXPECT_EQ(test::RouteFakeTransport::routeOf(h.fake.transport->held.at(1).request),
              u"PATCH /journey/goals/g1"_s);
    h.fake.transport->release(1);
    // The change waits for the load that was running, then loads afresh.
    ASSERT_TRUE(waitFor([&] { return !c->cachedGoalWork(u"g1"_s); }));
    EXPECT_FALSE(changed.isFinished());
    // The running load may carry a summary from before the change, so its end is not enough. A
    // second load follows, and only its reply finishes the change.
    h.fake.transport->release(0);
    ASSERT_TRUE(waitFor([&] { return h.fake.transport->held.size() == 1; }));
    EXPECT_EQ(h.fake.transport->count(u"GET /journey"_s), 2);
    EXPECT_FALSE(changed.isFinished());
    h.fake.transport->release(0);
    ASSERT_TRUE(waitFor([&] { return changed.isFinished(); }));
    EXPECT_TRUE(changed.result());
}

TEST_F(JourneyControllerTest, ClaimsAreSharedAndAcknowledgedWithTheirToken)
{
    h.fake.transport->routes[u"POST /journey/milestones/claim"_s] = test::RouteReply::json(
        R"({"data":{"milestone":{"id":"m-7","threshold":7,"earnedDay":"2026-03-01","token":"tok"}}})");
    h.fake.transport->hold = true;
    auto c = h.make();
    auto a = c->claimMilestone();
    // Called while the first claim is unanswered, so it joins that request and both futures get
    // the same milestone. Separate claims could leave one caller without it.
    auto b = c->claimMilestone();
    ASSERT_TRUE(waitFor([&] { return h.fake.transport->held.size() == 1; }));
    h.fake.transport->release();
    ASSERT_TRUE(waitFor([&] { return a.isFinished() && b.isFinished(); }));
    ASSERT_TRUE(a.result() && b.result());
    EXPECT_EQ(b.result()->token, u"tok"_s);
    EXPECT_FALSE(h.requests().at(0).json.has_value()) << "the claim has no body";
    h.fake.transport->hold = false;
    // The id goes into the path and the token into the body.
    auto acked = c->acknowledgeMilestone(*a.result());
    ASSERT_TRUE(waitFor([&] { return acked.isFinished(); }));
    EXPECT_EQ(test::RouteFakeTransport::routeOf(h.requests().back()), u"POST /journey/milestones/m-7/ack"_s);
    EXPECT_EQ(h.requests().back().json->toObject().value(u"token"_s), u"tok"_s);

    // A refused id sends nothing; a reply without a milestone object is none.
    const auto before = h.requests().size();
    // Two dots as a path segment would mean the level above, so the id is turned down before a
    // request is built.
    auto refused = c->acknowledgeMilestone(JourneyMilestone{u".."_s, {}, u"t"_s, 7});
    ASSERT_TRUE(waitFor([&] { return refused.isFinished(); }));
    EXPECT_EQ(h.requests().size(), before);
    // The milestone is a text here, not an object, and is treated as no milestone instead of an
    // error.
    h.fake.transport->routes[u"POST /journey/milestones/claim"_s] =
        test::RouteReply::json(R"({"data":{"milestone":"m"}})");
    auto none = c->claimMilestone();
    ASSERT_TRUE(waitFor([&] { return none.isFinished(); }));
    EXPECT_FALSE(none.result());
}

TEST_F(JourneyControllerTest, UnlinkingSendsANullGoalAndEventsWaitForAnEnabledJourney)
{
    auto c = h.make();
    c->event(u"card_opened"_s);
    EXPECT_TRUE(h.requests().empty()) << "no summary known yet";
    h.fake.transport->routes[u"GET /journey"_s] = test::RouteReply::json(kSummary);
    // The id has a space, which must arrive percent-encoded as c%201 within its segment. The goal
    // is an explicit null, since a missing key would not tell the backend to unlink.
    auto changed = c->change("PATCH", JourneyRepository::path({u"conversations"_s, u"c 1"_s}),
                             QJsonObject{{u"goalId"_s, QJsonValue::Null}});
    ASSERT_TRUE(waitFor([&] { return changed.isFinished(); }));
    // The change is the first request, so the earlier event was dropped and not queued for later.
    // The reference points into the request vector and is used up before the next event adds to
    // it.
    const auto &patch = h.requests().at(0);
    EXPECT_EQ(test::RouteFakeTransport::routeOf(patch), u"PATCH /journey/conversations/c%201"_s);
    ASSERT_TRUE(patch.json->toObject().contains(u"goalId"_s));
    EXPECT_TRUE(patch.json->toObject().value(u"goalId"_s).isNull());
    // The change has reloaded the summary, which says enabled, so events are now let through.
    c->event(u"work_resumed"_s, u"c1"_s);
    ASSERT_TRUE(waitFor([&] { return h.fake.transport->count(u"POST /journey/events"_s) == 1; }));
    EXPECT_EQ(h.requests().back().json->toObject(),
              (QJsonObject{{u"event"_s, u"work_resumed"_s}, {u"conversationId"_s, u"c1"_s}}));

    const auto before = h.requests().size();
    // The refused path fails the change as a whole: neither the change nor the load that follows a
    // successful one is sent.
    auto refused = c->change("PATCH", JourneyRepository::path({u"goals"_s, u".."_s}), QJsonObject{});
    ASSERT_TRUE(waitFor([&] { return refused.isFinished(); }));
    EXPECT_EQ(h.requests().size(), before);
    EXPECT_FALSE(refused.result());
    EXPECT_EQ(h.fake.transport->count(u"PATCH /journey/goals/.."_s), 0);
}

TEST_F(JourneyControllerTest, AnotherSignedInUserMakesTheControllerInert)
{
    auto c = h.make();
    // The controller still belongs to u1; only the signed-in user differs now.
    h.signedIn = u"u2"_s;
    EXPECT_FALSE(c->isValid());
    EXPECT_TRUE(c->load().isFinished());
    // Ignored for the wrong user, as the lookup that follows finds nothing.
    c->rememberGoalWork(u"g"_s, {});
    EXPECT_FALSE(c->cachedGoalWork(u"g"_s));
    EXPECT_TRUE(h.requests().empty());
}

} // namespace
