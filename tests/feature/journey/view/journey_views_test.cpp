// The journey's views over seeded controllers: the progress card, a goal's month and linked work,
// the loading placeholder, the goal editor, the milestone sheet, and the page and its "Link work"
// sheet in the light and the dark theme; each saves a screenshot.
#include "core/platform/motion_policy.h"
#include "core/theme/color_tokens.h"
#include "fake_scheduler.h"
#include "feature/chat/controller/history/work_history_icon_resolver.h"
#include "feature/chat/controller/workspace_slots.h"
#include "feature/journey/view/journey_attach_work_controller.h"
#include "feature/journey/view/journey_goal_editor_controller.h"
#include "feature/journey/view/journey_milestone_sheet_controller.h"
#include "feature/journey/view/journey_page_controller.h"
#include "qml_test.h"
#include "route_fake_transport.h"
#include "shared/shared_fonts.h"
#include "themed_view_test.h"
#include "wait.h"

#include <QDir>
#include <QQuickItem>
#include <QTest>
#include <gtest/gtest.h>

using namespace osvara;
using namespace osvara::journey;
using namespace Qt::StringLiterals;
using osvara::test::waitFor;

namespace {

// The answer to GET /journey that SetUp installs for the whole suite. Its "today" is the day the
// fake clock stands on, the streak of 3 matches the three activity days from the 9th to the 11th,
// and g1 is the active goal that the tests select, link work to and look for by title.
constexpr const char *kSummary =
    R"({"data":{"enabled":true,"today":"2026-03-11","trackingStartDay":"2026-02-01","streak":{"current":3},
        "activityDays":["2026-03-09","2026-03-10","2026-03-11"],"activityCounts":{"2026-03-09":1,"2026-03-10":3,"2026-03-11":6},
        "goals":[{"id":"g1","title":"Launch my clothing brand","status":"active"},
                 {"id":"g2","title":"Run a marathon","status":"achieved"}]}})";

