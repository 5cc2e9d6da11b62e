// A creator skill's page controller on a fake transport: its starting state, the ten requests and
// their paths, the buttons' labels, buying through the sheet, a changed price, an owned skill the
// store no longer lists, and trying an example in a new conversation.
#include "core/json/json_text.h"
#include "fake_scheduler.h"
#include "feature/store/view/creator_prompt_detail_controller.h"
#include "store_fake_transport.h"
#include "wait.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace osvara;
using namespace osvara::store;
using namespace Qt::StringLiterals;
using osvara::test::await;
using osvara::test::waitFor;
using storetest::Reply;

namespace {

// Runs a real page controller on canned replies and reads back the state that a page would draw.
// SetUp supplies a priced skill and an empty ownership list; a test changes the route table before
// it calls open(), which builds a new controller, awaits its load and then drains the event loop
// through settleDetail(). Pressing a button returns before its requests have ended, so the tests
// wait on a visible result or a request count before checking. Routes and recorded requests
// outlive each open(), so one test can open the page several times and must compare counts with a
// baseline.
void settleDetail()
{
    // One pass may queue further work, so several passes follow each other. They don't sleep, so a
    // result that needs real time must be awaited with waitFor instead.
    for (int i = 0; i < 30; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents);
}

// Keys of the route table are the method, a space and the path. A recorded request's `path` holds
// the path alone, which is why the purchase test compares it without "POST ".
const QString detailsRoute = u"GET /creator-public/link-items/skills/brief"_s;
const QString ownedRoute = u"GET /creator-market/owned"_s;
const QString versionsRoute = u"GET /creator-market/skills/brief/versions"_s;
const QString meRoute = u"GET /creator-reviews/prompts/brief/me"_s;
const QString buyRoute = u"POST /creator-market/skills/brief/buy-with-credits"_s;
const QString claimRoute = u"POST /creator-market/skills/brief/claim"_s;

// The two prices serve different ends: 50 credits appear on the button and in the sheet, while 500
// cents go into the purchase request as the expected price.
constexpr const char *priced =
    R"({"title":"Brief","summary":"Short briefs.","priceCents":500,"priceCredits":50,
    "examples":["Brief me on today","Sum up this"],"ownerCount":3})";
// Zero cents make the skill free even though a credit price of 40 is present: the button then
// reads "Get for free", not "Get for 40 credits".
constexpr const char *free = R"({"title":"Brief","priceCents":0,"priceCredits":40})";

class SkillPage : public ::testing::Test {
protected:
    storetest::StoreFakeClient fake;
    test::FakeScheduler scheduler;
    int worksOpened = 0;
    QList<std::pair<QString, QJsonObject>> sent;
    // Declared last, so it is destroyed first. The services hold a pointer to `scheduler` and
    // callbacks that write to `worksOpened` and `sent`, and these must outlive the controller.
    std::unique_ptr<CreatorPromptDetailController> page;

    void SetUp() override
    {
        fake.transport->routes.insert(detailsRoute, Reply::json(priced));
        fake.transport->routes.insert(ownedRoute, Reply::json("[]"));
    }
    // `initial` is the record that the route brings along, shown until the details arrive. With
    // `load` false the test sees the state before load() is called.
    void open(const QString &id = u"brief"_s, std::optional<core::JsonObject> initial = std::nullopt,
              bool load = true)
    {
        CreatorPromptDetailController::Services s;
        s.client = fake.client;
        s.scheduler = &scheduler;
        s.openWork = [this] { ++worksOpened; };
        s.sendMessage = [this](const QString &text, const QJsonObject &metadata) {
            sent.append({text, metadata});
        };
        // The new controller is built before the assignment destroys the old one, so a pointer or
        // spy taken from an earlier `page` must not be used after a second open().
        page = std::make_unique<CreatorPromptDetailController>(std::move(s), id, std::move(initial));
        if (load)
            await(page->load());
        settleDetail();
    }
    // `row` is one JSON object, wrapped here into the array that the ownership route returns. The
    // default versions are all "2", so no update is offered. Call it before open(), since the
    // replies are read during the load.
    void own(const char *row,
             const char *versions = R"({"pinnedVersion":"2","deliveryVersion":"2","latestVersion":"2"})")
    {
        fake.transport->routes.insert(ownedRoute, Reply{200, QByteArray("[") + row + "]"});
        fake.transport->routes.insert(versionsRoute, Reply{200, QByteArray(versions)});
    }
    QString main() const { return page->state().mainLabel; }
};

