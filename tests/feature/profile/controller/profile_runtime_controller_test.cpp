// The runtime target over a held transport: the reply forms of the target, what each change sends
// or refuses to send, the success toasts only after the backend agreed, a tap on the cloud card
// during a failing save, the connect sheet's blank address, and the state reset for a new user.
#include "feature/profile/controller/profile_runtime_controller.h"
#include "profile_test_support.h"
#include "session_env.h"
#include "wait.h"

#include <QJsonDocument>
#include <gtest/gtest.h>

using namespace osvara;
using namespace osvara::profile;
using namespace Qt::StringLiterals;

namespace {

// Member order carries the wiring: service is built from held.client, and runtime takes both
// service and recorded.toasts(), so each must be declared after what it uses. A request stops in
// held.transport until the test answers it, which lets a test inspect the state while a change is
// still running.
class RuntimeTest : public ::testing::Test {
protected:
    test::SessionEnv env;
    test::HeldClient held;
    test::RecordedToasts recorded;
    std::shared_ptr<ProfileNetworkService> service =
        std::make_shared<ProfileNetworkService>(core::QentLogger::load(u"ProfileNetworkService"_s),
                                                std::make_shared<ProfileNetworkRepository>(held.client));
    ProfileRuntimeController runtime{service, recorded.toasts()};

