// The journey against the stand-in backend: the cached summary shows after a restart with the
// backend down; a goal is created and a chat linked to it and opened; a milestone is claimed
// once and acknowledged once with its token; after logout the next user sees only their own.
#include "dev_server_session.h"
#include "dev_server_suite.h"
#include "feature/journey/journey_scope.h"
#include "session_env.h"
#include "wait.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <gtest/gtest.h>

using namespace osvara;
using namespace osvara::journey;
using namespace Qt::StringLiterals;
using osvara::test::waitFor;

namespace {

// Runs the journey scope and its controllers against a running backend, with a map in memory as
// the cache. The set-up signs in with an address made from the test's name, so tests do not share
// a user. A scope asks the session for the current user and makes a controller for that id, whose
// cache is the fixture's map and so outlives the scope. Tests act through the controller, then
// read the backend's own record of links, events and acknowledgements to confirm what arrived.
class JourneyDevServer : public test::DevServerSuite<> {
protected:
    void SetUp() override
    {
        // The base set-up comes first, before the lines that use the server.
        DevServerSuite::SetUp();
        test::connectWithSession(*client, *server);
        email =
            QString::fromLatin1(::testing::UnitTest::GetInstance()->current_test_info()->name()).toLower() +
            u"@example.com"_s;
        userId = test::signIn(*server, email).value(u"user"_s).toObject().value(u"id"_s).toString();
    }

    std::unique_ptr<JourneyScope> scope()
    {
        JourneyScope::Services s;
        // Asks the session at the time of the call, so one scope can serve one user after another.
        s.userId = [] {
            const auto user = session::QentAuth::curentUser();
            return user ? user->id : std::nullopt;
        };
        s.make = [this](const std::optional<QString> &id) {
            JourneyController::Services c;
            c.repository = std::make_shared<JourneyRepository>(client);
            c.userId = id;
            // No user means no cache, since entries belong to an id.
            if (id)
                c.cache.emplace(*id, storage());
            // Compares with the session as it is now, not as it was when the controller was made,
            // so a controller left from an earlier user no longer counts as current.
            c.isCurrentUser = [](const QString &uid) {
                const auto user = session::QentAuth::curentUser();
                return user && user->id == uid;
            };
            return std::make_unique<JourneyController>(std::move(c));
        };
        return std::make_unique<JourneyScope>(std::move(s));
    }

    // The lambdas work on the fixture's map, so what one scope writes the next can read.
    JourneyCacheStore::Storage storage()
    {
        JourneyCacheStore::Storage s;
        s.read = [this](const QString &key) -> std::optional<QString> {
            return cache.contains(key) ? std::optional<QString>(cache.value(key)) : std::nullopt;
        };
        s.write = [this](const QString &key, const QJsonObject &v) {
            cache.insert(key, QString::fromUtf8(QJsonDocument(v).toJson(QJsonDocument::Compact)));
        };
        s.remove = [this](const QString &key) { cache.remove(key); };
        return s;
    }

    // Waits with EXPECT because ASSERT can only be used in a function that returns void. A wait
    // that runs out is recorded as a failure and the code goes on to the result.
    template <typename T> T done(core::Future<T> f)
    {
        EXPECT_TRUE(waitFor([&] { return f.isFinished(); }));
        return f.result();
    }

    // The backend's view of this user, fetched anew on each call.
    QJsonObject held() { return server->get(u"/__control/journey?email="_s + email); }

