// The agent page loaded through the real module over its controller on a fake transport: the
// content, the error views, the rating, report, delete and cancel questions, and the purchase
// sheet. Any QML warning fails; each state leaves a picture for a person to look at.
#include "fake_scheduler.h"
#include "feature/store/view/creator_prompt_detail_controller.h"
#include "feature/store/view/service_detail_page_controller.h"
#include "qml_test.h"
#include "store_fake_transport.h"
#include "wait.h"

#include <QLocale>
#include <QQmlComponent>
#include <QQuickItem>
#include <QSignalSpy>
#include <QTest>

using namespace osvara;
using namespace osvara::store;
using namespace Qt::StringLiterals;
using osvara::test::waitFor;
using storetest::Reply;

namespace {

// The fake transport keys each route by method and path in one string, and count() takes the same
// form. The id "notes" in these paths has to match the id that open() gives the detail and review
// controllers, or their requests find no reply here.
const QString viewPackRoute = u"GET /saas-store/packs/notes"_s;
const QString reviewsRoute = u"GET /saas-store/packs/notes/reviews"_s;

// Splices fields into the pack beside its manifest. The first literal ends with a comma after the
// manifest, so fields must be bare JSON members with no outer braces and no comma at the end.
// Empty fields would leave that comma dangling and the body would not parse. The closing "}}}"
// ends pack, data and the whole reply.
QByteArray viewPackReply(const QByteArray &fields)
{
    // The details text is long on purpose of the test: the page must fold it and offer "View
    // more". The two example prompts and the showcase feed the "Try an example" and "See the
    // result" sections.
    return R"({"statusCode":200,"data":{"pack":{"manifest":{"id":"notes","name":"Notes","description":"Notes for you.",
        "version":"2.0.0","category":"productivity",
        "presentation":{"details":"Notes keeps what you write, finds it again and sums it up. It reads your lists, your drafts and your meeting notes, links the ones that belong together, and answers questions about them in plain words, so that nothing you wrote down is ever lost in a pile of pages again. Ask it for yesterday's decisions, the open points of a project or a short summary before a call, and it answers from your own notes.",
        "examplePrompts":["Summarise my notes","Find my shopping list"],
        "showcase":[{"prompt":"Sum up my week","mediaUrl":"https://showcase.invalid/week.png","mediaType":"image"}]}},)" +
           fields + "}}}";
}

// An installed, healthy pack at 1.0.0 with 2.0.0 on offer, which brings up "Available update". The
// metrics return as page text: installCount 1500 is shown as "1.5K" and ratingCount 2 as "2
// ratings".
const QByteArray updatable =
    R"("installed":true,"enabled":true,"runtimeReady":true,"installedVersion":"1.0.0",
    "activeRuntimeVersion":"1.0.0","runtimeStatus":"ready","runtimeHealth":"healthy","runtimeLifecycle":"active",
    "hasUpdate":true,"latestVersion":"2.0.0","storeMetrics":{"installCount":1500,"ratingAverage":4.5,"ratingCount":2})";
// A pack not yet acquired, so the primary action asks for a purchase. The sheet shows the price in
// credits, 1250 as "1,250", and not the 12500 cents.
const QByteArray viewPricedTool =
    R"("acquired":false,"acquisitionPriceCents":12500,"acquisitionPriceCredits":1250)";
// The viewer may rate but has no currentReview, and the review list is empty. That pair gives "☆
// Add rating" and "No written reviews yet.".
constexpr const char *rateable =
    R"({"statusCode":200,"data":{"metrics":{"installCount":1500,"ratingAverage":4.5,
    "ratingCount":2},"distribution":{"5":1,"4":1},"reviews":[],"viewer":{"canRate":true}}})";
// Here currentReview repeats the list entry with the id "mine". Its presence turns the button into
// "☆ Edit review" and fills the rating sheet with the earlier three stars.
constexpr const char *withReviews =
    R"({"statusCode":200,"data":{"metrics":{"ratingAverage":4,"ratingCount":2},
    "distribution":{"5":1,"3":1},"reviews":[{"id":"r1","rating":5,"text":"Great at lists.","reviewer":{"firstName":"Ada"}},
    {"id":"mine","rating":3,"text":"Fine.","isMine":true,"reviewer":{"firstName":"You"}}],
    "viewer":{"canRate":true,"currentReview":{"id":"mine","rating":3,"text":"Fine.","isMine":true}}}})";

