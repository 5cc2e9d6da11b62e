// One agent's ratings on a fake transport: reloads that keep the page shown, further pages, saves,
// deletes and reports, replies the client raises, and the registry the prompt and the page share.
#include "feature/store/controller/agent_review_registry.h"
#include "store_fake_transport.h"
#include "wait.h"

#include <gtest/gtest.h>

using namespace osvara;
using namespace osvara::store;
using namespace Qt::StringLiterals;
using osvara::test::await;
using storetest::Reply;

namespace {

// The keys are method and path without the query: the request for the second page carries
// cursor=c2 and is still counted under this one.
const QString reviewsRoute = u"GET /saas-store/packs/notes/reviews"_s;
const QString reviewRoute = u"PUT /saas-store/packs/notes/review"_s;
const QString deleteRoute = u"DELETE /saas-store/packs/notes/review"_s;
const QString reportRoute = u"POST /saas-store/packs/notes/reviews/r1/report"_s;

// The viewer's review r1 appears twice, in the list and in the viewer block. The cursor c2 is what
// loadMore() has to send back.
constexpr const char *firstPage =
    R"({"statusCode":200,"data":{"reviews":[{"id":"r1","rating":5},{"id":"r2","rating":3}],"nextCursor":"c2",
        "viewer":{"canRate":true,"currentReview":{"id":"r1","rating":5}}}})";
// The cursor here is a single space, which must count as no cursor. The viewer block has no
// currentReview, so a test can tell whether it replaced the first page's block.
constexpr const char *secondPage =
    R"({"statusCode":200,"data":{"reviews":[{"id":"r3","rating":1}],"nextCursor":" ",
        "viewer":{"canRate":true}}})";

// The members build on each other in this order: the service takes the client from fake, and the
// controller takes the service.
class Reviews : public ::testing::Test {
protected:
    storetest::StoreFakeClient fake;
    ServiceNetworkService service{std::make_shared<ServiceNetworkRepository>(fake.client)};
    AgentReviewController reviews{service, u"notes"_s};

    // Routing the same key again replaces its reply, which is how a test changes the backend's
    // answer between two calls.
    void route(const QString &key, const char *json, int status = 200)
    {
        fake.transport->routes.insert(key, Reply::json(json, status));
    }
    // An empty list means either no page or a page without reviews, so tests that need the
    // difference check state().page too.
    QStringList ids() const
    {
        QStringList out;
        if (reviews.state().page)
            for (const AgentReview &r : reviews.state().page->reviews)
                out << r.id;
        return out;
    }
};

TEST_F(Reviews, AReloadKeepsThePageShownAndAFailedOneKeepsIt)
{
    route(reviewsRoute, firstPage);
    const auto first = reviews.load();
    // Checked before the await: load() raises the flag before it returns.
    EXPECT_TRUE(reviews.state().isLoading);
    await(first);
    EXPECT_EQ(ids(), (QStringList{u"r1"_s, u"r2"_s}));

    // From here requests stay unanswered until release(), which lets the state be checked in the
    // middle of one.
    fake.transport->hold = true;
    const auto reload = reviews.load();
    EXPECT_FALSE(reviews.state().isLoading);
    fake.transport->release(0, Reply::json(R"({"statusCode":500,"message":"down"})", 500));
    await(reload);
    EXPECT_FALSE(reviews.state().isLoading);
    // The reply's own message, "down", is not passed on; a failed load has a fixed text.
    EXPECT_EQ(reviews.state().errorMessage, std::optional<QString>(u"Ratings could not be loaded."_s));
    EXPECT_EQ(ids(), (QStringList{u"r1"_s, u"r2"_s}));
}

TEST_F(Reviews, LoadMoreAppendsOnceAndStopsWithoutACursor)
{
    route(reviewsRoute, firstPage);
    await(reviews.load());
    fake.transport->hold = true;
    const auto more = reviews.loadMore();
    // The first call is still in flight, so this one sends nothing, but its future must finish as
    // well or the second await below would not end.
    const auto again = reviews.loadMore();
    EXPECT_TRUE(reviews.state().isLoadingMore);
    // An assert rather than an expect, because the next line indexes held.
    ASSERT_EQ(fake.transport->held.size(), 1u);
    EXPECT_EQ(fake.transport->held[0].request.query.queryItemValue(u"cursor"_s), u"c2"_s);
    fake.transport->release(0, Reply::json(secondPage));
    await(more);
    await(again);
    EXPECT_FALSE(reviews.state().isLoadingMore);
    EXPECT_EQ(ids(), (QStringList{u"r1"_s, u"r2"_s, u"r3"_s}));
    EXPECT_FALSE(reviews.state().page->nextCursor);
    EXPECT_FALSE(reviews.state().page->currentReview); // the newest page's viewer block
    // Requests are still being held, so one sent here would get no answer. Without a cursor the
    // call ends by itself and the count stays at two: one load and one further page.
    await(reviews.loadMore());
    EXPECT_EQ(fake.transport->count(reviewsRoute), 2);
}