    test::SessionEnv env;
    std::shared_ptr<core::HttpClient> client = std::make_shared<core::HttpClient>();
    QHash<QString, QString> cache;
    QString email;
    QString userId;
};

TEST_F(JourneyDevServer, ARestartWithTheBackendDownShowsTheCachedJourney)
{
    {
        // The block ends this scope and its controller, which stands for closing the program. Only
        // the cache map remains.
        auto first = scope();
        done(first->controller()->load());
        ASSERT_TRUE(first->controller()->state().snapshot);
        EXPECT_EQ(first->controller()->state().snapshot->goals.size(), 3);
    }
    // From here on a snapshot can come only from the cache.
    server->stop();
    auto again = scope();
    JourneyController *c = again->controller();
    ASSERT_TRUE(c->state().snapshot) << "the cache is read at once";
    EXPECT_EQ(c->state().snapshot->goals.value(0).title, u"Launch my clothing brand"_s);
    // The failed load sets the error but leaves the three cached goals in place.
    done(c->load());
    EXPECT_TRUE(c->state().error);
    EXPECT_EQ(c->state().snapshot->goals.size(), 3);
    // Brings the backend up again before the fixture is torn down.
    ASSERT_TRUE(server->start());
}

TEST_F(JourneyDevServer, AGoalIsCreatedAndAChatLinkedToIt)
{
    auto s = scope();
    JourneyController *c = s->controller();
    done(c->load());
    // A change finishes only after the summary has been loaded again, so the new goal can be read
    // from the state right after it, in first place.
    ASSERT_TRUE(done(c->change("POST", u"/goals"_s, QJsonObject{{u"title"_s, u"Open a shop"_s}})));
    // A copy, because the next change loads a new snapshot.
    const auto goals = c->state().snapshot->goals;
    ASSERT_EQ(goals.value(0).title, u"Open a shop"_s) << "the summary after the change holds the goal";
    // Creates the chat through the backend's control route, as the journey itself only links chats
    // and does not make them.
    const QString chat =
        server->post(u"/__control/journey"_s, {{u"email"_s, email}, {u"conversation"_s, u"Shop plan"_s}})
            .value(u"conversationId"_s)
            .toString();
    ASSERT_TRUE(done(c->change("PATCH", JourneyRepository::path({u"conversations"_s, chat}),
                               QJsonObject{{u"goalId"_s, goals.value(0).id}})));
    // Checks the link on the backend's side, where chat ids map to goal ids.
    EXPECT_EQ(held().value(u"links"_s).toObject().value(chat).toString(), goals.value(0).id);
    QUrlQuery q;
    // Limits the history to work linked to the new goal, so finding the chat there shows that the
    // link is used and not just stored.
    q.addQueryItem(u"goalId"_s, goals.value(0).id);
    q.addQueryItem(u"offset"_s, u"0"_s);
    const auto work = done(c->repository().request("GET", u"/history"_s, std::nullopt, q));
    ASSERT_TRUE(work);
    EXPECT_EQ(work->value(u"items"_s).toArray().at(0).toObject().value(u"title"_s), u"Shop plan"_s);
    EXPECT_TRUE(done(c->repository().probeConversation(chat)));
    EXPECT_FALSE(done(c->repository().probeConversation(u"gone"_s))) << "a deleted chat's probe fails";
    c->event(u"work_resumed"_s, chat);
    // The event call gives nothing to wait on, so the backend's record is polled for up to five
    // seconds.
    ASSERT_TRUE(waitFor([&] { return held().value(u"events"_s).toArray().size() == 1; }, 5000));
}

TEST_F(JourneyDevServer, AMilestoneIsClaimedOnceAndAcknowledgedWithItsToken)
{
    auto s = scope();
    JourneyController *c = s->controller();
    // No load is needed before a claim.
    const auto milestone = done(c->claimMilestone());
    ASSERT_TRUE(milestone);
    EXPECT_EQ(milestone->threshold, 7);
    // The second call comes after the first has finished, so it is a new request and not a shared
    // one; the backend has nothing left to give.
    EXPECT_FALSE(done(c->claimMilestone())) << "claimed once";
    done(c->acknowledgeMilestone(*milestone));
    const QJsonArray acks = held().value(u"acks"_s).toArray();
    // Exactly one acknowledgement, although two claims were made.
    ASSERT_EQ(acks.size(), 1);
    EXPECT_EQ(acks.at(0).toObject().value(u"token"_s).toString(), milestone->token);
}

TEST_F(JourneyDevServer, AfterLogoutTheNextUserSeesOnlyTheirOwnJourney)
{
    auto s = scope();
    JourneyController *first = s->controller();
    done(first->load());
    ASSERT_TRUE(done(first->change("POST", u"/goals"_s, QJsonObject{{u"title"_s, u"Only mine"_s}})));
    // Ends the first user's controller, so the pointer to it is not used after this.
    s->clear();
    EXPECT_TRUE(cache.isEmpty()) << "the cached summary went with the logout";
    // The prefix makes this a different user on the same backend, where the first user's goal
    // still exists.
    test::signIn(*server, u"next-"_s + email);
    JourneyController *next = s->controller();
    // Checked before loading: nothing of the first user's snapshot or cache shows in the time
    // before the first reply.
    EXPECT_FALSE(next->state().snapshot);
    done(next->load());
    // Without a snapshot the loop below would have nothing to go through.
    ASSERT_TRUE(next->state().snapshot);
    for (const auto &g : next->state().snapshot->goals)
        EXPECT_NE(g.title, u"Only mine"_s);
}

} // namespace
