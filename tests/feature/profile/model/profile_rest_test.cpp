// The profile REST client at the transport seam: method, path, query and body (keys in order) of
// every operation, and what each makes of an empty reply, a refusal, a server fault and a reply
// it cannot read. Ids stay one path segment; a refused id sends nothing.
#include "feature/chat/model/network/fake_transport.h"
#include "feature/profile/model/profile_network_service.h"
#include "wait.h"

#include <functional>
#include <gtest/gtest.h>

using namespace osvara;
using namespace osvara::profile;
using namespace Qt::StringLiterals;
using osvara::test::await;
using osvara::test::CannedReply;

namespace {

using Call = std::function<core::Future<ProfileResult>(ProfileNetworkService &)>;

// One operation and the request it must produce. The call receives the service as an argument, so
// a row can be built before any fixture exists and each test runs it on its own service.
struct ShapeCase {
    const char *name;
    Call call;
    const char *method;
    QString path;     // as sent, percent-encoded
    QString query;    // fully encoded; empty: none
    const char *body; // exact text; null: no body
};

// Joins a real service and repository to a fake client, so the tests see the request as it reaches
// the transport and choose the reply it gets.
class ProfileRestTest : public ::testing::Test {
protected:
    // Must stay above the service: members are initialised in the order of declaration, and the
    // repository is built from fake.client.
    test::FakeClient fake;
    ProfileNetworkService service{core::QentLogger::load(u"ProfileNetworkService"_s),
                                  std::make_shared<ProfileNetworkRepository>(fake.client)};