// A test puts its replies into the transport, calls open() or openSkill(), and then waits on
// shows() until the wanted text is on screen. Actions go through the controller, a popup's own
// open and close, or real input events, and the transport's request counts tell what was sent. The
// controllers hold pointers into this fixture, so service and scheduler are declared before them
// and are destroyed after them.
class DetailPageView : public test::QmlTest {
protected:
    storetest::StoreFakeClient fake;
    ServiceNetworkService service{std::make_shared<ServiceNetworkRepository>(fake.client)};
    test::FakeScheduler scheduler;
    // A test fills one of the two: open() makes controller and openSkill() makes skill. The other
    // stays null.
    std::unique_ptr<ServiceDetailPageController> controller;
    std::unique_ptr<CreatorPromptDetailController> skill;
    QStringList toasts;

    void SetUp() override
    {
        test::QmlTest::SetUp();
        // Text formatted through the default QLocale would otherwise follow the machine's
        // settings, and a German one would write "1.250" where the purchase test expects "1,250".
        // The default holds for the whole process.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        // The showcase's picture has no server to come from.
        expectLogLine(u"StorePicture"_s);
        // The reply for tests that do not care about reviews. A test that does inserts its own
        // under the same key before it calls open().
        fake.transport->routes.insert(reviewsRoute, Reply::json(rateable));
    }
    // The loaded QML was given raw pointers to the controllers, so they stay alive until the base
    // class has done its own teardown.
    void TearDown() override
    {
        test::QmlTest::TearDown();
        controller.reset();
        skill.reset();
    }

