// One agent's ratings against the stand-in backend: the first page asks for a prompt until the
// prompt was shown; a saved rating reloads the page with the viewer's own review; a refused save
// keeps the page shown before and says why; a failed load says "Ratings could not be loaded.".
#include "dev_server_suite.h"
#include "feature/store/controller/agent_review_registry.h"
#include "fixed_bearer_interceptor.h"
#include "wait.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

using namespace osvara;
using namespace osvara::store;
using namespace Qt::StringLiterals;
using osvara::test::await;

namespace {

// The controller is built before SetUp() runs, when the client has neither address nor token. That
// works because the service shares the client, and no request goes out until a test calls the
// controller.
class AgentReviewDevServer : public test::DevServerSuite<> {
protected:
    void SetUp() override
    {
        // The base comes first, since the lines below already talk to its server.
        DevServerSuite::SetUp();
        // Drops ratings and prompt marks from earlier tests; the first test needs a viewer who has
        // not rated and has not seen the prompt.
        server->post(u"/__control/store/reset"_s);
        const QJsonObject session =
            server->post(u"/__control/auth/session"_s, {{u"email"_s, u"rate@example.com"_s}});
        client->setBaseUrl(server->url().toString());
        client->addInterceptor(
            std::make_shared<test::FixedBearerInterceptor>(session.value(u"accessToken"_s).toString()));
    }

    // The bodies the server received for that method and path, in order.
    QList<QJsonObject> bodies(const QString &method, const QString &path)
    {
        // The server logs each body as a string, so it is parsed again here. A body that is not a
        // JSON object comes out as an empty object and still counts as one entry.
        QList<QJsonObject> out;
        for (const QJsonValue r : server->get(u"/__control/requests"_s).value(u"requests"_s).toArray()) {
            const QJsonObject request = r.toObject();
            if (request.value(u"method"_s) == method && request.value(u"path"_s) == path)
                out << QJsonDocument::fromJson(request.value(u"body"_s).toString().toUtf8()).object();
        }
        return out;
    }

