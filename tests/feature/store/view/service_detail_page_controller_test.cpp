// The agent page's controller over the real detail and ratings controllers on a fake transport:
// the acquisition with and without the purchase sheet, the primary action's table, the toasts and
// their absence once the page is closed, and trying a prompt in Work.
#include "fake_scheduler.h"
#include "feature/store/view/rating_sheet_controller.h"
#include "feature/store/view/service_detail_page_controller.h"
#include "store_fake_transport.h"
#include "wait.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QPointer>
#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace osvara;
using namespace osvara::store;
using namespace Qt::StringLiterals;
using osvara::test::waitFor;
using storetest::Reply;

namespace {

// Runs a fixed number of event loop rounds so that queued replies and signals get delivered. Tests
// use it where they expect nothing to happen, since there is no condition to wait for; where
// something must happen they use waitFor.
void settle()
{
    for (int i = 0; i < 30; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents);
}

// Splices the given fields into the pack object, beside its manifest. They must be bare JSON
// members separated by commas, without outer braces or a trailing comma, because the text around
// them supplies both.
QByteArray packReply(const QByteArray &fields)
{
    return R"({"statusCode":200,"data":{"pack":{"manifest":{"id":"notes","name":"Notes","description":"Notes for you.",
        "presentation":{"examplePrompts":["Summarise my notes","Find my list"]}},)" +
           fields + "}}}";
}

const QByteArray freeTool = R"("acquired":false,"acquisitionPriceCents":0,"acquisitionPriceCredits":0)";
// Cents and credits differ on purpose: the sheet shows the 50 credits while the acquire request
// sends the 500 cents, so a mix-up of the two fails a test.
const QByteArray pricedTool = R"("acquired":false,"acquisitionPriceCents":500,"acquisitionPriceCredits":50)";
const QByteArray negativeTool =
    R"("acquired":false,"acquisitionPriceCents":-500,"acquisitionPriceCredits":-50)";
const QByteArray ready = R"("installed":true,"enabled":true,"runtimeReady":true,"installedVersion":"1.0.0",
    "activeRuntimeVersion":"1.0.0","runtimeStatus":"ready","runtimeHealth":"healthy","runtimeLifecycle":"active")";
// Installed and enabled, but the runtime failed and no operation is named, so "Try again" has no
// operation to repeat.
const QByteArray failedRuntime =
    R"("installed":true,"enabled":true,"runtimeReady":false,"runtimeStatus":"failed",
    "runtimeHealth":"unhealthy","runtimeError":"The runtime could not start.")";
// The runtime counts as ready here, yet its status and lifecycle make the page offer "Check
// again".
const QByteArray offline =
    R"("installed":true,"enabled":true,"runtimeReady":true,"runtimeStatus":"unavailable",
    "runtimeLifecycle":"offline")";
const QByteArray disabled = R"("installed":true,"enabled":false,"installedVersion":"1.0.0")";

// A route is the method, a space and the path. The same string registers a reply, counts requests
// and finds a body in lastBody().
const QString packRoute = u"GET /saas-store/packs/notes"_s;
const QString acquireRoute = u"POST /creator-market/ai-tools/notes/acquire"_s;

// Builds the page over real controllers, with only the transport, the clock and the page's
// callbacks replaced. A test registers its replies first, calls open(), then acts on the page and
// reads what the callbacks recorded or the transport received. The detail controller is given
// plain pointers to the service and the scheduler, so both are declared before it and outlive it.
class DetailPage : public ::testing::Test {
protected:
    storetest::StoreFakeClient fake;
    ServiceNetworkService service{std::make_shared<ServiceNetworkRepository>(fake.client)};
    test::FakeScheduler scheduler;
    QStringList successes;
    QStringList errors;
    // The pack loads the page had sent when each toast came.
    QList<qsizetype> loadsAtToast;
    QList<std::pair<QString, QString>> opened;
    int haptics = 0;
    std::shared_ptr<ServiceDetailController> detail;
    std::unique_ptr<ServiceDetailPageController> page;