    // Builds the agent page's controller, shows the page and waits until it has content or an
    // error. packFields counts only when no packAnswer is given. Since it returns a value it
    // cannot use ASSERT, so a failed wait is recorded and the root is still returned; callers
    // check the root themselves.
    QQuickItem *open(const QByteArray &packFields, std::optional<Reply> packAnswer = std::nullopt)
    {
        // The routes go in before the page is loaded, because loading sends the requests. Only one
        // branch is evaluated, so the error tests can pass empty fields without viewPackReply()
        // building a broken body from them.
        fake.transport->routes.insert(viewPackRoute,
                                      packAnswer ? *packAnswer : Reply{200, viewPackReply(packFields)});
        ServiceDetailController::Services ds;
        ds.service = &service;
        ds.scheduler = &scheduler;
        ServiceDetailPageController::Services s;
        s.detail = std::make_shared<ServiceDetailController>(ds, u"notes"_s);
        s.reviews = std::make_shared<AgentReviewController>(service, u"notes"_s);
        s.client = fake.client;
        s.scheduler = &scheduler;
        s.reducedMotion = true;
        s.showSuccess = [this](const QString &t) { toasts.append(t); };
        s.showError = [this](const QString &t) { toasts.append(t); };
        controller = std::make_unique<ServiceDetailPageController>(std::move(s));
        // The controller is a required property, so it has to be among the initial properties
        // given to load(); set any later, the root could not be created. The object name "page" is
        // how the chevron test finds the item that emits closeRequested.
        QQuickItem *root = load(R"(
import QtQuick
import Osvara.Store
Item {
    id: root
    required property ServiceDetailPageController controller
    ServiceDetailPage {
        objectName: "page"
        anchors.fill: parent
        controller: root.controller
    }
}
)",
                                {{u"controller"_s, QVariant::fromValue(controller.get())}}, {1280, 900});
        // Either outcome ends the wait, so the same helper serves the content tests and the error
        // tests.
        EXPECT_TRUE(
            waitFor([&] { return controller->state().showContent || controller->state().showError; }));
        // Lets work queued by the last state change run before a test reads the texts.
        QCoreApplication::processEvents();
        return root;
    }

    // Unlike open(), this returns without waiting for the reply, so each caller first waits for
    // the price button's text.
    QQuickItem *openSkill()
    {
        // The figures are picked to be recognised on the page: 50 credits in the button, 12
        // owners, and 4 ratings, which is also the sum of the distribution 3 + 0 + 1.
        fake.transport->routes.insert(
            u"GET /creator-public/link-items/skills/brief"_s,
            Reply::json(R"({"title":"Brief","summary":"Short briefs.","priceCents":500,
                                      "priceCredits":50,"ownerCount":12,"examples":["Brief me on today"],
                                      "review":{"average":4,"ratingCount":4,"distribution":[3,0,1]}})"));
        // An empty owned list leaves the skill unowned, so the page shows its price and "Own this
        // skill to rate it.".
        fake.transport->routes.insert(u"GET /creator-market/owned"_s, Reply::json("[]"));
        CreatorPromptDetailController::Services s;
        s.client = fake.client;
        s.scheduler = &scheduler;
        s.reducedMotion = true;
        skill = std::make_unique<CreatorPromptDetailController>(std::move(s), u"brief"_s);
        return load(R"(
import QtQuick
import Osvara.Store
Item {
    id: root
    required property CreatorPromptDetailController controller
    CreatorPromptDetailPage {
        objectName: "page"
        anchors.fill: parent
        controller: root.controller
    }
}
)",
                    {{u"controller"_s, QVariant::fromValue(skill.get())}}, {1280, 900});
    }

    // The texts drawn and visible anywhere in the window, popups included.
    QStringList shownTexts()
    {
        QStringList out;
        collect(window().contentItem(), out);
        return out;
    }
    // A hidden item ends the walk for its whole branch, since QQuickItem reports children of a
    // hidden parent as not visible either. Opacity and clipping are not looked at, so a text
    // scrolled out of view still counts as shown.
    void collect(QQuickItem *item, QStringList &out)
    {
        if (!item->isVisible())
            return;
        // The class is matched by name, which also takes in QML types derived from Text and needs
        // no private Qt header. Editable fields are other classes, so what is typed in them is not
        // collected.
        if (item->inherits("QQuickText"))
            out.append(item->property("text").toString());
        for (QQuickItem *child : item->childItems())
            collect(child, out);
    }
    // Compares whole texts, not parts of them: "Retry" is found only when some item's text is
    // exactly that.
    bool shows(const QString &text) { return shownTexts().contains(text); }
    // Qt Quick popups are QObjects and not items, so they are looked up as objects and not through
    // the visual tree.
    QObject *popup(const QString &name)
    {
        QObject *found = find<QObject>(name);
        EXPECT_TRUE(found) << name.toStdString();
        return found;
    }
    // Besides taking the picture, this checks the warnings gathered so far, so a warning from an
    // earlier step fails at the next shoot. The name becomes part of the file name, "content"
    // giving store_detail_content.png, and so must differ between tests.
    void shoot(const QString &name)
    {
        QCoreApplication::processEvents();
        EXPECT_TRUE(screenshot(u"store_detail_"_s + name + u".png"_s));
        EXPECT_TRUE(warnings().isEmpty()) << warnings().join(u'\n').toStdString();
    }
};

TEST_F(DetailPageView, TheAgentPageShowsItsSections)
{
    ASSERT_TRUE(open(updatable));
    // open() returns once the pack is shown. The reviews come from a request of their own and may
    // arrive later.
    ASSERT_TRUE(waitFor([&] { return shows(u"Ratings & Reviews"_s); }));
    for (const QString &text :
         {u"Details"_s, u"INSTALLS"_s, u"View more"_s, u"Try an example"_s, u"See the result"_s,
          u"Ratings & Reviews"_s, u"☆ Add rating"_s, u"No written reviews yet."_s, u"Available update"_s,
          u"2 ratings"_s, u"1.5K"_s, u"Summarise my notes"_s})
        EXPECT_TRUE(shows(text)) << text.toStdString();
    // The long details text starts folded.
    EXPECT_FALSE(shows(u"View less"_s));
    shoot(u"content"_s);
}

TEST_F(DetailPageView, LoadFailuresOfferRetryUnlessTheToolIsGone)
{
    // The 503 is in the body alone; no status is passed to the reply. The page must still treat it
    // as a failure, and as one worth a retry.
    ASSERT_TRUE(open({}, Reply::json(R"({"statusCode":503,"message":"down"})")));
    EXPECT_TRUE(shows(u"Could not load this AI tool."_s));
    EXPECT_TRUE(shows(u"Retry"_s));
    shoot(u"error_retry"_s);
}