// Until access is known the main button is disabled and says so, even when the record already
// gives a price. The record decides only between content and skeleton, as the second open()
// without one shows.
TEST_F(SkillPage, StartsCheckingAndRefreshingWithTheRouteRecord)
{
    open(u"brief"_s, storetest::object(free), false);
    EXPECT_TRUE(page->checkingAccess());
    EXPECT_FALSE(page->accessCheckFailed());
    EXPECT_FALSE(page->busy());
    EXPECT_FALSE(page->owned());
    EXPECT_FALSE(page->error());
    EXPECT_TRUE(page->state().refreshing);
    EXPECT_TRUE(page->state().showContent);
    EXPECT_EQ(main(), u"Checking access…"_s);
    EXPECT_FALSE(page->state().mainEnabled);
    open(u"brief"_s, std::nullopt, false);
    EXPECT_TRUE(page->state().showSkeleton);
}

// No reply is put in for the purchase route, so the transport's default answer has to count as
// success. The ownership route also keeps answering with an empty list, yet the page reads as
// owned after the purchase.
TEST_F(SkillPage, APricedSkillIsBoughtAfterTheSheet)
{
    open();
    EXPECT_EQ(main(), u"Get for 50 credits"_s);
    EXPECT_EQ(page->state().exampleLabel, u"Get for 50 credits"_s);
    EXPECT_EQ(page->state().ownersValue, u"3"_s);
    QSignalSpy asked(page.get(), &CreatorPromptDetailController::purchaseRequested);
    page->mainPressed();
    ASSERT_EQ(asked.size(), 1);
    const auto sheet = asked.at(0).at(0).value<PurchaseSheetValue>();
    EXPECT_EQ(sheet.priceCredits, 50);
    EXPECT_FALSE(sheet.hasUsageCharges);
    EXPECT_EQ(sheet.descriptionLine, u"Short briefs."_s);
    // Refusing the sheet must send nothing. The loop is drained before counting so that a request
    // queued by the answer would be seen.
    page->purchaseAnswered(false);
    settleDetail();
    EXPECT_EQ(fake.transport->count(buyRoute), 0);
    page->mainPressed();
    page->purchaseAnswered(true);
    ASSERT_TRUE(waitFor([&] { return page->owned(); }));
    EXPECT_EQ(fake.transport->requests.back().path.isEmpty(), false);
    bool found = false;
    for (const auto &r : fake.transport->requests) {
        if (r.path == u"/creator-market/skills/brief/buy-with-credits"_s) {
            found = true;
            // The whole object is compared, so an additional field in the body fails as well as a
            // wrong price.
            EXPECT_EQ(r.json->toObject(), (QJsonObject{{u"expectedPriceCents"_s, 500}}));
        }
    }
    EXPECT_TRUE(found);
    settleDetail();
    // Buying gives ownership but doesn't turn the skill on, so both buttons now lead to enabling
    // it.
    EXPECT_EQ(main(), u"Enable"_s);
    EXPECT_EQ(page->state().exampleLabel, u"Enable to try"_s);
}

TEST_F(SkillPage, AFreeSkillIsClaimedWithoutTheSheet)
{
    fake.transport->routes.insert(detailsRoute, Reply::json(free));
    open();
    EXPECT_EQ(main(), u"Get for free"_s);
    QSignalSpy asked(page.get(), &CreatorPromptDetailController::purchaseRequested);
    // No purchaseAnswered() follows this press: with a price of zero the claim request starts
    // straight away, and the signal that asks for the sheet stays silent.
    page->mainPressed();
    ASSERT_TRUE(waitFor([&] { return page->owned(); }));
    EXPECT_EQ(asked.size(), 0);
    EXPECT_EQ(fake.transport->count(claimRoute), 1);
    EXPECT_EQ(fake.transport->count(buyRoute), 0);
}

// The server's message is matched without regard to case: "PRICE Changed" counts as a changed
// price. The count is read as soon as the error appears, so the details must have been requested
// again before the message was set.
TEST_F(SkillPage, APriceChangedInAnyCaseReloadsBeforeTheMessage)
{
    fake.transport->routes.insert(buyRoute, Reply::json(R"({"message":"PRICE Changed: now 60"})", 409));
    open();
    const qsizetype loads = fake.transport->count(detailsRoute);
    page->mainPressed();
    page->purchaseAnswered(true);
    ASSERT_TRUE(waitFor([&] { return page->error().has_value(); }));
    EXPECT_EQ(*page->error(), u"PRICE Changed: now 60"_s);
    EXPECT_EQ(fake.transport->count(detailsRoute), loads + 1);
    EXPECT_FALSE(page->busy());
    EXPECT_FALSE(page->owned());
}