// Puts real journey controllers on top of a fake transport. A request is answered from the routes
// table or the responder, JourneyController loads the summary through the repository, and the page
// controller draws on that journey, the workspace slots, the fake clock and the motion policy. A
// test loads the QML with a controller, drives that controller or taps the window, and then waits
// for visible texts, because replies and bindings settle in the event loop.
class JourneyViews : public test::QmlTest {
protected:
    // The replies have to be in place before load() sends its first request, and the load has to
    // finish before the page controller is built on the journey. A failed assertion here keeps the
    // test body from running, but TearDown still runs and copes with a page that is null.
    void SetUp() override
    {
        QmlTest::SetUp();
        fake.transport->routes[u"GET /journey"_s] = test::RouteReply::json(kSummary);
        fake.transport->routes[u"GET /journey/goals/g1/sources"_s] = test::RouteReply::json(
            R"({"data":{"chats":[{"id":"c1","title":"Pricing research"},{"id":"c2","title":"Logo ideas","assigned":true}],
                "folders":[{"id":"f1","title":"Brand"}],"nextOffset":null}})");
        // One path serves two kinds of answer, so a fixed route can't do it: with a month in the
        // query the reply holds the calendar's days and counts, without one it holds the list of
        // linked chats. For other paths nullopt says that this function has no reply.
        fake.transport->responder = [this](const core::HttpRequest &r) -> std::optional<test::RouteReply> {
            if (r.path != u"/journey/history"_s)
                return std::nullopt;
            if (r.query.hasQueryItem(u"month"_s))
                return test::RouteReply::json(
                    R"({"data":{"days":["2026-03-02","2026-03-09"],"counts":{"2026-03-02":2,"2026-03-09":5}}})");
            return test::RouteReply::json(
                R"({"data":{"items":[{"id":"c1","title":"Pricing research","date":"2026-03-11T10:00:00Z"},{"id":"c2","title":"Logo ideas","date":"2026-03-01T10:00:00Z"}],"nextOffset":null}})");
        };
        JourneyController::Services s;
        s.repository = std::make_shared<JourneyRepository>(fake.client);
        s.userId = u"u1"_s;
        journey = std::make_unique<JourneyController>(std::move(s));
        auto loaded = journey->load();
        ASSERT_TRUE(waitFor([&] { return loaded.isFinished(); }));
        // The page controller gets plain addresses of the journey, the slots, the clock and the
        // motion policy, so the fixture must keep them alive for as long as the page exists.
        JourneyPageController::Services ps;
        ps.journey = journey.get();
        ps.workspace = &workspaceSlots;
        ps.scheduler = &clock;
        // Reduced motion is switched on before the page controller exists, so a page starts with
        // it on. ThePageFollowsTheAppsMotionPolicy relies on this starting value.
        motion.setReducedMotion(true);
        ps.motion = &motion;
        page = std::make_unique<JourneyPageController>(std::move(ps));
    }
    void TearDown() override
    {
        // The base goes first because the loaded QML holds raw pointers to the controllers, which
        // are destroyed just after.
        QmlTest::TearDown();
        page.reset();
        sheet.reset();
    }

    QQuickItem *loadPage()
    {
        return load("import QtQuick\nimport Osvara.Journey\nJourneyPage {}",
                    {{u"controller"_s, QVariant::fromValue(page.get())}}, {1280, 800});
    }

    // A visible text anywhere in the window.
    bool shows(const QString &text)
    {
        // Walks the item tree depth first and stops at the first match; it is a std::function
        // because a lambda can't call itself by name. The text must be equal as a whole, so
        // "CHATS" doesn't match "Link chats from a folder". Position, clipping and opacity are not
        // looked at: a text scrolled out of view still counts as shown.
        std::function<bool(QQuickItem *)> visit = [&](QQuickItem *item) {
            if (item->isVisible() && item->property("text").toString() == text) {
                for (QQuickItem *p = item; p; p = p->parentItem())
                    if (!p->isVisible())
                        return false;
                return true;
            }
            for (QQuickItem *child : item->childItems())
                if (visit(child))
                    return true;
            return false;
        };
        return visit(window().contentItem());
    }

    void shot(const char *name)
    {
        // The folder comes from the environment, or is the temporary directory when the variable
        // is unset; shot("goal") writes journey-goal.png there.
        const QString dir = qEnvironmentVariable("OSVARA_SCREENSHOT_DIR", QDir::tempPath());
        screenshot(dir + u"/journey-"_s + QString::fromLatin1(name) + u".png"_s);
    }

    // Members are destroyed from the bottom up, so the controllers go before the clock, the motion
    // policy, the slots, the journey and the client they were built on. Keep a new dependency
    // above the controllers that use it.
    test::RouteFakeClient fake;
    std::unique_ptr<JourneyController> journey;
    chat::WorkspaceSlots workspaceSlots;
    core::MotionPolicy motion;
    // Noon UTC on the summary's "today". The chat c1 is dated 10:00 UTC that day, so its age comes
    // out as the "2h" that the goal test expects.
    test::FakeScheduler clock{QDateTime(QDate(2026, 3, 11), QTime(12, 0), Qt::UTC).toMSecsSinceEpoch()};
    std::unique_ptr<JourneyPageController> page;
    std::unique_ptr<JourneyMilestoneSheetController> sheet;
};

TEST_F(JourneyViews, TheProgressShowsTheStreakCard)
{
    ASSERT_NE(loadPage(), nullptr);
    // The 3 comes from streak.current in the summary. The wait is needed because the texts appear
    // only once the bindings have run.
    ASSERT_TRUE(waitFor([&] { return shows(u"Your progress"_s) && shows(u"3-day streak"_s); }));
    EXPECT_TRUE(shows(u"Keep your momentum going"_s));
    EXPECT_TRUE(shows(u"Launch my clothing brand"_s));
    EXPECT_TRUE(shows(u"Select a goal to see its linked work."_s));
    QQuickItem *grid = findVisual(window().contentItem(), u"journey-contribution-grid"_s);
    ASSERT_NE(grid, nullptr);
    // A screenshot taken while the page is still loading could differ from run to run, so the
    // picture waits for the page to settle.
    ASSERT_TRUE(waitFor([&] { return !page->state().loading; }));
    shot("progress");
}

