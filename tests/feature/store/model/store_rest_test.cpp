// Request shapes of the store's REST client at the transport seam: paths, queries, bodies (none
// against an empty object), shared pack loads, encoded ids and the failure mapping.
#include "feature/store/model/network/service_network_service.h"
#include "store_fake_transport.h"
#include "wait.h"

#include <gtest/gtest.h>

using namespace osvara;
using namespace osvara::store;
using namespace Qt::StringLiterals;
using osvara::test::await;
using storetest::Reply;

namespace {

class StoreRest : public ::testing::Test {
protected:
    // Must stay above the service, because members are built in the order of their declaration and
    // the service's repository takes this fake's client. The test framework makes a new fixture
    // for each test, so the request log and the map of running loads start empty.
    storetest::StoreFakeClient fake;
    ServiceNetworkService service{std::make_shared<ServiceNetworkRepository>(fake.client)};

    // Needs at least one logged request, so a test checks the count first.
    const core::HttpRequest &last() const { return fake.transport->requests.back(); }
    QString lastQuery() const { return last().query.toString(QUrl::FullyEncoded); }
    QString lastBody() const { return QString::fromUtf8(last().rawBody); }
    // A request can carry its body as raw bytes or as JSON, and both must be absent. An empty
    // object does not pass as no body, since "{}" is two raw bytes.
    bool lastHasNoBody() const { return last().rawBody.isEmpty() && !last().json; }
};

struct ShapeCase {
    const char *name;
    // Takes the service as an argument because the cases are created before any fixture exists.
    std::function<core::Future<StoreResult>(ServiceNetworkService &)> call;
    QByteArray verb;
    QString path;
    QString query;
    std::optional<QString> body; // none: the request carries no body
};

class RequestShapes : public StoreRest, public ::testing::WithParamInterface<ShapeCase> {};

TEST_P(RequestShapes, VerbPathQueryAndBody)
{
    const ShapeCase &c = GetParam();
    (void)await(c.call(service));
    // Exactly one request: last() needs one to read, and a second would mean that the call did
    // extra work. The reply itself is thrown away, as only the request matters here.
    ASSERT_EQ(fake.transport->requests.size(), 1u);
    EXPECT_EQ(last().method, c.verb);
    EXPECT_EQ(last().path, c.path);
    EXPECT_EQ(lastQuery(), c.query);
    if (c.body) {
        // Compared as text, so the order of the keys counts as well as their values.
        EXPECT_EQ(lastBody(), *c.body);
        EXPECT_EQ(last().header(u"content-type"_s), u"application/json"_s);
    } else {
        EXPECT_TRUE(lastHasNoBody()) << lastBody().toStdString();
    }
}

using S = ServiceNetworkService;

// Ids and cursors are trimmed, so " p1 " asks for p1, and a cursor of spaces is left out like a
// missing one. A review without text still sends "text" as an empty string. Of the pack actions
// without arguments, update sends "{}" while enable, sync, disable and rollback send no body. A
// provider action adds "mode":"app", which the caller does not pass.
INSTANTIATE_TEST_SUITE_P(
    Cases, RequestShapes,
    ::testing::Values(
        ShapeCase{"catalog", [](S &s) { return s.getCatalog(); }, "GET", u"/saas-store/catalog"_s, u""_s, {}},
        ShapeCase{"packPassive", [](S &s) { return s.getPack(u" p1 "_s, false); }, "GET",
                  u"/saas-store/packs/p1"_s, u""_s, {}},
        ShapeCase{"packLive", [](S &s) { return s.getPack(u"p1"_s, true); }, "GET", u"/saas-store/packs/p1"_s,
                  u"inventory=live"_s, {}},
        ShapeCase{"reviewsNoCursor", [](S &s) { return s.getAgentReviews(u"p1"_s); }, "GET",
                  u"/saas-store/packs/p1/reviews"_s, u"limit=20"_s, {}},
        ShapeCase{"reviewsBlankCursor", [](S &s) { return s.getAgentReviews(u"p1"_s, u"   "_s); }, "GET",
                  u"/saas-store/packs/p1/reviews"_s, u"limit=20"_s, {}},
        ShapeCase{"reviewsCursor", [](S &s) { return s.getAgentReviews(u"p1"_s, u" c2 "_s); }, "GET",
                  u"/saas-store/packs/p1/reviews"_s, u"limit=20&cursor=c2"_s, {}},
        ShapeCase{"saveReviewNoText", [](S &s) { return s.saveAgentReview(u"p1"_s, 4, std::nullopt); }, "PUT",
                  u"/saas-store/packs/p1/review"_s, u""_s, uR"({"rating":4,"text":""})"_s},
        ShapeCase{"saveReviewText", [](S &s) { return s.saveAgentReview(u"p1"_s, 5, u" Great "_s); }, "PUT",
                  u"/saas-store/packs/p1/review"_s, u""_s, uR"({"rating":5,"text":"Great"})"_s},
        ShapeCase{"deleteReview", [](S &s) { return s.deleteAgentReview(u"p1"_s); }, "DELETE",
                  u"/saas-store/packs/p1/review"_s, u""_s, {}},
        ShapeCase{"reportReview", [](S &s) { return s.reportAgentReview(u"p1"_s, u"r9"_s, u"spam"_s); }, "POST",
                  u"/saas-store/packs/p1/reviews/r9/report"_s, u""_s, uR"({"reason":"spam"})"_s},
        ShapeCase{"ratingPrompt", [](S &s) { return s.markRatingPromptShown(u"p1"_s); }, "POST",
                  u"/saas-store/packs/p1/rating-prompt/shown"_s, u""_s, uR"({"dismissed":false})"_s},
        ShapeCase{"enable", [](S &s) { return s.enablePack(u"p1"_s); }, "POST", u"/saas-store/packs/p1/enable"_s,
                  u""_s, {}},
        ShapeCase{"sync", [](S &s) { return s.syncPack(u"p1"_s); }, "POST", u"/saas-store/packs/p1/sync"_s, u""_s,
                  {}},
        ShapeCase{"disable", [](S &s) { return s.disablePack(u"p1"_s); }, "POST",
                  u"/saas-store/packs/p1/disable"_s, u""_s, {}},
        ShapeCase{"updateSendsAnEmptyObject", [](S &s) { return s.updatePack(u"p1"_s); }, "POST",
                  u"/saas-store/packs/p1/update"_s, u""_s, u"{}"_s},
        ShapeCase{"rollback", [](S &s) { return s.rollbackPack(u"p1"_s); }, "POST",
                  u"/saas-store/packs/p1/rollback"_s, u""_s, {}},
        ShapeCase{"operation", [](S &s) { return s.getOperation(u"op1"_s); }, "GET",
                  u"/saas-store/operations/op1"_s, u""_s, {}},
        ShapeCase{"currentOperation", [](S &s) { return s.getCurrentOperation(u"p1"_s); }, "GET",
                  u"/saas-store/packs/p1/operations/current"_s, u""_s, {}},
        ShapeCase{"cancel", [](S &s) { return s.cancelOperation(u"op1"_s); }, "POST",
                  u"/saas-store/operations/op1/cancel"_s, u""_s, {}},
        ShapeCase{"providerAction", [](S &s) { return s.providerAction(u"connect"_s, u"p1"_s, u"gmail"_s); },
                  "POST", u"/saas-store/packs/p1/providers/gmail/action"_s, u""_s,
                  uR"({"action":"connect","mode":"app"})"_s},
        ShapeCase{"finalizeMinimal",
                  [](S &s) {
                      // The arguments are, in order, access token, session id, email, id token and
                      // server code. The session id keeps its spaces, while a blank id token is
                      // left out of the body.
                      return s.finalizeGoogleWorkspace({std::nullopt, u" sess "_s, std::nullopt, u"  "_s, u"code"_s});
                  },
                  "POST", u"/saas-store/google-workspace/finalize"_s, u""_s,
                  uR"({"authSessionId":" sess ","serverAuthCode":"code"})"_s},
        ShapeCase{"finalizeFull",
                  [](S &s) {
                      // The optional values are trimmed, so " at " is sent as "at". They follow
                      // the two required ones in an order of their own, not that of the arguments.
                      return s.finalizeGoogleWorkspace({u" at "_s, u"sess"_s, u" a@b.co "_s, u" id "_s, u"code"_s});
                  },
                  "POST", u"/saas-store/google-workspace/finalize"_s, u""_s,
                  uR"({"authSessionId":"sess","serverAuthCode":"code","idToken":"id","accessToken":"at","email":"a@b.co"})"_s},
        ShapeCase{"finalizeBlankAccessToken",
                  [](S &s) {
                      // Blank and empty optional values are treated like missing ones, so the body
                      // holds only the two required keys.
                      return s.finalizeGoogleWorkspace({u"  "_s, u"sess"_s, u""_s, u""_s, u"code"_s});
                  },
                  "POST", u"/saas-store/google-workspace/finalize"_s, u""_s,
                  uR"({"authSessionId":"sess","serverAuthCode":"code"})"_s},
        // Ids from the server or a link stay inside their segment.
        ShapeCase{"idWithSlashEncoded", [](S &s) { return s.getPack(u"a/../catalog?x#y"_s, false); }, "GET",
                  u"/saas-store/packs/a%2F..%2Fcatalog%3Fx%23y"_s, u""_s, {}},
        ShapeCase{"reviewIdEncoded", [](S &s) { return s.reportAgentReview(u"p 1"_s, u"r/2"_s, u"x"_s); },
                  "POST", u"/saas-store/packs/p%201/reviews/r%2F2/report"_s, u""_s, uR"({"reason":"x"})"_s},
        ShapeCase{"operationIdEncoded", [](S &s) { return s.cancelOperation(u"op?1"_s); }, "POST",
                  u"/saas-store/operations/op%3F1/cancel"_s, u""_s, {}}),
    [](const auto &p) { return std::string(p.param.name); });

TEST_F(StoreRest, AnIdThatIsAPathStepIsRefusedWithoutARequest)
{
    // Percent-encoding cannot help with dots, which are legal in a path and would still be read as
    // a step to the same or the parent folder. An id that is blank once trimmed would leave its
    // segment empty. Both are therefore refused before anything is sent.
    for (const QString &id : {u".."_s, u"."_s, u""_s, u"   "_s}) {
        const StoreResult result = await(service.getPack(id, false));
        ASSERT_FALSE(result.hasValue()) << id.toStdString();
        EXPECT_EQ(result.error().category, u"invalid_request"_s);
        const StoreResult enabled = await(service.enablePack(id));
        EXPECT_FALSE(enabled.hasValue());
    }
    EXPECT_TRUE(fake.transport->requests.empty());
    // A refused id must not leave an entry among the running loads.
    EXPECT_EQ(service.inFlightPackLoads(), 0);
}

TEST_F(StoreRest, OverlappingPackLoadsOfOneModeShareOneRequest)
{
    // Holding the replies keeps the first load unfinished while the others start; otherwise the
    // calls might not overlap.
    fake.transport->hold = true;
    auto first = service.getPack(u"p1"_s, false);
    // The spaces are trimmed before the lookup, so this call joins the first load.
    auto second = service.getPack(u" p1 "_s, false);
    // The live mode sends another query, so it may not share the reply of the passive load.
    auto live = service.getPack(u"p1"_s, true);
    // Waits until both requests have reached the transport, since release needs a held request to
    // answer.
    ASSERT_TRUE(test::waitFor([&] { return fake.transport->held.size() == 2; }));
    EXPECT_EQ(fake.transport->requests.size(), 2u); // passive and live
    EXPECT_EQ(service.inFlightPackLoads(), 2);
    fake.transport->release(0, Reply::json(R"({"statusCode":200,"data":{"pack":{"manifest":{"id":"p1"}}}})"));
    const StoreResult a = await(first);
    const StoreResult b = await(second);
    // Two levels are checked: the call succeeded, and it brought a reply, which may be none even
    // on success.
    ASSERT_TRUE(a.hasValue() && a.value() && b.hasValue() && b.value());
    EXPECT_EQ(a.value()->body(), b.value()->body());
    EXPECT_FALSE(live.isFinished());
    EXPECT_EQ(service.inFlightPackLoads(), 1);
    // Index 0 again, because the answered passive request has left the held list and the live one
    // moved up.
    fake.transport->release(0);
    (void)await(live);
    EXPECT_EQ(service.inFlightPackLoads(), 0);

    // Sharing ends with the load: a later call sends a new request and gets no stored reply.
    fake.transport->hold = false;
    (void)await(service.getPack(u"p1"_s, false));
    // The count goes by verb and path without the query, so it adds up the shared passive load,
    // the live load and this last one.
    EXPECT_EQ(fake.transport->count(u"GET /saas-store/packs/p1"_s), 3);
}

TEST_F(StoreRest, AFailedLoadLeavesTheMapToo)
{
    fake.transport->routes.insert(u"GET /saas-store/packs/p1"_s, Reply::json(R"({"statusCode":500})", 500));
    EXPECT_FALSE(await(service.getPack(u"p1"_s, false)).hasValue());
    // If a failed load stayed in the map, the next call would join it and get the old failure. The
    // two requests counted below show that the second call was really sent.
    EXPECT_EQ(service.inFlightPackLoads(), 0);
    (void)await(service.getPack(u"p1"_s, false));
    EXPECT_EQ(fake.transport->requests.size(), 2u);
}

TEST_F(StoreRest, ANotFoundEnvelopeIsReturnedAsAFailedReply)
{
    fake.transport->routes.insert(
        u"GET /saas-store/packs/p1"_s,
        Reply::json(R"({"statusCode":404,"message":"Agent not found","data":{"n":1.0}})", 404));
    // A 404 with a readable envelope is a normal result, not an error, so callers must check
    // isSuccess() and not just hasValue().
    const StoreResult result = await(service.getPack(u"p1"_s, false));
    ASSERT_TRUE(result.hasValue());
    ASSERT_TRUE(result.value());
    EXPECT_FALSE(result.value()->isSuccess());
    EXPECT_EQ(result.value()->envelope().message(), u"Agent not found"_s);
    // The body keeps its reals.
    EXPECT_TRUE(result.value()->payload().value(u"n"_s).isDouble());
}

TEST_F(StoreRest, AServerFaultIsRaisedWithTheServerErrorText)
{
    fake.transport->routes.insert(u"GET /saas-store/catalog"_s,
                                  Reply::json(R"({"statusCode":500,"message":"stack trace"})", 500));
    // Unlike the 404, a 500 becomes an error. The server's own message is replaced by a fixed
    // text, so "stack trace" does not reach the user, but the status code is kept.
    const StoreResult result = await(service.getCatalog());
    ASSERT_FALSE(result.hasValue());
    EXPECT_EQ(result.error().message, u"sorry its our fault, please try again later."_s);
    EXPECT_EQ(result.error().statusCode, std::optional<int>(500));
}

TEST_F(StoreRest, AnEmptyBodyGivesNoneAndAnUnreadableOneFails)
{
    // A body of spaces counts as empty: the call succeeds, and its value is none.
    fake.transport->routes.insert(u"POST /saas-store/packs/p1/enable"_s, Reply{200, QByteArray("  ")});
    const StoreResult empty = await(service.enablePack(u"p1"_s));
    ASSERT_TRUE(empty.hasValue());
    EXPECT_FALSE(empty.value());

    // This is valid JSON, but its top level is a list where an object is needed, so it fails as an
    // invalid response.
    fake.transport->routes.insert(u"GET /saas-store/catalog"_s, Reply{200, QByteArray("[1,2]")});
    const StoreResult list = await(service.getCatalog());
    ASSERT_FALSE(list.hasValue());
    EXPECT_EQ(list.error().category, u"invalid_response"_s);
}

} // namespace