    // Tests that need another pack call setPack() before open(); the rest get the free tool.
    void SetUp() override { fake.transport->routes.insert(packRoute, Reply{200, packReply(freeTool)}); }

    // Can be called again within a test to start over with a new page. The recorded toasts, opened
    // prompts, haptics and sent requests carry over, so a test that reopens must clear them or
    // allow for them. A failed ASSERT in here leaves only this helper, not the calling test.
    void open(const QString &id = u"notes"_s)
    {
        ServiceDetailController::Services ds;
        ds.service = &service;
        ds.scheduler = &scheduler;
        ServiceDetailPageController::Services s;
        // The old page goes before its detail controller is replaced, so two pages never exist
        // side by side.
        page.reset();
        detail = std::make_shared<ServiceDetailController>(ds, id);
        s.detail = detail;
        s.reviews = std::make_shared<AgentReviewController>(service, id);
        s.client = fake.client;
        s.scheduler = &scheduler;
        // Noting the load count at the moment of the toast lets a test tell whether a reload was
        // sent before the toast or only after it.
        s.showSuccess = [this](const QString &t) {
            successes.append(t);
            loadsAtToast.append(fake.transport->count(packRoute));
        };
        s.showError = [this](const QString &t) {
            errors.append(t);
            loadsAtToast.append(fake.transport->count(packRoute));
        };
        s.openPromptInWork = [this](const ServicePack &pack, const QString &prompt) {
            opened.append({pack.id(), prompt});
        };
        s.lightHaptic = [this] { ++haptics; };
        page = std::make_unique<ServiceDetailPageController>(std::move(s));
        page->load();
        // Either outcome ends the wait, because the error tests open their pages through this
        // helper too.
        ASSERT_TRUE(waitFor([&] { return page->state().showContent || page->state().showError; }));
        settle();
    }
    // Changes the reply for later loads only; a page already open keeps its state until it loads
    // again.
    void setPack(const QByteArray &fields)
    {
        fake.transport->routes.insert(packRoute, Reply{200, packReply(fields)});
    }
    // Searches from the newest request backwards. An empty object means either that no such
    // request was sent or that it had no JSON object as its body.
    QJsonObject lastBody(const QString &route) const
    {
        for (auto it = fake.transport->requests.rbegin(); it != fake.transport->requests.rend(); ++it) {
            if (QString::fromLatin1(it->method) + u' ' + it->path == route)
                return it->json ? it->json->toObject() : QJsonObject();
        }
        return {};
    }
};

TEST_F(DetailPage, AFreeToolIsAcquiredWithoutTheSheet)
{
    open();
    QSignalSpy asked(page.get(), &ServiceDetailPageController::purchaseRequested);
    EXPECT_EQ(page->state().header.actionLabel, u"Get for free"_s);
    // Taken after open(), so the first load is included and a higher count at the toast can only
    // come from a reload.
    const qsizetype loads = fake.transport->count(packRoute);
    page->primary();
    ASSERT_TRUE(waitFor([&] { return !successes.isEmpty(); }));
    EXPECT_EQ(asked.size(), 0);
    EXPECT_EQ(fake.transport->count(acquireRoute), 1);
    // The expected price is sent even when it is zero.
    EXPECT_EQ(lastBody(acquireRoute), (QJsonObject{{u"expectedPriceCents"_s, 0}}));
    EXPECT_EQ(successes, QStringList{u"AI tool added. Enable it when you are ready."_s});
    EXPECT_GT(loadsAtToast.value(0), loads);
    EXPECT_FALSE(page->acquiring());
}

TEST_F(DetailPage, APricedToolIsBoughtOnlyAfterConfirmPurchase)
{
    setPack(pricedTool);
    open();
    // The spy must be made after open(), which replaces the page it listens to.
    QSignalSpy asked(page.get(), &ServiceDetailPageController::purchaseRequested);
    page->primary();
    ASSERT_EQ(asked.size(), 1);
    const auto sheet = asked.at(0).at(0).value<PurchaseSheetValue>();
    EXPECT_EQ(sheet.priceCredits, 50);
    EXPECT_TRUE(sheet.hasUsageCharges);
    EXPECT_EQ(sheet.name, u"Notes"_s);
    EXPECT_EQ(haptics, 1);
    // Gives a request sent too early the time to reach the transport before the count is checked.
    settle();
    EXPECT_EQ(fake.transport->count(acquireRoute), 0);
    page->purchaseAnswered(true);
    ASSERT_TRUE(waitFor([&] { return !successes.isEmpty(); }));
    EXPECT_EQ(lastBody(acquireRoute), (QJsonObject{{u"expectedPriceCents"_s, 500}}));
}