// An empty body carries no message, so the page falls back on its own text, one for acquiring and
// another for switching the skill on or off. A failed switch also leaves the skill in its former
// state.
TEST_F(SkillPage, FailuresWithoutABodyUseTheFallbacks)
{
    fake.transport->routes.insert(claimRoute, Reply{500, {}});
    fake.transport->routes.insert(detailsRoute, Reply::json(free));
    open();
    page->mainPressed();
    ASSERT_TRUE(waitFor([&] { return page->error().has_value(); }));
    EXPECT_EQ(*page->error(), u"Could not complete this action."_s);

    own(R"({"promptId":"brief","enabled":true})");
    fake.transport->routes.insert(u"POST /creator-market/skills/brief/disable"_s, Reply{500, {}});
    open();
    EXPECT_EQ(main(), u"Disable"_s);
    page->mainPressed();
    ASSERT_TRUE(waitFor([&] { return page->error().has_value(); }));
    EXPECT_EQ(*page->error(), u"Could not change skill access."_s);
    EXPECT_TRUE(page->enabled());
}

TEST_F(SkillPage, TheUpdateButtonFollowsTheVersions)
{
    struct Case {
        const char *name;
        const char *row;
        const char *versions;
        bool shown;
        QString label;
    };
    // An update is offered when both the pinned and the delivered version are behind (1 and 1
    // against 3). With 3 pinned but 2 delivered it only has to be finished, which is offered while
    // the skill is on. The second case gives the latest version as a number, which must read like
    // the text "3".
    const Case cases[] = {
        {"bothOlder", R"({"promptId":"brief","enabled":true})",
         R"({"pinnedVersion":"1","deliveryVersion":"1","latestVersion":"3"})", true, u"Update free to 3"_s},
        {"finishWhileOn", R"({"promptId":"brief","enabled":true})",
         R"({"pinnedVersion":"3","deliveryVersion":"2","latestVersion":3})", true, u"Finish update to 3"_s},
        {"finishHiddenWhileOff", R"({"promptId":"brief","enabled":false})",
         R"({"pinnedVersion":"3","deliveryVersion":"2","latestVersion":"3"})", false, QString()},
        {"current", R"({"promptId":"brief"})",
         R"({"pinnedVersion":"3","deliveryVersion":"3","latestVersion":"3"})", false, QString()},
    };
    for (const Case &c : cases) {
        own(c.row, c.versions);
        open();
        EXPECT_EQ(page->state().showUpdate, c.shown) << c.name;
        EXPECT_EQ(page->state().updateLabel, c.label) << c.name;
    }
}

// A 404 for the details doesn't end the load when an owned row has the same id: the title comes
// from that row, and the user's review and the versions are still requested. With a row for
// another id there is nothing to show but the error.
TEST_F(SkillPage, AnOwnedSkillNoLongerListedIsShownFromItsRow)
{
    fake.transport->routes.insert(detailsRoute, Reply::json(R"({"message":"gone"})", 404));
    own(R"({"promptId":"brief","enabled":false,"prompt":{"title":"Old brief"}})");
    open();
    EXPECT_TRUE(page->state().showContent);
    EXPECT_EQ(page->state().title, u"Old brief"_s);
    EXPECT_TRUE(page->owned());
    EXPECT_FALSE(page->error());
    EXPECT_EQ(fake.transport->count(meRoute), 1);
    EXPECT_EQ(fake.transport->count(versionsRoute), 1);

    own(R"({"promptId":"other"})");
    open();
    EXPECT_TRUE(page->state().showErrorOnly);
    EXPECT_EQ(page->state().errorLine, u"This skill is unavailable."_s);
}

// Unlike a 404, a 500 leaves the record on show with a note that it is the last known one; without
// a record the line says that loading failed.
TEST_F(SkillPage, OtherLoadFailuresKeepTheRouteRecord)
{
    fake.transport->routes.insert(detailsRoute, Reply::json(R"({})", 500));
    open(u"brief"_s, storetest::object(free));
    EXPECT_EQ(page->state().errorLine, u"Could not refresh this skill. Showing the last catalog details."_s);
    EXPECT_TRUE(page->state().showContent);
    open();
    EXPECT_EQ(page->state().errorLine, u"Could not load this skill."_s);
    // A failed ownership check offers to check again.
    fake.transport->routes.insert(detailsRoute, Reply::json(priced));
    fake.transport->routes.insert(ownedRoute, Reply::json(R"({})", 503));
    open();
    EXPECT_EQ(main(), u"Retry access check"_s);
    // The retry is the main button's own action in this state, and it loads the details again too,
    // so their count must rise by exactly one.
    const qsizetype loads = fake.transport->count(detailsRoute);
    page->mainPressed();
    ASSERT_TRUE(waitFor([&] { return fake.transport->count(detailsRoute) == loads + 1; }));
}

// The reply parses as JSON but is an array, so it can't describe a skill. It ends in the same line
// as a 404 for a skill that isn't owned.
TEST_F(SkillPage, ADetailsBodyThatIsNoObjectIsUnavailable)
{
    fake.transport->routes.insert(detailsRoute, Reply::json(R"([1,2])"));
    open();
    EXPECT_TRUE(page->state().showErrorOnly);
    EXPECT_EQ(page->state().errorLine, u"This skill is unavailable."_s);
}