// Selecting g1 needs both history answers: the month's days for the calendar and the items for the
// linked work. The test therefore waits for one text from each part before it looks at details
// such as the age and the row's name.
TEST_F(JourneyViews, AGoalShowsItsMonthAndLinkedWork)
{
    ASSERT_NE(loadPage(), nullptr);
    page->selectGoal(u"g1"_s);
    ASSERT_TRUE(waitFor([&] { return shows(u"March 2026"_s) && shows(u"Pricing research"_s); }));
    EXPECT_TRUE(shows(u"Linked work"_s));
    EXPECT_TRUE(shows(u"2h"_s));
    EXPECT_FALSE(shows(u"No linked chats yet."_s));
    EXPECT_NE(findVisual(window().contentItem(), u"linked-work-c1"_s), nullptr);
    QQuickItem *next = findVisual(window().contentItem(), u"journey-next-month"_s);
    ASSERT_NE(next, nullptr);
    ASSERT_TRUE(waitFor([&] { return !page->state().loading; }));
    // The month on show is March 2026, the month of "today", so there is no later month to step to
    // and the button must be disabled.
    EXPECT_FALSE(next->isEnabled());
    shot("goal");
}

TEST_F(JourneyViews, TheLinkedWorkPlaceholderShowsWhileTheFirstPageLoads)
{
    ASSERT_NE(loadPage(), nullptr);
    // The page's own loading has to end first; otherwise its replies could be caught by the hold
    // below and the test would not be looking at the goal's first page alone.
    ASSERT_TRUE(waitFor([&] { return !page->state().loading; }));
    // From here replies collect in the transport's held list, which freezes the view between
    // request and answer for as long as the test needs.
    fake.transport->hold = true;
    page->selectGoal(u"g1"_s);
    QQuickItem *placeholder = findVisual(window().contentItem(), u"linked-work-loading"_s);
    ASSERT_NE(placeholder, nullptr);
    ASSERT_TRUE(waitFor([&] { return placeholder->isVisible(); }));
    // An unanswered request must not look like an empty result, so the empty text has to stay away
    // while the placeholder is up.
    EXPECT_FALSE(shows(u"No linked chats yet."_s));
    shot("loading");
    // The hold is lifted before the waiting replies are let go, so a request that one of them sets
    // off isn't held in turn. The loop looks at the list again after each release instead of
    // counting once.
    fake.transport->hold = false;
    while (!fake.transport->held.empty())
        fake.transport->release(0);
    ASSERT_TRUE(waitFor([&] { return !placeholder->isVisible(); }));
}