TEST_F(DetailPage, ADismissedSheetSendsNothing)
{
    // Both rounds share one transport, so a count of zero after the second also covers the first.
    for (const QByteArray &priced : {pricedTool, negativeTool}) {
        setPack(priced);
        open();
        QSignalSpy asked(page.get(), &ServiceDetailPageController::purchaseRequested);
        page->primary();
        // A negative price is confirmed too: it would otherwise spend credits unasked.
        ASSERT_EQ(asked.size(), 1) << priced.constData();
        page->purchaseAnswered(false);
        settle();
        EXPECT_EQ(fake.transport->count(acquireRoute), 0);
        EXPECT_FALSE(page->acquiring());
        EXPECT_TRUE(successes.isEmpty());
        EXPECT_TRUE(errors.isEmpty());
    }
}

TEST_F(DetailPage, AConflictReloadsBeforeItsToast)
{
    fake.transport->routes.insert(acquireRoute,
                                  Reply::json(R"({"statusCode":409,"message":"Price changed"})", 409));
    open();
    const qsizetype loads = fake.transport->count(packRoute);
    page->primary();
    ASSERT_TRUE(waitFor([&] { return !errors.isEmpty(); }));
    EXPECT_EQ(errors, QStringList{u"Price changed"_s});
    // On a conflict the pack is loaded again before the error shows, so the page can already have
    // the new price when the user reads the message.
    EXPECT_GT(loadsAtToast.value(0), loads);
    EXPECT_FALSE(page->acquiring());
}

TEST_F(DetailPage, OtherAcquireFailuresShowTheServerTextOrTheFallback)
{
    struct Case {
        const char *name;
        Reply reply;
        QString toast;
    };
    // The server's message is shown when the body has one. A JSON body without a message and a
    // body that is not JSON both lead to the fallback text.
    const Case cases[] = {
        {"message", Reply::json(R"({"message":"Not enough credits"})", 402), u"Not enough credits"_s},
        {"noMessage", Reply::json(R"({"statusCode":500})", 500), u"Could not acquire this AI tool."_s},
        {"notAnObject", Reply{500, "oops"}, u"Could not acquire this AI tool."_s},
    };
    for (const Case &c : cases) {
        // Without this the wait below would end at once on the toast left by the previous case.
        errors.clear();
        loadsAtToast.clear();
        fake.transport->routes.insert(acquireRoute, c.reply);
        open();
        const qsizetype loads = fake.transport->count(packRoute);
        page->primary();
        ASSERT_TRUE(waitFor([&] { return !errors.isEmpty(); })) << c.name;
        EXPECT_EQ(errors, QStringList{c.toast}) << c.name;
        // Unlike a conflict, these failures show their toast without a reload before it.
        EXPECT_EQ(loadsAtToast.value(0), loads) << c.name;
        EXPECT_FALSE(page->acquiring()) << c.name;
    }
}

TEST_F(DetailPage, ARefusedIdFailsUnsent)
{
    // The reply is registered under the percent-encoded form of the two dots, so the page has a
    // free tool to show. Its manifest still says "notes", while the page was opened with "..".
    fake.transport->routes.insert(u"GET /saas-store/packs/%2E%2E"_s, Reply{200, packReply(freeTool)});
    open(u".."_s);
    page->primary();
    settle();
    EXPECT_EQ(fake.transport->count(u"POST /creator-market/ai-tools/../acquire"_s), 0);
}