TEST_F(DetailPageView, AGoneToolOffersNoRetry)
{
    // Here the reply itself has status 404 too. A missing tool will not come back by asking again,
    // so the error has no "Retry".
    ASSERT_TRUE(open({}, Reply::json(R"({"statusCode":404,"message":"Not found"})", 404)));
    EXPECT_TRUE(shows(u"This AI tool is no longer available."_s));
    EXPECT_FALSE(shows(u"Retry"_s));
    shoot(u"error_gone"_s);
}

TEST_F(DetailPageView, RatingSheetReportAndDeleteQuestions)
{
    // Replaces the reply from SetUp() and must come before open(), which triggers the request.
    fake.transport->routes.insert(reviewsRoute, Reply::json(withReviews));
    ASSERT_TRUE(open(updatable));
    ASSERT_TRUE(waitFor([&] { return shows(u"Great at lists."_s); }));
    EXPECT_TRUE(shows(u"☆ Edit review"_s));
    controller->rate();
    ASSERT_TRUE(waitFor([&] { return shows(u"Rate this agent"_s); }));
    EXPECT_TRUE(shows(u"Help others know if this agent did the job well."_s));
    // The word for three stars, which shows that the sheet took over the rating of currentReview.
    EXPECT_TRUE(shows(u"Good"_s));
    shoot(u"rating_sheet_existing"_s);
    QMetaObject::invokeMethod(popup(u"catalogRatingSheet"_s), "close");
    ASSERT_TRUE(waitFor([&] { return !shows(u"Rate this agent"_s); }));
    // Closing the sheet is not an answer: nothing may be saved.
    EXPECT_EQ(fake.transport->count(u"PUT /saas-store/packs/notes/review"_s), 0);

    // This popup and the next two are opened directly, which tests their texts and looks but not
    // the way a user reaches them.
    QMetaObject::invokeMethod(popup(u"reportSheet"_s), "open");
    ASSERT_TRUE(waitFor([&] { return shows(u"Why are you reporting this review?"_s); }));
    EXPECT_TRUE(shows(u"Irrelevant"_s));
    shoot(u"report_sheet"_s);
    QMetaObject::invokeMethod(popup(u"reportSheet"_s), "close");

    QMetaObject::invokeMethod(popup(u"deleteReviewQuestion"_s), "open");
    ASSERT_TRUE(waitFor([&] { return shows(u"Delete your review?"_s); }));
    EXPECT_TRUE(shows(u"Your rating and written review will be removed."_s));
    shoot(u"delete_question"_s);
    QMetaObject::invokeMethod(popup(u"deleteReviewQuestion"_s), "close");

    QMetaObject::invokeMethod(popup(u"cancelSetupQuestion"_s), "open");
    ASSERT_TRUE(waitFor([&] { return shows(u"Cancel setup?"_s); }));
    EXPECT_TRUE(shows(u"Continue setup"_s));
    shoot(u"cancel_question"_s);
    QMetaObject::invokeMethod(popup(u"cancelSetupQuestion"_s), "close");
    // Runs what the closing left queued, so that a deletion sent by mistake would be in the count
    // below.
    QCoreApplication::processEvents();
    EXPECT_EQ(fake.transport->count(u"DELETE /saas-store/packs/notes/review"_s), 0);
}

TEST_F(DetailPageView, ANewRatingStartsWithoutStars)
{
    ASSERT_TRUE(open(updatable));
    ASSERT_TRUE(waitFor([&] { return shows(u"☆ Add rating"_s); }));
    controller->rate();
    ASSERT_TRUE(waitFor([&] { return shows(u"Rate this agent"_s); }));
    // Without a currentReview the sheet has no stars to start from and shows this hint where an
    // earlier rating has its word.
    EXPECT_TRUE(shows(u"Tap a star to rate"_s));
    shoot(u"rating_sheet_new"_s);
}