    std::shared_ptr<core::HttpClient> client = std::make_shared<core::HttpClient>();
    ServiceNetworkService service{std::make_shared<ServiceNetworkRepository>(client)};
    AgentReviewController reviews{service, u"free-notes"_s};
};

TEST_F(AgentReviewDevServer, ThePromptIsDueUntilShownAndASavedRatingIsTheViewersOwn)
{
    // Counts the changed signals so that the test can tell one update per step from needless extra
    // ones.
    int changes = 0;
    QObject::connect(&reviews, &AgentReviewController::changed, [&] { ++changes; });
    const auto loading = reviews.load();
    EXPECT_TRUE(reviews.state().isLoading); // nothing shown yet
    (void)await(loading);
    ASSERT_TRUE(reviews.state().page);
    EXPECT_FALSE(reviews.state().isLoading);
    EXPECT_TRUE(reviews.state().page->shouldPrompt);
    EXPECT_TRUE(reviews.state().page->canRate);
    EXPECT_EQ(reviews.state().page->reviews.size(), 20);
    EXPECT_EQ(reviews.state().page->nextCursor, std::optional<QString>(u"20"_s));
    EXPECT_FALSE(reviews.state().page->currentReview);
    // One signal when loading starts and one when the page arrives.
    EXPECT_EQ(changes, 2);

    (void)await(reviews.markPromptShown());
    // markPromptShown() without an argument reports the prompt as shown but not dismissed, in
    // exactly one request.
    EXPECT_EQ(bodies(u"POST"_s, u"/saas-store/packs/free-notes/rating-prompt/shown"_s),
              (QList<QJsonObject>{QJsonObject{{u"dismissed"_s, false}}}));
    const auto reload = reviews.load();
    EXPECT_FALSE(reviews.state().isLoading); // the shown page stays while it reloads
    (void)await(reload);
    // The answer comes from the reloaded page, so the backend has remembered the mark.
    EXPECT_FALSE(reviews.state().page->shouldPrompt);

    EXPECT_TRUE(await(reviews.save(4)));
    // Without a text, save() sends an empty string instead of leaving the field out.
    EXPECT_EQ(bodies(u"PUT"_s, u"/saas-store/packs/free-notes/review"_s),
              (QList<QJsonObject>{QJsonObject{{u"rating"_s, 4}, {u"text"_s, u""_s}}}));
    EXPECT_FALSE(reviews.state().isSubmitting);
    // The save finishes only after its reload, so the viewer's review is already on the page and
    // no further load() is needed.
    ASSERT_TRUE(reviews.state().page->currentReview);
    EXPECT_EQ(reviews.state().page->currentReview->rating, 4);
    // The new review goes to the front, but the page still holds 20, so the last of the earlier
    // ones moves to the next page.
    ASSERT_EQ(reviews.state().page->reviews.size(), 20);
    EXPECT_TRUE(reviews.state().page->reviews.first().isMine);
    EXPECT_EQ(reviews.state().page->reviews.first().rating, 4);
    EXPECT_FALSE(reviews.state().errorMessage);
}

TEST_F(AgentReviewDevServer, ARefusedSaveKeepsThePageAndAFailedLoadSaysSo)
{
    (void)await(reviews.load());
    // A copy of the whole page, compared after each failure below, so that a change to any
    // compared part of it would show.
    const auto before = reviews.state().page;
    EXPECT_FALSE(await(reviews.save(9))); // the store wants 1 to 5
    EXPECT_EQ(reviews.state().page, before);
    EXPECT_FALSE(reviews.state().isSubmitting);
    // Asserted because the next line reads through the optional.
    ASSERT_TRUE(reviews.state().errorMessage);
    EXPECT_FALSE(reviews.state().errorMessage->isEmpty());

    // Makes the backend answer this method and path with a 500: a save that fails on the server,
    // where the one above was refused for its value.
    server->post(
        u"/__control/fail"_s,
        {{u"method"_s, u"PUT"_s}, {u"path"_s, u"/saas-store/packs/free-notes/review"_s}, {u"status"_s, 500}});
    EXPECT_FALSE(await(reviews.save(3)));
    EXPECT_EQ(reviews.state().page, before);

    // Now the reload fails while a page is shown, which must set the message and keep the page.
    server->post(u"/__control/fail"_s, {{u"method"_s, u"GET"_s},
                                        {u"path"_s, u"/saas-store/packs/free-notes/reviews"_s},
                                        {u"status"_s, 503}});
    (void)await(reviews.load());
    EXPECT_EQ(reviews.state().errorMessage, u"Ratings could not be loaded."_s);
    EXPECT_EQ(reviews.state().page, before);

    // The same message without a page to fall back on: the state stays empty instead of holding a
    // page with no reviews.
    AgentReviewController unknown{service, u"no-such-agent"_s};
    (void)await(unknown.load());
    EXPECT_FALSE(unknown.state().page);
    EXPECT_EQ(unknown.state().errorMessage, u"Ratings could not be loaded."_s);
}

TEST_F(AgentReviewDevServer, FortyFiveReviewsComeInThreePagesAndTheViewerDeletesAndReports)
{
    (void)await(reviews.load());
    ASSERT_TRUE(reviews.state().page);
    // The metrics count all 45 reviews, although the page holds only the first 20 at this point.
    EXPECT_EQ(reviews.state().page->metrics.ratingCount(), 45);
    EXPECT_EQ(reviews.state().page->distribution.size(), 5);
    (void)await(reviews.loadMore());
    // Each further page is appended: 20 and 20 make 40, and the last 5 make 45.
    EXPECT_EQ(reviews.state().page->reviews.size(), 40);
    (void)await(reviews.loadMore());
    EXPECT_EQ(reviews.state().page->reviews.size(), 45);
    EXPECT_FALSE(reviews.state().page->nextCursor);
    EXPECT_EQ(reviews.state().page->reviews.last().id, u"rev-45"_s);
    (void)await(reviews.loadMore()); // nothing more to ask for
    // Counts the list requests in the server's log. load() and two loadMore() calls make three;
    // the last loadMore() had no cursor and sent none.
    int pages = 0;
    for (const QJsonValue r : server->get(u"/__control/requests"_s).value(u"requests"_s).toArray())
        pages +=
            r.toObject().value(u"path"_s).toString() == u"/saas-store/packs/free-notes/reviews"_s ? 1 : 0;
    EXPECT_EQ(pages, 3);

    EXPECT_TRUE(await(reviews.report(u"rev-3"_s, u"spam"_s)));
    // Same review, other reason: the backend refuses "boring", and that comes back as false.
    EXPECT_FALSE(await(reviews.report(u"rev-3"_s, u"boring"_s)));
    // The viewer has not rated yet, so the backend has nothing to delete and the call must fail
    // with its own message.
    EXPECT_FALSE(await(reviews.deleteReview())); // nothing of the viewer's yet
    EXPECT_EQ(reviews.state().errorMessage, u"Review could not be deleted."_s);
    EXPECT_TRUE(await(reviews.save(2)));
    ASSERT_TRUE(reviews.state().page->currentReview);
    EXPECT_TRUE(await(reviews.deleteReview()));
    EXPECT_FALSE(reviews.state().page->currentReview);
    // The error from the first, refused delete is gone after the save and the delete that worked.
    EXPECT_FALSE(reviews.state().errorMessage);
    EXPECT_EQ(reviews.state().page->reviews.size(), 20); // back to the first page
}

TEST_F(AgentReviewDevServer, AStarFromThePromptIsTheViewersReviewOnTheAgentPage)
{
    AgentReviewRegistry registry(service);
    const auto prompt = registry.controller(u"free-notes"_s);
    (void)await(prompt->load());
    EXPECT_TRUE(prompt->state().page->shouldPrompt);
    (void)await(prompt->markPromptShown());
    // The save goes through the prompt's controller, and its reload puts the review into the state
    // that the page reads below.
    EXPECT_TRUE(await(prompt->save(5)));
    const auto page = registry.controller(u"free-notes"_s);
    EXPECT_EQ(page.get(), prompt.get());
    ASSERT_TRUE(page->state().page->currentReview);
    EXPECT_EQ(page->state().page->currentReview->rating, 5);

    // The client keeps its token, so the other user is played by this switch together with the
    // cleared registry.
    server->post(u"/__control/store"_s, {{u"viewerCanRate"_s, false}});
    registry.clear(); // another user signs in
    const auto next = registry.controller(u"free-notes"_s);
    // The fresh controller starts without a page, so nothing of the earlier viewer's review shows
    // before the load.
    EXPECT_FALSE(next->state().page);
    (void)await(next->load());
    EXPECT_FALSE(next->state().page->canRate);
    EXPECT_FALSE(next->state().page->shouldPrompt);
    // When rating is not allowed the backend gives a reason, and the model must carry it to the
    // page.
    EXPECT_FALSE(next->state().page->eligibilityMessage.isEmpty());
}

} // namespace
