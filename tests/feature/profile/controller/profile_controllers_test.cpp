// The profile and credit controllers over a fake transport: the balance in each form, single-flight
// loads and the success counter, the user refresh and its mirror in the session, account deletion
// refused while one runs, and both states rebuilt when the signed-in user changes or logs out.
#include "feature/chat/model/network/fake_transport.h"
#include "feature/profile/controller/profile_scope.h"
#include "session_env.h"
#include "wait.h"

#include <QJsonDocument>
#include <gtest/gtest.h>

using namespace osvara;
using namespace osvara::profile;
using namespace Qt::StringLiterals;
using osvara::test::await;
using osvara::test::CannedReply;

namespace {

// The HTTP status is 200 whatever statusCode the JSON carries. Cases that need another HTTP
// status, or no body at all, build a CannedReply themselves.
CannedReply reply(const char *json)
{
    return CannedReply{200, QByteArray(json), {}};
}

// The same id as the user most tests cache first. RefreshShowsTheUser caches that id as "Old
// Name", so only a reply that was really applied can show this name.
const char *ada =
    R"({"statusCode":200,"data":{"id":"user-1","name":"Ada Lovelace","email":"ada@example.com"}})";
const char *grace =
    R"({"statusCode":200,"data":{"id":"user-2","name":"Grace Hopper","email":"grace@example.com"}})";

// Both services send through the one fake client, so their requests land in one list and their
// replies come from one queue. A test that uses both has to queue replies in the order it starts
// the calls.
class ProfileControllersTest : public ::testing::Test {
protected:
    // Declared first, so the session environment is built before the client and services and
    // outlives them.
    test::SessionEnv env;
    // Must stay above the two services, because their initialisers read fake.client.
    test::FakeClient fake;
    std::shared_ptr<chat::MessageNetworkService> messages = std::make_shared<chat::MessageNetworkService>(
        core::QentLogger::load(u"MessageService"_s),
        std::make_shared<chat::MessageNetworkRepository>(fake.client));
    std::shared_ptr<ProfileNetworkService> profile =
        std::make_shared<ProfileNetworkService>(core::QentLogger::load(u"ProfileNetworkService"_s),
                                                std::make_shared<ProfileNetworkRepository>(fake.client));