TEST_F(DetailPageView, ThePurchaseSheetConfirmsBeforeBuying)
{
    ASSERT_TRUE(open(viewPricedTool));
    controller->primary();
    ASSERT_TRUE(waitFor([&] { return shows(u"Confirm purchase"_s); }));
    // "N" must be a text of its own, the first letter of Notes; the letter inside a longer text
    // would not satisfy shows().
    for (const QString &text :
         {u"One-time purchase · yours to keep"_s, u"Priced calls use credits separately."_s, u"1,250"_s,
          u"Notes for you."_s, u"N"_s})
        EXPECT_TRUE(shows(text)) << text.toStdString();
    shoot(u"purchase_sheet"_s);
    // Escape goes to the window as a real key press and must count as a refusal. The checks below
    // see that no purchase was sent and that the controller is not left in its acquiring state.
    QTest::keyClick(&window(), Qt::Key_Escape);
    ASSERT_TRUE(waitFor([&] { return !shows(u"Confirm purchase"_s); }));
    QCoreApplication::processEvents();
    EXPECT_EQ(fake.transport->count(u"POST /creator-market/ai-tools/notes/acquire"_s), 0);
    EXPECT_FALSE(controller->acquiring());
}

TEST_F(DetailPageView, TheSkillPageShowsOwnersAndWhoMayRate)
{
    ASSERT_TRUE(openSkill());
    ASSERT_TRUE(waitFor([&] { return shows(u"Get for 50 credits"_s); }));
    for (const QString &text : {u"OWNERS"_s, u"12"_s, u"Own this skill to rate it."_s, u"4 ratings"_s,
                                u"Brief"_s, u"Try an example"_s, u"Creator"_s})
        EXPECT_TRUE(shows(text)) << text.toStdString();
    shoot(u"skill_page"_s);
}

// Both detail pages draw their own bar: its back chevron is in the theme's foreground, never in
// the button style's dim text colour, and a press closes the page.
class DetailBackChevron : public DetailPageView, public testing::WithParamInterface<bool> {};

// Runs once for each page, false for the agent and true for the skill. It finds the bar's parts by
// object name, compares the chevron with the live theme, and then clicks it.
TEST_P(DetailBackChevron, IsDrawnInTheThemeForegroundAndClosesThePage)
{
    const bool skillPage = GetParam();
    ASSERT_TRUE(skillPage ? openSkill() : open(updatable));
    // Each page has its own sign of being ready, as openSkill() does not wait by itself.
    ASSERT_TRUE(waitFor([&] { return shows(skillPage ? u"Get for 50 credits"_s : u"Ratings & Reviews"_s); }));
    QQuickItem *page = findVisual(window().contentItem(), u"page"_s);
    QQuickItem *back = findVisual(window().contentItem(), u"detailBack"_s);
    QQuickItem *chevron = findVisual(window().contentItem(), u"detailBackIcon"_s);
    QQuickItem *title = findVisual(window().contentItem(), u"detailTitle"_s);
    ASSERT_TRUE(page && back && chevron && title);
    // The expected colour is read from the theme through a small component in the page's own
    // engine, because QML singletons exist once per engine. A fixed colour here would break
    // whenever the theme changes.
    QQmlComponent theme(&engine());
    theme.setData("import QtQuick\nimport Osvara.Shared\nQtObject { property color foreground: "
                  "QentTheme.colors.foreground }",
                  {});
    std::unique_ptr<QObject> colours(theme.create());
    ASSERT_TRUE(colours) << theme.errorString().toStdString();
    const QColor foreground = colours->property("foreground").value<QColor>();
    EXPECT_EQ(chevron->property("color").value<QColor>(), foreground);
    EXPECT_EQ(chevron->property("text").toString(), u"‹"_s);
    EXPECT_EQ(title->property("text").toString(), u"Details"_s);
    // The signal is declared in QML and has no C++ member to point to, so the spy needs its
    // signature as a string. An untyped QML parameter appears there as QVariant.
    QSignalSpy closed(page, SIGNAL(closeRequested(QVariant)));
    // A click at the chevron button's centre, in window coordinates, also proves that nothing lies
    // over the button.
    QTest::mouseClick(&window(), Qt::LeftButton, {},
                      back->mapToScene({back->width() / 2, back->height() / 2}).toPoint());
    EXPECT_EQ(closed.size(), 1);
    shoot(skillPage ? u"skill_back"_s : u"agent_back"_s);
}

// The generator replaces the default suffixes 0 and 1, so a failing run is listed with /Agent or
// /Skill at its end.
INSTANTIATE_TEST_SUITE_P(DetailPages, DetailBackChevron, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool> &param) {
                             return param.param ? std::string("Skill") : std::string("Agent");
                         });

} // namespace