    // Needs at least one request sent, because back() on an empty container is undefined. The
    // reference may dangle once another request is recorded.
    const core::HttpRequest &last() const { return fake.transport->requests.back(); }
};

// Sets the answers that fullDraft and fullComplete spell out, so a change here must be made in
// both texts as well.
OnboardingAnswers fullAnswers()
{
    OnboardingAnswers a;
    a.catalogVersion = 3;
    a.discoverySource = u"friend"_s;
    a.displayName = u"Ada"_s;
    a.forgottenChargeId = u"fc-1"_s;
    a.goalIds = {u"g-1"_s, u"g-2"_s};
    a.goalText = u"Fewer tabs"_s;
    a.monthlySpendId = u"ms-2"_s;
    // A whole amount is written as 25, without a decimal point; sparseAnswers() covers a fraction
    // with 12.5.
    a.monthlySpendUsd = 25;
    a.recommendationId = u"rec-1"_s;
    a.subscriptionCountId = u"sc-3"_s;
    a.subscriptionPainId = u"sp-1"_s;
    a.timezone = u"Africa/Lagos"_s;
    a.weeklyUseId = u"wu-4"_s;
    return a;
}

// Leaves nearly everything unset to show how absent answers are written: goalIds becomes an empty
// list, displayName and timezone become null, and keys such as weeklyUseId disappear.
OnboardingAnswers sparseAnswers()
{
    OnboardingAnswers a;
    a.catalogVersion = 1;
    a.monthlySpendUsd = 12.5;
    return a;
}

// Takes the parameter through WithParamInterface, so ProfileRestTest itself stays free of
// parameters and can also serve the plain TEST_F cases below.
class Shapes : public ProfileRestTest, public ::testing::WithParamInterface<ShapeCase> {};

TEST_P(Shapes, MethodPathQueryAndBodyInOrder)
{
    const ShapeCase &c = GetParam();
    (void)await(c.call(service));
    // Has to be an ASSERT: the checks below call last(), which needs a recorded request. It also
    // shows that an operation sends one request and no more.
    ASSERT_EQ(fake.transport->requests.size(), 1u) << c.name;
    EXPECT_EQ(last().method, QByteArray(c.method)) << c.name;
    // The path is compared in its encoded form, so a slash inside an id shows up as %2F and not as
    // a further segment.
    EXPECT_EQ(last().path, c.path) << c.name;
    EXPECT_EQ(last().query.toString(QUrl::FullyEncoded), c.query) << c.name;
    // The body must travel as raw text. A QJsonObject sorts its keys and could not keep an order
    // such as wsUrl, token, runtimeId.
    EXPECT_FALSE(last().json.has_value()) << c.name;
    // A null body means none may be sent at all, which is different from sending an empty object.
    // The content type is checked only when there is a body.
    if (c.body) {
        EXPECT_EQ(QString::fromUtf8(last().rawBody), QString::fromUtf8(c.body)) << c.name;
        EXPECT_EQ(last().header(u"content-type"_s), u"application/json"_s) << c.name;
    } else {
        EXPECT_TRUE(last().rawBody.isEmpty()) << c.name;
    }
}

// Every operation reads its reply the same way.
TEST_P(Shapes, RepliesFailuresAndUnreadableBodies)
{
    const ShapeCase &c = GetParam();
    // The test relies on each call being answered by the reply pushed just before it, so every
    // push must be followed by exactly one call.
    auto &replies = fake.transport->replies;

    // A success without a body is no error: the outer result has a value, and the optional inside
    // it is empty. Callers therefore have two levels to check.
    replies.push_back(CannedReply{200, {}, {}});
    ProfileResult r = await(c.call(service));
    ASSERT_TRUE(r.hasValue()) << c.name;
    EXPECT_FALSE(r.value().has_value()) << c.name << ": an empty body gives none";

    replies.push_back(
        CannedReply::json(200, {{u"statusCode"_s, 200}, {u"data"_s, QJsonObject{{u"a"_s, 1}}}}));
    r = await(c.call(service));
    ASSERT_TRUE(r.hasValue() && r.value().has_value()) << c.name;
    EXPECT_TRUE(r.value()->isSuccess()) << c.name;

    // A 422 with a readable envelope arrives as a value, not as an error. hasValue() alone does
    // not mean that the operation worked; isSuccess() has to be asked too, and the server's
    // message is kept for display.
    replies.push_back(CannedReply::json(422, {{u"statusCode"_s, 422}, {u"message"_s, u"Not allowed"_s}}));
    r = await(c.call(service));
    ASSERT_TRUE(r.hasValue() && r.value().has_value()) << c.name << ": a refusal is the server's envelope";
    EXPECT_FALSE(r.value()->isSuccess()) << c.name;
    EXPECT_EQ(r.value()->message(), u"Not allowed"_s) << c.name;

    // From a 500 on, even a well-formed envelope becomes an error. The category carries the
    // status, as in "http_500".
    replies.push_back(CannedReply::json(500, {{u"statusCode"_s, 500}, {u"message"_s, u"stack trace"_s}}));
    r = await(c.call(service));
    ASSERT_FALSE(r.hasValue()) << c.name << ": a server fault is the exception";
    EXPECT_EQ(r.error().category, u"http_500"_s) << c.name;
    // The text of a server fault may hold internals, so it must not reach the error's message,
    // unlike the message of the 422 above.
    EXPECT_NE(r.error().message, u"stack trace"_s) << c.name;
    // The endpoint is the path without the query: for the time zone search "New York" it holds no
    // "q=".
    EXPECT_EQ(r.error().endpoint, c.path) << c.name;

    replies.push_back(CannedReply{503, "upstream down", {}});
    r = await(c.call(service));
    ASSERT_FALSE(r.hasValue()) << c.name << ": a refusal without a JSON body is the exception";
    EXPECT_EQ(r.error().category, u"http_503"_s) << c.name;

    // All three come with status 200 and still fail: a statusCode given as text is not converted,
    // the second body is no JSON, and the third is JSON but an array where an object is needed.
    for (const QByteArray &unreadable :
         {QByteArray(R"({"statusCode":"200","data":{}})"), QByteArray("not json"), QByteArray("[1,2]")}) {
        replies.push_back(CannedReply{200, unreadable, {}});
        r = await(c.call(service));
        ASSERT_FALSE(r.hasValue()) << c.name << ": " << unreadable.constData();
        EXPECT_EQ(r.error().category, u"invalid_response"_s) << c.name;
    }
}

// The exact text, so the order of the keys counts. assistantName, tone and onboardingVersion are
// not set by fullAnswers(); they are added on the way to the request.
const char *fullDraft =
    R"({"displayName":"Ada","assistantName":"Osvara","tone":"clear, encouraging, and concise",)"
    R"("timezone":"Africa/Lagos","onboardingVersion":12,"catalogVersion":3,"goalIds":["g-1","g-2"],)"
    R"("goalText":"Fewer tabs","subscriptionCountId":"sc-3","monthlySpendId":"ms-2","monthlySpendUsd":25,)"
    R"("forgottenChargeId":"fc-1","subscriptionPainId":"sp-1","weeklyUseId":"wu-4","discoverySource":"friend",)"
    R"("recommendationId":"rec-1"})";
// The same keys in the same order as the draft, with memorySeedEnabled added after the time zone.
const char *fullComplete =
    R"({"displayName":"Ada","assistantName":"Osvara","tone":"clear, encouraging, and concise",)"
    R"("timezone":"Africa/Lagos","memorySeedEnabled":true,"onboardingVersion":12,"catalogVersion":3,)"
    R"("goalIds":["g-1","g-2"],"goalText":"Fewer tabs","subscriptionCountId":"sc-3","monthlySpendId":"ms-2",)"
    R"("monthlySpendUsd":25,"forgottenChargeId":"fc-1","subscriptionPainId":"sp-1","weeklyUseId":"wu-4",)"
    R"("discoverySource":"friend","recommendationId":"rec-1"})";
// Answers not given: the always-sent keys as null, the optional ones left out.
const char *sparseDraft =
    R"({"displayName":null,"assistantName":"Osvara","tone":"clear, encouraging, and concise","timezone":null,)"
    R"("onboardingVersion":12,"catalogVersion":1,"goalIds":[],"goalText":null,"subscriptionCountId":null,)"
    R"("monthlySpendUsd":12.5,"forgottenChargeId":null,"recommendationId":null})";

// Ids are encoded into a single segment: "a/../b" becomes a%2F..%2Fb, and the "?" and "#" of
// "s?all=1#x" cannot start a query or a fragment. A time zone search is trimmed and dropped when
// blank, so "  New York " sends q=New%20York and "   " sends no query. Its plus sign goes out as
// %2B, since many servers read a bare plus as a space. Both tests of Shapes run on each row, so a
// new operation needs only a row here.
INSTANTIATE_TEST_SUITE_P(
    Table, Shapes,
    ::testing::Values(
        ShapeCase{"device sessions",
                  [](auto &s) { return s.getDeviceSessions(); },
                  "GET",
                  u"/devices/sessions"_s,
                  {},
                  nullptr},
        ShapeCase{"revoke",
                  [](auto &s) { return s.revokeDeviceSession(u"sess-1"_s); },
                  "DELETE",
                  u"/devices/sessions/sess-1"_s,
                  {},
                  nullptr},
        ShapeCase{"revoke a path in an id",
                  [](auto &s) { return s.revokeDeviceSession(u"a/../b"_s); },
                  "DELETE",
                  u"/devices/sessions/a%2F..%2Fb"_s,
                  {},
                  nullptr},
        ShapeCase{"revoke a query in an id",
                  [](auto &s) { return s.revokeDeviceSession(u"s?all=1#x"_s); },
                  "DELETE",
                  u"/devices/sessions/s%3Fall%3D1%23x"_s,
                  {},
                  nullptr},
        ShapeCase{"runtime target",
                  [](auto &s) { return s.getRuntimeTarget(); },
                  "GET",
                  u"/compute/target"_s,
                  {},
                  nullptr},
        ShapeCase{"set runtime target",
                  [](auto &s) { return s.setRuntimeTarget(); },
                  "PATCH",
                  u"/compute/target"_s,
                  {},
                  R"({"target":"cloud"})"},
        ShapeCase{"register runtime",
                  [](auto &s) {
                      // The arguments are id, token and address, while the body lists them in
                      // reverse. Id and token are trimmed and left out when blank, as the next row
                      // shows; the address is sent exactly as given, spaces included.
                      return s.registerHostedRuntime(u" rt-1 "_s, u" tok "_s, u" wss://h.example/ws "_s);
                  },
                  "POST",
                  u"/compute/hosted-runtime/register"_s,
                  {},
                  R"({"wsUrl":" wss://h.example/ws ","token":"tok","runtimeId":"rt-1"})"},
        ShapeCase{"register runtime, blank token and id",
                  [](auto &s) { return s.registerHostedRuntime(u""_s, u"   "_s, u" ws://h:9/ "_s); },
                  "POST",
                  u"/compute/hosted-runtime/register"_s,
                  {},
                  R"({"wsUrl":" ws://h:9/ "})"},
        ShapeCase{"unregister runtime",
                  [](auto &s) { return s.unregisterHostedRuntime(); },
                  "DELETE",
                  u"/compute/hosted-runtime"_s,
                  {},
                  nullptr},
        ShapeCase{"delete account",
                  [](auto &s) { return s.deleteAccount(); },
                  "POST",
                  u"/auth/account/delete"_s,
                  {},
                  R"({"reason":"user_request"})"},
        ShapeCase{"onboarding status",
                  [](auto &s) { return s.getOnboardingStatus(); },
                  "GET",
                  u"/users/onboarding/status"_s,
                  {},
                  nullptr},
        ShapeCase{"onboarding config",
                  [](auto &s) { return s.getOnboardingConfig(); },
                  "GET",
                  u"/users/onboarding/config"_s,
                  {},
                  nullptr},
        ShapeCase{"time zones",
                  [](auto &s) { return s.getOnboardingTimezones(); },
                  "GET",
                  u"/users/onboarding/timezones"_s,
                  {},
                  nullptr},
        ShapeCase{"time zones, empty query",
                  [](auto &s) { return s.getOnboardingTimezones(u""_s); },
                  "GET",
                  u"/users/onboarding/timezones"_s,
                  {},
                  nullptr},
        ShapeCase{"time zones, spaces",
                  [](auto &s) { return s.getOnboardingTimezones(u"   "_s); },
                  "GET",
                  u"/users/onboarding/timezones"_s,
                  {},
                  nullptr},
        ShapeCase{"time zones, padded", [](auto &s) { return s.getOnboardingTimezones(u"  New York "_s); },
                  "GET", u"/users/onboarding/timezones"_s, u"q=New%20York"_s, nullptr},
        ShapeCase{"time zones, plus and percent",
                  [](auto &s) { return s.getOnboardingTimezones(u"UTC+1 %"_s); }, "GET",
                  u"/users/onboarding/timezones"_s, u"q=UTC%2B1%20%25"_s, nullptr},
        ShapeCase{"draft",
                  [](auto &s) { return s.saveOnboardingDraft(fullAnswers()); },
                  "PUT",
                  u"/users/onboarding/draft"_s,
                  {},
                  fullDraft},
        ShapeCase{"sparse draft",
                  [](auto &s) { return s.saveOnboardingDraft(sparseAnswers()); },
                  "PUT",
                  u"/users/onboarding/draft"_s,
                  {},
                  sparseDraft},
        ShapeCase{"complete",
                  [](auto &s) { return s.completeOnboarding(fullAnswers()); },
                  "POST",
                  u"/users/onboarding/complete"_s,
                  {},
                  fullComplete},
        ShapeCase{"retry finalization",
                  [](auto &s) { return s.retryOnboardingFinalization(); },
                  "POST",
                  u"/users/onboarding/retry-finalization"_s,
                  {},
                  nullptr},
        ShapeCase{"product education",
                  [](auto &s) { return s.getProductEducation(); },
                  "GET",
                  u"/users/product-education"_s,
                  {},
                  nullptr},
        ShapeCase{"complete lesson",
                  [](auto &s) { return s.updateProductEducation(u"complete_lesson"_s, u"  chat_basics "_s); },
                  "PATCH",
                  u"/users/product-education"_s,
                  {},
                  R"({"version":1,"action":"complete_lesson","lessonId":"chat_basics"})"},
        ShapeCase{"dismiss lesson, blank ids",
                  [](auto &s) { return s.updateProductEducation(u"dismiss_lesson"_s, u"  "_s, u""_s); },
                  "PATCH",
                  u"/users/product-education"_s,
                  {},
                  R"({"version":1,"action":"dismiss_lesson"})"},
        ShapeCase{"acknowledge tip",
                  [](auto &s) {
                      // The second argument is the lesson and the third the tip. An absent id
                      // leaves its key out, just as a blank one does in the row above.
                      return s.updateProductEducation(u"acknowledge_tip"_s, std::nullopt, u" folder_drag "_s);
                  },
                  "PATCH",
                  u"/users/product-education"_s,
                  {},
                  R"({"version":1,"action":"acknowledge_tip","tipId":"folder_drag"})"}),
    [](const auto &p) { return std::to_string(p.index); });

// Encoding cannot help with these ids: dots are not percent-encoded, so "." and ".." would still
// act as path steps, and an empty id would address the whole collection of sessions.
TEST_F(ProfileRestTest, RefusedIdsFailWithoutARequest)
{
    for (const QString &id : {u""_s, u".."_s, u"."_s}) {
        const ProfileResult r = await(service.revokeDeviceSession(id));
        ASSERT_FALSE(r.hasValue()) << id.toStdString();
        EXPECT_EQ(r.error().category, u"invalid_request"_s);
    }
    // Checked after the loop, so it covers the three ids together: each was refused before
    // anything reached the transport.
    EXPECT_TRUE(fake.transport->requests.empty());
}

// Uses the sparse answers on purpose, to show that the seed flag does not depend on what the user
// has filled in.
TEST_F(ProfileRestTest, TheDraftNeverSendsTheMemorySeedAndTheCompletionAlwaysDoes)
{
    (void)await(service.saveOnboardingDraft(sparseAnswers()));
    EXPECT_FALSE(last().rawBody.contains("memorySeedEnabled"));
    (void)await(service.completeOnboarding(sparseAnswers()));
    // Matches the neighbours as well, which pins the flag's place between timezone and
    // onboardingVersion.
    EXPECT_TRUE(
        last().rawBody.contains(R"("timezone":null,"memorySeedEnabled":true,"onboardingVersion":12)"));
}

// One argument must reach the connect, send and receive limits alike, or a stalled phase could
// outlast the time the caller allowed.
TEST_F(ProfileRestTest, TheFinishingChecksCarryTheirOwnTimeLimit)
{
    (void)await(service.getOnboardingStatus(12000));
    EXPECT_EQ(last().receiveTimeoutMs, 12000);
    EXPECT_EQ(last().connectTimeoutMs, 12000);
    EXPECT_EQ(last().sendTimeoutMs, 12000);
    (void)await(service.retryOnboardingFinalization(12000));
    EXPECT_EQ(last().receiveTimeoutMs, 12000);
    // Makes sure that last() is the retry and not the status request before it, which carried the
    // same limit.
    EXPECT_EQ(last().path, u"/users/onboarding/retry-finalization"_s);
    (void)await(service.getOnboardingStatus());
    // Without an argument the request carries 0, so a limit given to an earlier call does not
    // stick to the service.
    EXPECT_EQ(last().receiveTimeoutMs, 0);
}

} // namespace