    // A reply has to be pushed before the call that will use it is awaited.
    std::deque<CannedReply> &replies() { return fake.transport->replies; }
    // Counts requests handed to the transport, answered or not, so it can be read while a call is
    // still pending.
    std::size_t sent() const { return fake.transport->requests.size(); }
    // Reads the session rather than a controller, which is how the tests check the mirrored copy.
    // No signed-in user and a user without a name both give nullopt.
    static std::optional<QString> cachedName()
    {
        const auto user = session::QentAuth::curentUser();
        return user ? user->name : std::nullopt;
    }
};

// --- credits ---

struct BalanceCase {
    // Printed on failure. The generated test name is the index instead, since these labels contain
    // spaces, which gtest names may not.
    const char *name;
    const char *reply;
    // Expected in the state's balanceCredits, which is what can be spent. The key of the same name
    // in the reply is the gross figure.
    qint64 available;
    // The reply's balanceCredits before anything reserved is taken off.
    qint64 gross;
    qint64 reserved;
};

class CreditBalance : public ProfileControllersTest, public ::testing::WithParamInterface<BalanceCase> {};

TEST_P(CreditBalance, TheStateTakesTheReadBalance)
{
    const BalanceCase &c = GetParam();
    ProfileCreditsController credits(messages);
    replies().push_back(reply(c.reply));
    // An assertion, since the state comparisons below mean nothing if the load itself failed.
    ASSERT_TRUE(await(credits.load()).hasValue()) << c.name;
    EXPECT_EQ(credits.state().balanceCredits, c.available) << c.name;
    EXPECT_EQ(credits.state().grossBalanceCredits, c.gross) << c.name;
    EXPECT_EQ(credits.state().reservedCredits, c.reserved) << c.name;
    EXPECT_TRUE(credits.state().hasLoaded) << c.name;
    EXPECT_EQ(fake.transport->lastPath(), u"/billing/credits/balance"_s);
}

// Without availableCredits the available figure is gross minus reserved, 120 - 20 = 100, and stops
// at zero when more is reserved than held: 5 - 9 gives 0. An explicit null availableCredits reads
// as 0 and does not fall back to 80 - 0. Numbers in text are parsed, 12.9 is cut to 12, and
// unreadable text counts as 0. Without a data object the figures are read from the top level, 40 -
// 15 = 25.
INSTANTIATE_TEST_SUITE_P(
    Table, CreditBalance,
    ::testing::Values(
        BalanceCase{"derived", R"({"statusCode":200,"data":{"balanceCredits":120,"reservedCredits":20}})",
                    100, 120, 20},
        BalanceCase{"reserved above", R"({"statusCode":200,"data":{"balanceCredits":5,"reservedCredits":9}})",
                    0, 5, 9},
        BalanceCase{
            "available null",
            R"({"statusCode":200,"data":{"balanceCredits":80,"reservedCredits":0,"availableCredits":null}})",
            0, 80, 0},
        BalanceCase{"text", R"({"statusCode":200,"data":{"balanceCredits":"250"}})", 250, 250, 0},
        BalanceCase{"real", R"({"statusCode":200,"data":{"balanceCredits":12.9}})", 12, 12, 0},
        BalanceCase{"abc", R"({"statusCode":200,"data":{"balanceCredits":"abc"}})", 0, 0, 0},
        BalanceCase{"no data", R"({"statusCode":200,"balanceCredits":40,"reservedCredits":15})", 25, 40, 15}),
    [](const auto &p) { return std::to_string(p.index); });

TEST_F(ProfileControllersTest, ConcurrentLoadsShareOneRequestAndALaterLoadSendsANewOne)
{
    ProfileCreditsController credits(messages);
    replies().push_back(reply(R"({"statusCode":200,"data":{"balanceCredits":10}})"));
    auto first = credits.load();
    // Started before the first load is awaited, so it joins that load. Only one reply is queued,
    // and one request is expected.
    auto second = credits.load();
    EXPECT_EQ(sent(), 1u);
    EXPECT_TRUE(await(first).hasValue());
    // Never awaited itself: waiting for the first future is enough to finish the second.
    EXPECT_TRUE(second.isFinished());
    // Two callers shared the load, yet it counts once.
    EXPECT_EQ(credits.state().successfulLoadRevision, 1);
    replies().push_back(reply(R"({"statusCode":200,"data":{"balanceCredits":20}})"));
    EXPECT_TRUE(await(credits.load()).hasValue());
    EXPECT_EQ(sent(), 2u);
    EXPECT_EQ(credits.state().balanceCredits, 20);
}

TEST_F(ProfileControllersTest, TheRevisionCountsSuccessfulLoadsOnly)
{
    ProfileCreditsController credits(messages);
    int changes = 0;
    // The signal is counted next to the revision because an equal balance must still be announced;
    // comparing balances alone would hide the second load.
    QObject::connect(&credits, &ProfileCreditsController::stateChanged, &credits, [&] { ++changes; });
    replies().push_back(reply(R"({"statusCode":200,"data":{"balanceCredits":10}})"));
    replies().push_back(reply(R"({"statusCode":200,"data":{"balanceCredits":10}})"));
    (void)await(credits.load());
    (void)await(credits.load());
    EXPECT_EQ(credits.state().successfulLoadRevision, 2);
    EXPECT_EQ(changes, 2); // the same balance twice is still two fresh loads

    // Taken at revision 2, so the comparisons below cover the counter as well as the balance.
    const ProfileCreditsUiState before = credits.state();
    // A refusal with a readable body completes with a value, not an error. The caller cannot tell
    // from hasValue() that nothing was loaded; only the unchanged state and revision show it.
    replies().push_back(CannedReply::json(402, {{u"statusCode"_s, 402}, {u"message"_s, u"No plan"_s}}));
    EXPECT_TRUE(await(credits.load()).hasValue());
    // An empty body is handled the same way: a value comes back and the state stays put.
    replies().push_back(CannedReply{200, {}, {}});
    EXPECT_TRUE(await(credits.load()).hasValue());
    EXPECT_EQ(credits.state(), before);

    // A transport failure reaches every caller waiting on the load, and changes nothing.
    replies().push_back(CannedReply{500, "down", {}});
    auto a = credits.load();
    auto b = credits.load();
    ASSERT_FALSE(await(a).hasValue());
    ASSERT_FALSE(await(b).hasValue());
    // The joined caller gets the error of the shared request, with its category intact.
    EXPECT_EQ(b.result().error().category, u"http_500"_s);
    EXPECT_EQ(credits.state(), before);
}

// --- profile ---

TEST_F(ProfileControllersTest, RefreshShowsTheUserAndMirrorsItIntoTheSession)
{
    // Cached before the controller is built, because the controller is given the session's user in
    // its constructor.
    test::SessionEnv::cacheUser({{u"id"_s, u"user-1"_s}, {u"name"_s, u"Old Name"_s}});
    GetProfileController controller(messages, profile, session::QentAuth::curentUser());
    EXPECT_EQ(controller.state().profileUser().displayName(), u"Old Name"_s);
    replies().push_back(reply(ada));
    auto refreshed = controller.refreshUser();
    // Read before anything is awaited, so the flag has to be raised inside the call itself.
    EXPECT_TRUE(controller.state().isBusy);
    (void)await(refreshed);
    EXPECT_FALSE(controller.state().isBusy);
    EXPECT_EQ(fake.transport->lastPath(), u"/users/me"_s);
    EXPECT_EQ(controller.state().profileUser().displayName(), u"Ada Lovelace"_s);
    EXPECT_EQ(controller.state().profileUser().emailText(), u"ada@example.com"_s);
    EXPECT_EQ(cachedName(), std::optional<QString>(u"Ada Lovelace"_s));
}

struct QuietCase {
    const char *name;
    // A whole CannedReply rather than JSON text, so a row can also set the HTTP status or leave
    // the body empty.
    CannedReply reply;
};

class QuietRefresh : public ProfileControllersTest, public ::testing::WithParamInterface<QuietCase> {};

TEST_P(QuietRefresh, LeavesTheUserAndTheSessionAlone)
{
    test::SessionEnv::cacheUser({{u"id"_s, u"user-1"_s}, {u"name"_s, u"Old Name"_s}});
    GetProfileController controller(messages, profile, session::QentAuth::curentUser());
    // The full state is kept, isBusy included, so the comparison also proves that a failed refresh
    // stops being busy.
    const GetProfileUiState before = controller.state();
    replies().push_back(GetParam().reply);
    (void)await(controller.refreshUser());
    EXPECT_EQ(controller.state(), before) << GetParam().name;
    EXPECT_EQ(cachedName(), std::optional<QString>(u"Old Name"_s)) << GetParam().name;
}

// Replies that must not touch the user: a success without data, a refusal, a server fault, an
// empty body, a statusCode sent as text, and a user whose balance is not a number. The last two
// carry id "x", so applying even part of them would show in the comparison.
INSTANTIATE_TEST_SUITE_P(
    Table, QuietRefresh,
    ::testing::Values(QuietCase{"no data", reply(R"({"statusCode":200,"message":"ok"})")},
                      QuietCase{"refused", CannedReply::json(401, {{u"statusCode"_s, 401}})},
                      QuietCase{"fault", CannedReply{500, "x", {}}},
                      QuietCase{"empty", CannedReply{200, {}, {}}},
                      QuietCase{"text status", reply(R"({"statusCode":"200","data":{"id":"x","name":"X"}})")},
                      QuietCase{"unreadable user",
                                reply(R"({"statusCode":200,"data":{"id":"x","balance":"lots"}})")}),
    [](const auto &p) { return std::to_string(p.index); });

TEST_F(ProfileControllersTest, ASecondDeletionIsRefusedWithoutARequest)
{
    // No user is needed: deletion works from the request alone.
    GetProfileController controller(messages, profile, std::nullopt);
    replies().push_back(reply(R"({"statusCode":200,"message":"Deleted"})"));
    auto first = controller.deleteAccount();
    EXPECT_TRUE(controller.state().isDeletingAccount);
    // The first deletion is still running, so this one ends at once with false. It is not awaited,
    // and the request count stays at 1.
    auto second = controller.deleteAccount();
    ASSERT_TRUE(second.isFinished());
    EXPECT_FALSE(second.result());
    EXPECT_EQ(sent(), 1u);
    EXPECT_TRUE(await(first));
    EXPECT_FALSE(controller.state().isDeletingAccount);
    EXPECT_EQ(fake.transport->lastPath(), u"/auth/account/delete"_s);

    // A refusal, a server fault and an empty body each give false. The flag has to drop after each
    // of them, or the next attempt would be turned away as a second deletion.
    replies().push_back(CannedReply::json(409, {{u"statusCode"_s, 409}, {u"message"_s, u"Open invoices"_s}}));
    EXPECT_FALSE(await(controller.deleteAccount()));
    replies().push_back(CannedReply{500, "x", {}});
    EXPECT_FALSE(await(controller.deleteAccount()));
    replies().push_back(CannedReply{200, {}, {}});
    EXPECT_FALSE(await(controller.deleteAccount()));
    EXPECT_FALSE(controller.state().isDeletingAccount);
}

// --- the signed-in user changes ---

TEST_F(ProfileControllersTest, AUserChangeRebuildsBothStates)
{
    test::SessionEnv::cacheUser({{u"id"_s, u"user-1"_s}, {u"name"_s, u"Ada Lovelace"_s}});
    // The scope is given a function, not a user, so it can ask again who is signed in after the
    // session changes.
    ProfileScope scope(messages, profile, [] { return session::QentAuth::curentUser(); });
    replies().push_back(reply(R"({"statusCode":200,"data":{"balanceCredits":900}})"));
    (void)await(scope.creditsController()->load());
    ASSERT_EQ(scope.creditsController()->state().balanceCredits, 900);
    ASSERT_EQ(scope.profileController()->state().profileUser().displayName(), u"Ada Lovelace"_s);

    // Another user is signed in: nothing of the first one is handed out.
    test::SessionEnv::cacheUser({{u"id"_s, u"user-2"_s}, {u"name"_s, u"Grace Hopper"_s}});
    // No sync call comes first: asking the scope for a controller is enough to notice the new
    // user.
    EXPECT_EQ(scope.profileController()->state().profileUser().displayName(), u"Grace Hopper"_s);
    // Equality with a default state covers hasLoaded and the revision too, not just the 900.
    EXPECT_EQ(scope.creditsController()->state(), ProfileCreditsUiState{});

    // Logout ends the scope before the session is cleared: both without a user all the same.
    GetProfileController *controller = scope.profileController();
    ProfileCreditsController *credits = scope.creditsController();
    // Gives the second user a balance, so that the reset below has something to clear.
    replies().push_back(reply(R"({"statusCode":200,"data":{"balanceCredits":50}})"));
    (void)await(credits->load());
    scope.endUserScope();
    EXPECT_FALSE(controller->state().user.has_value());
    EXPECT_EQ(credits->state(), ProfileCreditsUiState{});
    (void)await(session::QentAuth::logout());
    EXPECT_FALSE(scope.profileController()->state().user.has_value());
}

TEST_F(ProfileControllersTest, RepliesForThePreviousUserAreDropped)
{
    test::SessionEnv::cacheUser({{u"id"_s, u"user-1"_s}, {u"name"_s, u"Ada Lovelace"_s}});
    ProfileScope scope(messages, profile, [] { return session::QentAuth::curentUser(); });
    GetProfileController *controller = scope.profileController();
    ProfileCreditsController *credits = scope.creditsController();
    // Queued in the order of the calls below: the profile first, then the balance.
    replies().push_back(reply(ada));
    replies().push_back(reply(R"({"statusCode":200,"data":{"balanceCredits":900}})"));
    auto refreshed = controller->refreshUser();
    auto loaded = credits->load();
    // Logout and the next user's sign-in happen while both replies are on their way.
    scope.endUserScope();
    // Empties the session's cache directly, in place of a full logout, so both requests stay in
    // flight.
    core::QentMemoryCache::instance().deleteAll();
    test::SessionEnv::cacheUser({{u"id"_s, u"user-2"_s}, {u"name"_s, u"Grace Hopper"_s}});
    scope.syncSignedInUser();
    (void)await(refreshed);
    // The caller's future still completes with a value. Only the effect on the state is dropped.
    EXPECT_TRUE(await(loaded).hasValue());
    EXPECT_EQ(controller->state().profileUser().displayName(), u"Grace Hopper"_s);
    EXPECT_FALSE(controller->state().isBusy);
    EXPECT_EQ(cachedName(), std::optional<QString>(u"Grace Hopper"_s)); // the first user is not cached again
    EXPECT_EQ(credits->state(), ProfileCreditsUiState{});

    // The load that was on its way no longer holds the next one back.
    replies().push_back(reply(grace));
    replies().push_back(reply(R"({"statusCode":200,"data":{"balanceCredits":7}})"));
    (void)await(controller->refreshUser());
    (void)await(credits->load());
    // Two requests for the first user and two for the second, so neither new call joined an old
    // one.
    EXPECT_EQ(sent(), 4u);
    EXPECT_EQ(credits->state().balanceCredits, 7);
    // The dropped load was not counted, so the second user's count starts from zero.
    EXPECT_EQ(credits->state().successfulLoadRevision, 1);
}

} // namespace