// Goes through the sheet as a user would: open it from the goal's menu action, unfold the folders,
// tap a chat, and see one PATCH and a closed dialog. It taps c1 because c2 is marked as assigned
// in the sources reply, which is where "Linked to another goal" comes from.
TEST_F(JourneyViews, LinkWorkListsChatsAndFoldersAndLinksATappedChat)
{
    ASSERT_NE(loadPage(), nullptr);
    ASSERT_TRUE(waitFor([&] { return !page->state().loading; }));
    page->goalAction(u"g1"_s, u"link"_s);
    QObject *dialog = find<QObject>(u"journey-attach-work"_s);
    ASSERT_NE(dialog, nullptr);
    // Taps land once the dialog has finished opening.
    ASSERT_TRUE(waitFor([&] { return dialog->property("opened").toBool(); }));
    ASSERT_TRUE(waitFor([&] { return shows(u"CHATS"_s) && shows(u"Pricing research"_s); }));
    EXPECT_TRUE(shows(u"Link work"_s));
    EXPECT_TRUE(shows(u"Linked to another goal"_s));
    EXPECT_TRUE(shows(u"Link chats from a folder"_s));
    const QString note =
        u"Links current chats only. New chats in the folder won\u2019t link automatically."_s;
    EXPECT_FALSE(shows(note));
    EXPECT_FALSE(shows(u"Brand"_s)) << "folders wait for their row to open";
    QQuickItem *toggle = findVisual(window().contentItem(), u"journey-attach-folders-toggle"_s);
    ASSERT_NE(toggle, nullptr);
    // The tap point is worked out from the item's size, so a row that has no height yet would give
    // a point on its edge.
    ASSERT_TRUE(waitFor([&] { return toggle->isVisible() && toggle->height() > 0; }));
    // Rendering the frame lays the dialog out, so the rows are where a tap finds them.
    shot("link-work-closed-folders");
    // The middle of the row is mapped to scene coordinates, which are the window's own; a row 40
    // high is hit 20 below its top wherever the dialog has placed it.
    QTest::mouseClick(&window(), Qt::LeftButton, {},
                      toggle->mapToScene(QPointF(toggle->width() / 2, toggle->height() / 2)).toPoint());
    auto *work = qvariant_cast<JourneyAttachWorkController *>(dialog->property("work"));
    ASSERT_NE(work, nullptr);
    // The controller's state is awaited before the texts, so a failure tells a tap that missed
    // from a list that didn't draw.
    ASSERT_TRUE(waitFor([&] { return work->state().foldersExpanded; }));
    ASSERT_TRUE(waitFor([&] { return shows(note) && shows(u"Brand"_s); }));
    shot("link-work");

    QQuickItem *chat = findVisual(window().contentItem(), u"journey-attach-chat-c1"_s);
    ASSERT_NE(chat, nullptr);
    QTest::mouseClick(&window(), Qt::LeftButton, {},
                      chat->mapToScene(QPointF(chat->width() / 2, chat->height() / 2)).toPoint());
    ASSERT_TRUE(waitFor([&] { return fake.transport->count(u"PATCH /journey/conversations/c1"_s) == 1; }));
    ASSERT_TRUE(waitFor([&] { return !shows(u"CHATS"_s); })) << "linking closes the dialog";
}

TEST_F(JourneyViews, TheSnackBarShowsTheJourneyErrorForFourSeconds)
{
    ASSERT_NE(loadPage(), nullptr);
    ASSERT_TRUE(waitFor([&] { return !page->state().loading; }));
    page->showError();
    const QString text = u"Couldn\u2019t update your journey. Please try again."_s;
    ASSERT_TRUE(waitFor([&] { return shows(text); }));
    QQuickItem *bar = findVisual(window().contentItem(), u"journey-snack"_s);
    ASSERT_NE(bar, nullptr);
    // shows() ignores size, so a bar without width would pass the text check alone.
    EXPECT_GT(bar->width(), 0);
    shot("snack");
    // Pins both sides of the boundary on the fake clock, without real waiting: one millisecond
    // before snackMs the text must still be there, and the last millisecond hides it.
    clock.advance(JourneyPageController::snackMs - 1);
    EXPECT_TRUE(shows(text));
    clock.advance(1);
    ASSERT_TRUE(waitFor([&] { return !bar->isVisible(); }));
}

// Flips the policy both ways while the page is open, since a value read once at loading would pass
// the first check but not the later ones. The placeholder is checked too, because it carries a
// reduceMotion property of its own that has to follow the page's.
TEST_F(JourneyViews, ThePageFollowsTheAppsMotionPolicy)
{
    QQuickItem *root = loadPage();
    ASSERT_NE(root, nullptr);
    EXPECT_TRUE(root->property("reduceMotion").toBool());
    motion.setReducedMotion(false);
    ASSERT_TRUE(waitFor([&] { return !root->property("reduceMotion").toBool(); }));
    QQuickItem *shimmer = findVisual(window().contentItem(), u"linked-work-loading"_s);
    ASSERT_NE(shimmer, nullptr);
    EXPECT_FALSE(shimmer->property("reduceMotion").toBool());
    motion.setReducedMotion(true);
    ASSERT_TRUE(waitFor([&] { return shimmer->property("reduceMotion").toBool(); }));
}