TEST_F(Reviews, ARaisedFailureEndsLoadMoreAndDelete)
{
    route(reviewsRoute, firstPage);
    await(reviews.load());
    fake.transport->hold = true;
    const auto more = reviews.loadMore();
    // The status is 200, so the failure comes from reading the body. It takes another path than an
    // error status and must still lower isLoadingMore.
    fake.transport->release(0, Reply{200, QByteArray("not json")});
    await(more);
    EXPECT_FALSE(reviews.state().isLoadingMore);
    EXPECT_EQ(reviews.state().errorMessage, std::optional<QString>(u"More reviews could not be loaded."_s));
    EXPECT_EQ(ids(), (QStringList{u"r1"_s, u"r2"_s}));

    const auto removing = reviews.deleteReview();
    EXPECT_TRUE(reviews.state().isSubmitting);
    // Starting the delete has already cleared the error that loadMore() left.
    EXPECT_FALSE(reviews.state().errorMessage);
    fake.transport->release(0, Reply::json(R"({"statusCode":500})", 500));
    EXPECT_FALSE(await(removing));
    EXPECT_FALSE(reviews.state().isSubmitting);
    EXPECT_EQ(reviews.state().errorMessage, std::optional<QString>(u"Review could not be deleted."_s));
}

TEST_F(Reviews, DeleteReloadsAndAFailedSaveKeepsItsError)
{
    route(reviewsRoute, firstPage);
    await(reviews.load());
    // Replaced before the delete so that the reload it triggers finds r1 gone. No reply is routed
    // for the DELETE itself; the fake's own answer counts as success.
    route(reviewsRoute, R"({"statusCode":200,"data":{"reviews":[{"id":"r2"}],"viewer":{"canRate":true}}})");
    EXPECT_TRUE(await(reviews.deleteReview()));
    EXPECT_EQ(fake.transport->count(deleteRoute), 1);
    // One request from the first load and one from the reload after the delete.
    EXPECT_EQ(fake.transport->count(reviewsRoute), 2);
    EXPECT_EQ(ids(), (QStringList{u"r2"_s}));
    EXPECT_FALSE(reviews.state().page->currentReview);
    EXPECT_FALSE(reviews.state().isSubmitting);

    EXPECT_TRUE(await(reviews.save(4, u"good"_s)));
    route(reviewRoute, R"({"statusCode":400,"error":"Rating must be 1 to 5"})", 400);
    const auto held = reviews.state().page;
    // The reply's "error" text becomes the message shown, and the page is compared with the copy
    // taken before to prove that a refusal leaves it alone.
    EXPECT_FALSE(await(reviews.save(9)));
    EXPECT_EQ(reviews.state().errorMessage, std::optional<QString>(u"Rating must be 1 to 5"_s));
    EXPECT_EQ(reviews.state().page, held);
    // Marking the prompt as shown must not wipe the save's error, which the user may still be
    // reading.
    await(reviews.markPromptShown());
    EXPECT_EQ(reviews.state().errorMessage, std::optional<QString>(u"Rating must be 1 to 5"_s));
    // This reply has no text of its own, so the fixed sentence stands in for it.
    route(reviewRoute, R"({"statusCode":500})", 500);
    EXPECT_FALSE(await(reviews.save(3)));
    EXPECT_EQ(reviews.state().errorMessage, std::optional<QString>(u"Rating could not be saved."_s));
}

TEST_F(Reviews, ReportIsTrueOnlyWhenAccepted)
{
    route(reportRoute, R"({"statusCode":200,"data":{}})");
    EXPECT_TRUE(await(reviews.report(u"r1"_s, u"spam"_s)));
    ASSERT_FALSE(fake.transport->requests.empty());
    EXPECT_EQ(fake.transport->requests.back().path, u"/saas-store/packs/notes/reviews/r1/report"_s);
    route(reportRoute, R"({"statusCode":409,"message":"already"})", 409);
    EXPECT_FALSE(await(reviews.report(u"r1"_s, u"spam"_s)));
    route(reportRoute, R"({"statusCode":500})", 500);
    EXPECT_FALSE(await(reviews.report(u"r1"_s, u"spam"_s)));
    // The return value is the only sign of a refused report: the 409's message does not reach the
    // state, and no page is loaded on the way.
    EXPECT_FALSE(reviews.state().errorMessage);
    EXPECT_FALSE(reviews.state().page);
}

TEST(AgentReviewRegistry, SharesOneControllerPerPackUntilCleared)
{
    storetest::StoreFakeClient fake;
    ServiceNetworkService service{std::make_shared<ServiceNetworkRepository>(fake.client)};
    fake.transport->routes.insert(u"GET /saas-store/packs/notes/reviews"_s, Reply::json(firstPage));
    AgentReviewRegistry registry(service);
    // The id is trimmed before the lookup, so " notes " and "notes" give the same controller.
    const auto fromPrompt = registry.controller(u" notes "_s);
    const auto fromPage = registry.controller(u"notes"_s);
    EXPECT_EQ(fromPrompt.get(), fromPage.get());
    // Loaded through one handle and read through the other, as the prompt and the page do.
    await(fromPrompt->load());
    ASSERT_TRUE(fromPage->state().page);
    EXPECT_TRUE(fromPage->state().page->currentReview);

    registry.clear(); // logout
    EXPECT_EQ(registry.size(), 0);
    const auto nextUser = registry.controller(u"notes"_s);
    // The old controller is still held by the two handles above, so the new one cannot sit at the
    // same address and the comparison is meaningful.
    EXPECT_NE(nextUser.get(), fromPage.get());
    EXPECT_FALSE(nextUser->state().page);
}

} // namespace