TEST_F(DetailPage, TryAgainRetriesAFailedOperationElseSyncs)
{
    // First half: the runtime failed but no operation did, so trying again syncs the pack and
    // sends no enable request.
    setPack(failedRuntime);
    open();
    EXPECT_EQ(page->state().header.actionLabel, u"Try again"_s);
    page->primary();
    ASSERT_TRUE(waitFor([&] { return fake.transport->count(u"POST /saas-store/packs/notes/sync"_s) == 1; }));
    settle();
    EXPECT_EQ(fake.transport->count(u"POST /saas-store/packs/notes/enable"_s), 0);

    // Second half: the pack itself is healthy, so "Try again" can come only from the failed
    // operation event. As that operation was an enable, the retry sends enable.
    setPack(ready);
    open();
    // The failed operation arrives as the realtime event brings it.
    detail->onOperationEvent(QJsonObject{{u"operationId"_s, u"o9"_s},
                                         {u"packId"_s, u"notes"_s},
                                         {u"kind"_s, u"enable"_s},
                                         {u"state"_s, u"failed"_s},
                                         {u"generation"_s, 3}});
    settle();
    EXPECT_EQ(page->state().header.actionLabel, u"Try again"_s);
    page->primary();
    ASSERT_TRUE(
        waitFor([&] { return fake.transport->count(u"POST /saas-store/packs/notes/enable"_s) == 1; }));
}

TEST_F(DetailPage, CheckAgainReloadsQuietly)
{
    setPack(offline);
    open();
    EXPECT_EQ(page->state().header.actionLabel, u"Check again"_s);
    // Holding the reply back keeps the reload under way, so the checks below see the page in the
    // middle of it.
    fake.transport->hold = true;
    const qsizetype loads = fake.transport->count(packRoute);
    page->primary();
    settle();
    EXPECT_EQ(fake.transport->count(packRoute), loads + 1);
    EXPECT_EQ(fake.transport->requests.back().query.queryItemValue(u"inventory"_s), u"live"_s);
    // The reload runs without any loading sign: neither the skeleton nor the refresh indicator is
    // on while the reply is outstanding.
    EXPECT_FALSE(page->state().showSkeleton);
    EXPECT_FALSE(page->state().refreshing);
    // Holding ends before the queue is drained, so requests set off by a released reply are not
    // held in their turn.
    fake.transport->hold = false;
    while (!fake.transport->held.empty())
        fake.transport->release();
    settle();
    EXPECT_TRUE(successes.isEmpty());
    EXPECT_TRUE(errors.isEmpty());
}

TEST_F(DetailPage, NoToastOnceThePageClosed)
{
    setPack(disabled);
    open();
    fake.transport->routes.insert(u"POST /saas-store/packs/notes/enable"_s,
                                  Reply::json(R"({"statusCode":200,"data":{}})"));
    fake.transport->hold = true;
    page->primary();
    settle();
    // Makes sure the enable request is really under way; otherwise the missing toast would prove
    // nothing.
    ASSERT_FALSE(fake.transport->held.empty());
    // The page is closed but not destroyed: the fixture still owns it when the reply arrives, so
    // the silence has to come from the closed state.
    EXPECT_FALSE(page->back());
    fake.transport->hold = false;
    while (!fake.transport->held.empty())
        fake.transport->release();
    settle();
    EXPECT_TRUE(successes.isEmpty());
    EXPECT_TRUE(errors.isEmpty());
}

TEST_F(DetailPage, AnActionThatFinishedAtOnceSaysSo)
{
    setPack(disabled);
    // The empty data names no operation to follow, so the action counts as finished with this
    // reply.
    fake.transport->routes.insert(u"POST /saas-store/packs/notes/enable"_s,
                                  Reply::json(R"({"statusCode":200,"data":{}})"));
    open();
    page->primary();
    ASSERT_TRUE(waitFor([&] { return !successes.isEmpty(); }));
    EXPECT_EQ(successes, QStringList{u"Updated successfully."_s});
}