    // The count is cumulative, because answering a request does not remove it from the list. A
    // test's second request is therefore waitRequests(2), even when the first has long been
    // answered.
    bool waitRequests(std::size_t n)
    {
        return test::waitFor([&] { return held.transport->held.size() >= n; });
    }
    // Replies go to the oldest request still waiting, so with two in flight the order of the
    // answer calls decides which one gets which body.
    void answer(const char *json, int status = 200) { held.transport->answer(status, QByteArray(json)); }
    template <typename T> T settle(const core::Future<T> &f) { return test::settle(f); }
    std::size_t sent() const { return held.transport->held.size(); }
    QStringList toasts() const { return *recorded.shown; }
};

// valid stands for two expectations at once: the result of the connect future and isLoaded
// afterwards. Rows with valid false expect the starting values, target "cloud" and an empty id.
struct TargetCase {
    const char *name;
    const char *reply;
    bool valid;
    const char *target;
    const char *runtimeId;
};

class RuntimeTargets : public RuntimeTest, public ::testing::WithParamInterface<TargetCase> {};

TEST_P(RuntimeTargets, AConnectReplyDecidesTheTargetAndId)
{
    const TargetCase &c = GetParam();
    auto done = runtime.connectHostedRuntime(u"rt"_s, QString(), u"wss://x/ws"_s);
    // The wait has to succeed before answering, since the transport looks up the next held request
    // with at(), which throws when there is none.
    ASSERT_TRUE(waitRequests(1));
    answer(c.reply);
    EXPECT_EQ(settle(done), c.valid) << c.name;
    EXPECT_EQ(runtime.state().target, QString::fromUtf8(c.target)) << c.name;
    EXPECT_EQ(runtime.state().hostedRuntimeIdText(), QString::fromUtf8(c.runtimeId)) << c.name;
    EXPECT_EQ(runtime.state().isLoaded, c.valid) << c.name;
    EXPECT_FALSE(runtime.state().isConnectingHosted) << c.name;
}

// " HOSTED " becomes "hosted" and the number 42 becomes "42", so case, outer blanks and a numeric
// id are tolerated. Without a data object the target is read from the top level, while an empty
// data object is invalid. The hybrid row's id "x" must not be taken over either. A blank id or a
// hosted value that is no object still connects, with an empty id. Tests are named by index
// because row names such as "no data" hold blanks, which GoogleTest does not accept in a parameter
// name.
INSTANTIATE_TEST_SUITE_P(
    Table, RuntimeTargets,
    ::testing::Values(
        TargetCase{"odd", R"({"statusCode":200,"data":{"target":" HOSTED ","hosted":{"runtimeId":42}}})",
                   true, "hosted", "42"},
        TargetCase{"plain",
                   R"({"statusCode":200,"data":{"target":"hosted","hosted":{"runtimeId":" rt-1 "}}})", true,
                   "hosted", "rt-1"},
        TargetCase{"no data", R"({"statusCode":200,"target":"Cloud"})", true, "cloud", ""},
        TargetCase{"hybrid", R"({"statusCode":200,"data":{"target":"hybrid","hosted":{"runtimeId":"x"}}})",
                   false, "cloud", ""},
        TargetCase{"self_hosted", R"({"statusCode":200,"data":{"target":"self_hosted"}})", false, "cloud",
                   ""},
        TargetCase{"missing", R"({"statusCode":200,"data":{}})", false, "cloud", ""},
        TargetCase{"blank id", R"({"statusCode":200,"data":{"target":"hosted","hosted":{"runtimeId":"  "}}})",
                   true, "hosted", ""},
        TargetCase{"hosted not an object", R"({"statusCode":200,"data":{"target":"hosted","hosted":"rt"}})",
                   true, "hosted", ""}),
    [](const auto &p) { return std::to_string(p.index); });

// The reply has status 200, so only the check of its target can stop the change. The empty toast
// list also rules out an error toast in this case.
TEST_F(RuntimeTest, AnInvalidTargetChangesNothingAndConnectShowsNoSuccess)
{
    runtime.viewShown();
    runtime.submitHostedSheet(u" wss://a/ws "_s, u" tok "_s, u""_s);
    ASSERT_TRUE(waitRequests(1));
    EXPECT_EQ(held.transport->path(0), u"/compute/hosted-runtime/register"_s);
    answer(R"({"statusCode":200,"data":{"target":"hybrid"}})");
    (void)settle(runtime.lastAction());
    EXPECT_EQ(runtime.state().target, u"cloud"_s);
    EXPECT_TRUE(toasts().isEmpty());
}

// The target starts as cloud, so there is nothing to save. The tap still confirms the choice with
// the success toast, without a request.
TEST_F(RuntimeTest, ACloudTapOnCloudSendsNothingAndSaysSo)
{
    runtime.useCloud();
    (void)settle(runtime.lastAction());
    EXPECT_EQ(sent(), 0u);
    EXPECT_EQ(toasts(), QStringList{u"success: Runtime set to Osvara Cloud"_s});
}

TEST_F(RuntimeTest, ATapDuringAFailingSaveShowsNoSuccess)
{
    // Connecting first makes the target hosted; from the initial cloud target a tap would send
    // nothing and there would be no save to fail.
    auto connect = runtime.connectHostedRuntime({}, {}, u"ws://a"_s);
    ASSERT_TRUE(waitRequests(1));
    answer(R"({"statusCode":200,"data":{"target":"hosted","hosted":{"runtimeId":"rt-1"}}})");
    ASSERT_TRUE(settle(connect));

    runtime.useCloud();
    ASSERT_TRUE(waitRequests(2));
    EXPECT_TRUE(runtime.state().isSavingTarget);
    runtime.useCloud(); // the second tap while the save runs
    // The two are the connect and the first tap's save; the second tap adds none.
    EXPECT_EQ(sent(), 2u);
    // Taken before the reply, so the settle below covers the second tap's own outcome, which must
    // not report success on the strength of a save that then fails.
    const auto second = runtime.lastAction();
    // The status argument makes the transport reject the request, and the message in the body
    // becomes the toast text.
    answer(R"({"statusCode":400,"message":"Runtime busy"})", 400);
    (void)settle(second);
    EXPECT_EQ(runtime.state().target, u"hosted"_s);
    EXPECT_FALSE(runtime.state().isSavingTarget);
    // The whole list is compared: neither the direct connectHostedRuntime call nor the second tap
    // has added a toast.
    EXPECT_EQ(toasts(), (QStringList{u"error: Runtime busy"_s}));
}

// Connect and disconnect are guarded separately. A second call of the same kind resolves to false
// at once, but a disconnect is sent while a connect is still waiting, which gives two requests in
// total.
TEST_F(RuntimeTest, ASecondConnectOrDisconnectWhileOneRunsSendsNothing)
{
    auto first = runtime.connectHostedRuntime({}, {}, u"ws://a"_s);
    ASSERT_TRUE(waitRequests(1));
    EXPECT_FALSE(settle(runtime.connectHostedRuntime({}, {}, u"ws://b"_s)));
    auto off = runtime.disconnectHostedRuntime();
    ASSERT_TRUE(waitRequests(2));
    EXPECT_FALSE(settle(runtime.disconnectHostedRuntime()));
    EXPECT_EQ(sent(), 2u);
    // The first body goes to the connect and the second to the disconnect, in the order they were
    // sent.
    answer(R"({"statusCode":200,"data":{"target":"hosted","hosted":{"runtimeId":"rt-1"}}})");
    answer(R"({"statusCode":200,"data":{"target":"cloud"}})");
    EXPECT_TRUE(settle(first));
    EXPECT_TRUE(settle(off));
    // The last reply decides.
    EXPECT_EQ(runtime.state().target, u"cloud"_s);
}

TEST_F(RuntimeTest, DisconnectClearsTheIdAndTheCloudKeepsIt)
{
    auto connect = runtime.connectHostedRuntime({}, {}, u"ws://a"_s);
    ASSERT_TRUE(waitRequests(1));
    answer(R"({"statusCode":200,"data":{"target":"hosted","hosted":{"runtimeId":"rt-1"}}})");
    ASSERT_TRUE(settle(connect));
    auto cloud = runtime.useCloudRuntime();
    ASSERT_TRUE(waitRequests(2));
    EXPECT_EQ(held.transport->method(1), QByteArray("PATCH"));
    answer(R"({"statusCode":200,"data":{"target":"cloud"}})");
    ASSERT_TRUE(settle(cloud));
    // The PATCH reply carried no hosted object, and the known id stays, so moving to the cloud
    // does not forget the runtime.
    EXPECT_EQ(runtime.state().hostedRuntimeIdText(), u"rt-1"_s);

    connect = runtime.connectHostedRuntime({}, {}, u"ws://a"_s);
    ASSERT_TRUE(waitRequests(3));
    answer(R"({"statusCode":200,"data":{"target":"hosted","hosted":{"runtimeId":"rt-2"}}})");
    ASSERT_TRUE(settle(connect));
    // Switching hosted off goes through the disconnect, a DELETE, and not through the PATCH that
    // useCloudRuntime sends.
    runtime.toggleHosted(false);
    ASSERT_TRUE(waitRequests(4));
    EXPECT_EQ(held.transport->method(3), QByteArray("DELETE"));
    // The reply still names rt-2 on purpose: the id has to be cleared by the disconnect itself,
    // not because the reply lacks one.
    answer(R"({"statusCode":200,"data":{"target":"cloud","hosted":{"runtimeId":"rt-2"}}})");
    (void)settle(runtime.lastAction());
    EXPECT_EQ(runtime.state().target, u"cloud"_s);
    EXPECT_FALSE(runtime.state().hostedRuntimeId.has_value());
    EXPECT_EQ(toasts().last(), u"success: Self-hosted runtime disconnected. Using cloud."_s);
}

TEST_F(RuntimeTest, ASecondVisitAfterALoadSendsNothingUntilTheUserChanges)
{
    auto load = runtime.load();
    ASSERT_TRUE(waitRequests(1));
    EXPECT_EQ(held.transport->path(0), u"/compute/target"_s);
    EXPECT_TRUE(runtime.state().isLoading);
    answer(R"({"statusCode":200,"data":{"target":"hosted","hosted":{"runtimeId":"rt-1"}}})");
    (void)settle(load);
    EXPECT_TRUE(runtime.state().isLoaded);
    (void)settle(runtime.load());
    // A load after a successful one settles without a request, so the count stays at 1.
    EXPECT_EQ(sent(), 1u);

    // The reset also drops isLoaded, which is what allows the next load to ask the backend again.
    runtime.resetState();
    EXPECT_EQ(runtime.state(), ProfileRuntimeUiState{});
    load = runtime.load();
    ASSERT_TRUE(waitRequests(2));
    answer(R"({"statusCode":200,"data":{"target":"cloud"}})");
    (void)settle(load);
    EXPECT_EQ(runtime.state().target, u"cloud"_s);
}

// The reset happens while the load is in flight. If the late reply were applied, the new user's
// target would read hosted and the comparison with a default state would fail. The old future must
// settle all the same.
TEST_F(RuntimeTest, AReplyForThePreviousUserIsDropped)
{
    auto load = runtime.load();
    ASSERT_TRUE(waitRequests(1));
    runtime.resetState();
    answer(R"({"statusCode":200,"data":{"target":"hosted"}})");
    (void)settle(load);
    EXPECT_EQ(runtime.state(), ProfileRuntimeUiState{});
}

// Two kinds of failure are run in turn: status 200 with an unknown target, then status 500. After
// the first, isLoaded stays false, so the next load sends a second request. Both must end
// isLoading, and neither shows a toast, unlike a failing save.
TEST_F(RuntimeTest, AFailedOrInvalidLoadAsksAgainNextTime)
{
    auto load = runtime.load();
    ASSERT_TRUE(waitRequests(1));
    answer(R"({"statusCode":200,"data":{"target":"hybrid"}})");
    (void)settle(load);
    EXPECT_FALSE(runtime.state().isLoaded);
    EXPECT_FALSE(runtime.state().isLoading);
    load = runtime.load();
    ASSERT_TRUE(waitRequests(2));
    answer(R"({"statusCode":500,"message":"down"})", 500);
    (void)settle(load);
    EXPECT_FALSE(runtime.state().isLoading);
    EXPECT_TRUE(toasts().isEmpty());
}

TEST_F(RuntimeTest, ABlankAddressKeepsTheSheetOpenAndSendsNothing)
{
    runtime.viewShown();
    int closes = 0;
    QObject::connect(&runtime, &ProfileRuntimeController::hostedSheetCloseRequested, &runtime,
                     [&] { ++closes; });
    // The address is the first argument and is trimmed before the check, so three blanks count as
    // empty. The error appears in the state, for the sheet, and as a toast.
    runtime.submitHostedSheet(u"   "_s, u"tok"_s, u"id"_s);
    EXPECT_EQ(runtime.state().hostedSheetError, u"Runtime URL is required"_s);
    EXPECT_EQ(toasts(), QStringList{u"error: Runtime URL is required"_s});
    EXPECT_EQ(closes, 0);
    // Cancelling is what requests the close here, and it also clears the error so that the next
    // opening does not start with it.
    runtime.cancelHostedSheet();
    EXPECT_EQ(closes, 1);
    EXPECT_TRUE(runtime.state().hostedSheetError.isEmpty());
    EXPECT_EQ(runtime.state().target, u"cloud"_s);
    EXPECT_EQ(sent(), 0u);
}

// The sheet's arguments are address, token and id. A token of blanks trims to nothing, and its key
// is then missing from the body altogether, rather than sent as an empty string.
TEST_F(RuntimeTest, TheSheetSendsTheTrimmedValuesLeavingEmptyOnesOut)
{
    runtime.viewShown();
    runtime.submitHostedSheet(u"  wss://run.example/ws "_s, u"  "_s, u" rt-7 "_s);
    ASSERT_TRUE(waitRequests(1));
    const QJsonObject body = QJsonDocument::fromJson(held.transport->held[0].request.rawBody).object();
    EXPECT_EQ(body.value(u"wsUrl"_s).toString(), u"wss://run.example/ws"_s);
    EXPECT_EQ(body.value(u"runtimeId"_s).toString(), u"rt-7"_s);
    EXPECT_FALSE(body.contains(u"token"_s));
    answer(R"({"statusCode":200,"data":{"target":"hosted","hosted":{"runtimeId":"rt-7"}}})");
    (void)settle(runtime.lastAction());
    EXPECT_EQ(toasts(), QStringList{u"success: Self-hosted runtime connected"_s});
}

} // namespace