TEST_F(SkillPage, EveryIdGoesInAsOneEncodedSegmentAndARefusedIdIsNeverSent)
{
    open(u"a/b"_s);
    for (const auto &r : fake.transport->requests)
        EXPECT_FALSE(r.path.contains(u"a/b"_s)) << r.path.toStdString();
    EXPECT_GE(fake.transport->count(u"GET /creator-public/link-items/skills/a%2Fb"_s), 1);
    // Earlier requests are dropped so that the loop below sees just those made for "..".
    // Percent-encoding leaves dots as they are, so such an id would act as a step up in the path;
    // it must be refused instead of encoded.
    fake.transport->requests.clear();
    open(u".."_s);
    for (const auto &r : fake.transport->requests)
        EXPECT_FALSE(r.path.contains(u".."_s)) << r.path.toStdString();
    EXPECT_EQ(page->state().errorLine, u"Could not load this skill."_s);
}

TEST_F(SkillPage, TryingAnExampleStartsANewConversationOrTurnsTheSkillOn)
{
    own(R"({"promptId":"brief","enabled":false})");
    open();
    page->exampleAction(u"Brief me on today"_s);
    ASSERT_TRUE(waitFor([&] { return page->enabled(); }));
    EXPECT_EQ(fake.transport->count(u"POST /creator-market/skills/brief/enable"_s), 1);
    // The first press on a skill that is off only enables it. The example's text isn't kept for
    // later: it takes a second press to send it.
    EXPECT_TRUE(sent.isEmpty());
    settleDetail();
    EXPECT_EQ(page->state().exampleLabel, u"Try in Work"_s);
    page->exampleAction(u"Brief me on today"_s);
    // Work is opened within the call itself, while the message may follow later and is therefore
    // awaited. The metadata ties the new conversation to the skill.
    EXPECT_EQ(worksOpened, 1);
    ASSERT_TRUE(waitFor([&] { return !sent.isEmpty(); }));
    EXPECT_EQ(sent[0].first, u"Brief me on today"_s);
    EXPECT_EQ(sent[0].second, (QJsonObject{{u"creatorPromptId"_s, u"brief"_s}}));
}

TEST_F(SkillPage, ReviewsSaveAndDeleteThenReload)
{
    own(R"({"promptId":"brief","enabled":true})");
    fake.transport->routes.insert(meRoute, Reply::json(R"({"rating":4,"text":"Nice"})"));
    open();
    EXPECT_TRUE(page->state().ratings.canRate);
    EXPECT_TRUE(page->state().ratings.hasOwnReview);
    page->rate();
    ASSERT_TRUE(page->ratingSheet());
    // The sheet opens with the stars and text of the review that the "me" route returned, so the
    // user edits the old review instead of starting from nothing.
    EXPECT_EQ(page->ratingSheet()->selected(), 4);
    EXPECT_EQ(page->ratingSheet()->text(), u"Nice"_s);
    page->ratingSheet()->select(5);
    const qsizetype loads = fake.transport->count(detailsRoute);
    // Saving sends the review and then loads the details again. Waiting for that reload means the
    // PUT has been recorded by the time it is counted.
    page->ratingAnswered(true);
    ASSERT_TRUE(waitFor([&] { return fake.transport->count(detailsRoute) == loads + 1; }));
    EXPECT_EQ(fake.transport->count(u"PUT /creator-reviews/prompts/brief"_s), 1);
    fake.transport->routes.insert(u"DELETE /creator-reviews/prompts/brief"_s, Reply{500, {}});
    page->deleteReview();
    ASSERT_TRUE(waitFor([&] { return page->error().has_value(); }));
    EXPECT_EQ(*page->error(), u"Could not delete your review."_s);
}

// The count comes from `ratingCount`, not from the distribution: [3,0,1] adds up to 4 and has
// fewer than five entries, yet the lines read "1 rating" and "1 RATING" in the singular.
TEST_F(SkillPage, ANotOwnedSkillCannotBeRated)
{
    fake.transport->routes.insert(detailsRoute,
                                  Reply::json(R"({"title":"Brief","review":{"average":4,"ratingCount":1,
                                      "distribution":[3,0,1],"reviews":[]}})"));
    open();
    EXPECT_FALSE(page->state().ratings.canRate);
    EXPECT_EQ(page->state().ratings.eligibility, u"Own this skill to rate it."_s);
    EXPECT_EQ(page->state().ratings.countLine, u"1 rating"_s);
    EXPECT_EQ(page->state().ratingLabel, u"1 RATING"_s);
}

} // namespace