TEST_F(JourneyViews, TheGoalEditorAsksToMakeRoom)
{
    ASSERT_NE(loadPage(), nullptr);
    // The editor is opened through the page controller, and "Create goal" tells that it opened for
    // a new goal and not for g1.
    page->addGoal();
    ASSERT_TRUE(waitFor([&] { return shows(u"Make room for a goal."_s); }));
    EXPECT_TRUE(shows(u"Create goal"_s));
    EXPECT_TRUE(shows(u"What would you like Osvara to help you achieve?"_s));
    shot("goal-editor");
}

// Shows the sheet by itself, without the journey page. Its controller is a fixture member and not
// a local, because the view keeps a raw pointer to it until TearDown has taken the scene down. The
// 7 given with the milestone is the number that comes back in "7 consecutive days".
TEST_F(JourneyViews, TheMilestoneSheetCelebratesSevenDays)
{
    JourneyMilestoneSheetController::Services s;
    s.reduceMotion = true;
    sheet = std::make_unique<JourneyMilestoneSheetController>(
        JourneyMilestone{u"m-7"_s, QDate(2026, 3, 1), u"t"_s, 7}, std::move(s));
    ASSERT_NE(load("import QtQuick\nimport Osvara.Journey\nJourneyMilestoneSheet { width: 400 }",
                   {{u"controller"_s, QVariant::fromValue(sheet.get())}}, {440, 560}),
              nullptr);
    ASSERT_TRUE(waitFor([&] { return shows(u"7 consecutive days"_s); }));
    EXPECT_TRUE(shows(u"Share this moment"_s));
    EXPECT_TRUE(shows(u"Not now"_s));
    EXPECT_TRUE(shows(u"OSVARA"_s));
    shot("milestone");
}

using JourneyThemes = test::ThemedViewTest<JourneyViews>;

// Runs once for each theme case. The page sits inside a themed wrapper and takes its controller
// from the wrapper's root, so the controller is handed to the wrapper and not to the page.
TEST_P(JourneyThemes, ThePageWearsTheThemesPalette)
{
    QQuickItem *root =
        load(test::themedPage("import Osvara.Journey", "JourneyPageController",
                              "JourneyPage { anchors.fill: parent; controller: root.controller }"),
             {{u"controller"_s, QVariant::fromValue(page.get())}}, {1280, 800});
    ASSERT_TRUE(themed(root));
    ASSERT_TRUE(waitFor([&] { return shows(u"Your progress"_s) && !page->state().loading; }));
    expectThemedTexts({u"Journey"_s, u"Your progress"_s, u"Goals"_s, u"Launch my clothing brand"_s});
    // The goals' tool buttons lie on the ground around them, their glyphs reading on it, not on the
    // toolkit's light square.
    const QImage frame = window().grabWindow();
    for (const QString &name : {u"journey-add-goal"_s, u"journey-goal-menu-g1"_s}) {
        QQuickItem *button = findVisual(root, name);
        ASSERT_NE(button, nullptr) << name.toStdString();
        // The ground is sampled two pixels above the button's top edge, so outside it, and
        // compared with a point three pixels inside its corner. Equal colours mean that the button
        // paints no background of its own. Both points and the glyph come from one grabbed frame,
        // so nothing can change between the samples.
        const QColor ground = test::pixelOf(frame, button, {button->width() / 2, -2});
        EXPECT_EQ(test::pixelOf(frame, button, {3, 3}), ground) << name.toStdString();
        EXPECT_GE(test::contrast(test::strongestInk(frame, button, ground), ground), 3.0)
            << name.toStdString();
    }
    saveThemed(u"journey"_s);
}