TEST_F(DetailPage, APromptFillsWorkWhileTheAgentIsActive)
{
    setPack(ready);
    open();
    EXPECT_EQ(page->state().exampleLabel, u"Try in chat"_s);
    // The prompt is trimmed before it is handed on, and the blank one after it is dropped, so two
    // calls open Work once.
    page->tryPrompt(u"  Summarise my notes  "_s);
    page->tryPrompt(u"   "_s);
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened[0].first, u"notes"_s);
    EXPECT_EQ(opened[0].second, u"Summarise my notes"_s);
    EXPECT_EQ(fake.transport->count(u"POST /saas-store/packs/notes/enable"_s), 0);

    // An agent that is not active is enabled instead, and the page stays.
    setPack(disabled);
    open();
    EXPECT_EQ(page->state().exampleLabel, u"Enable to try"_s);
    page->tryPrompt(u"Summarise my notes"_s);
    ASSERT_TRUE(
        waitFor([&] { return fake.transport->count(u"POST /saas-store/packs/notes/enable"_s) == 1; }));
    // The one entry is from the first half of the test; the disabled agent added none.
    EXPECT_EQ(opened.size(), 1);
}

TEST_F(DetailPage, ErrorsAndRetry)
{
    struct Case {
        const char *name;
        Reply reply;
        QString text;
        bool retry;
    };
    // A 404 is the one case without a retry. In "refused" the 503 stands in the body and no HTTP
    // status is given, which leads to a different text than the HTTP 500 of "failed". In "noPack"
    // the pack is an array instead of an object and counts as not found.
    const Case cases[] = {
        {"gone", Reply::json(R"({"statusCode":404,"message":"gone"})", 404),
         u"This AI tool is no longer available."_s, false},
        {"refused", Reply::json(R"({"statusCode":503,"message":"down"})"), u"Could not load this AI tool."_s,
         true},
        {"failed", Reply::json(R"({"statusCode":500})", 500), u"Could not load Agent."_s, true},
        {"noPack", Reply::json(R"({"statusCode":200,"data":{"pack":[]}})"), u"Agent not found."_s, true},
    };
    for (const Case &c : cases) {
        fake.transport->routes.insert(packRoute, c.reply);
        open();
        EXPECT_TRUE(page->state().showError) << c.name;
        EXPECT_EQ(page->state().errorText, c.text) << c.name;
        EXPECT_EQ(page->state().errorRetry, c.retry) << c.name;
    }
}

// A sheet gives its answer once it was saved with a star; every answer ends that opening.
TEST(RatingSheet, TakeAnswerRefusesUnsavedOrStarlessAnswers)
{
    // A select of 0 means that no star is tapped, so the initial rating stands: 4 with no tap
    // still gives 4, while 0 with no tap gives no answer even when saved.
    struct Case {
        const char *name;
        int initial;
        int select;
        bool saved;
        std::optional<int> rating;
    };
    const Case cases[] = {
        {"saved with a star", 0, 3, true, 3},
        {"saved, starting rating kept", 4, 0, true, 4},
        {"dismissed without a star", 0, 0, false, std::nullopt},
        {"dismissed with stars", 2, 5, false, std::nullopt},
        {"saved after no star at all", 0, 0, true, std::nullopt},
    };
    for (const Case &c : cases) {
        // Created with new and not deleted here, because taking the answer also disposes of the
        // sheet. The guarded pointer turns null once that has happened.
        auto *sheet = new RatingSheetController(c.initial, u"Old"_s, u"agent"_s);
        if (c.select > 0)
            sheet->select(c.select);
        // Replaces the starting text "Old", so an answer holding "Helpful" shows that the edited
        // text was taken.
        sheet->setText(u"Helpful"_s);
        QPointer<RatingSheetController> alive(sheet);
        const auto answer = sheet->takeAnswer(c.saved);
        ASSERT_EQ(answer.has_value(), c.rating.has_value()) << c.name;
        if (answer) {
            EXPECT_EQ(answer->rating, *c.rating) << c.name;
            EXPECT_EQ(answer->text, u"Helpful"_s) << c.name;
        }
        // Deferred deletes are sent by hand because no event loop is running in exec() to carry
        // them out. This is checked for refused answers as well, so a dismissed sheet does not
        // stay behind.
        ASSERT_TRUE(waitFor([&] {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            return alive.isNull();
        })) << c.name;
    }
}

} // namespace