// The icon tiles of the linked work and of the "Link work" sheet's chats and folders show the
// theme's pair, their glyphs reading on them.
TEST_P(JourneyThemes, TheWorkIconsWearTheThemesPairs)
{
    // The icon font, as the shell's first styled text registers it.
    shared::registerSharedFonts();
    QQuickItem *root =
        load(test::themedPage("import Osvara.Journey", "JourneyPageController",
                              "JourneyPage { anchors.fill: parent; controller: root.controller }"),
             {{u"controller"_s, QVariant::fromValue(page.get())}}, {1280, 800});
    ASSERT_TRUE(themed(root));
    ASSERT_TRUE(waitFor([&] { return shows(u"Your progress"_s) && !page->state().loading; }));
    const chat::WorkHistoryIconPresentation research =
        chat::WorkHistoryIconResolver::resolve(u"Pricing research"_s);
    // Ties the title to the rule at index 8, so a change in the rules' order or words fails here
    // and not as a puzzling colour difference further down.
    ASSERT_EQ(research, chat::WorkHistoryIconResolver::rules().at(8).presentation);
    const core::ColorTokens &tokens = core::ColorTokens::of(dark());
    // Each row's tile: its colour, a pixel of it, and its glyph's strongest stroke.
    const auto expectTile = [&](const QString &rowName, const QColor &fill, const QColor &ink) {
        SCOPED_TRACE(rowName.toStdString());
        QQuickItem *row = nullptr;
        ASSERT_TRUE(
            waitFor([&] { return (row = findVisual(window().contentItem(), rowName)) && row->isVisible(); }));
        QQuickItem *tile = findVisual(row, u"workIconTile"_s);
        ASSERT_NE(tile, nullptr);
        EXPECT_EQ(tile->property("color").value<QColor>(), fill);
        QCoreApplication::processEvents();
        const QImage frame = window().grabWindow();
        // Three pixels from the left edge at half height is inside the tile but clear of the glyph
        // in its middle. The drawn fill may be off by 1 in a channel through rounding; the glyph's
        // smoothed edges get a wider margin of 40.
        const QColor ground = test::pixelOf(frame, tile, {3, tile->height() / 2});
        EXPECT_LE(test::channelDistance(ground, fill), 1) << ground.name().toStdString();
        EXPECT_EQ(ground.lightness() < 128, dark()) << ground.name().toStdString();
        const QColor stroke = test::strongestInk(frame, tile, ground);
        EXPECT_LE(test::channelDistance(stroke, ink), 40) << stroke.name().toStdString();
        // A thin glyph's smoothed strokes fall a little short of its colour.
        EXPECT_GE(test::contrast(stroke, ground), 3.0)
            << stroke.name().toStdString() << " on " << ground.name().toStdString();
    };

    page->selectGoal(u"g1"_s);
    ASSERT_TRUE(waitFor([&] { return shows(u"Pricing research"_s) && !page->state().loading; }));
    expectTile(u"linked-work-c1"_s, research.backgroundIn(dark()), research.foregroundIn(dark()));

    page->goalAction(u"g1"_s, u"link"_s);
    QObject *dialog = find<QObject>(u"journey-attach-work"_s);
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(waitFor([&] { return dialog->property("opened").toBool(); }));
    auto *work = qvariant_cast<JourneyAttachWorkController *>(dialog->property("work"));
    ASSERT_NE(work, nullptr);
    // "CHATS" is the text that proves the sheet's list has come, because the linked work behind it
    // already shows "Pricing research".
    ASSERT_TRUE(waitFor([&] { return shows(u"CHATS"_s) && shows(u"Pricing research"_s); }));
    // The folders are opened through the controller and not by a tap, as the tap has its own test
    // and only the colours matter here.
    work->toggleFolders();
    ASSERT_TRUE(waitFor([&] { return shows(u"Brand"_s); }));
    expectTile(u"journey-attach-chat-c1"_s, research.backgroundIn(dark()), research.foregroundIn(dark()));
    expectTile(u"journey-attach-folder-f1"_s, tokens.neutral19g, tokens.violet66c);
    // Compares the two tokens themselves, with no pixels involved, so smoothing plays no part and
    // the limit can be stricter than the 3.0 used for drawn strokes. The dark pair is held to 4.2,
    // the light one to 4.5.
    EXPECT_GE(test::contrast(tokens.violet66c, tokens.neutral19g), dark() ? 4.2 : 4.5);
    saveThemed(u"journey_attach_work"_s);
}

INSTANTIATE_TEST_SUITE_P(Themes, JourneyThemes, test::themeCases(), test::themeCaseName);

} // namespace
