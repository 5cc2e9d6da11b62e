// The journey page's controller over a fake transport and a clock the test moves: the empty-list
// line waits for the first page, the month buttons, the newest history fetch wins, "Not yet"
// sends nothing, the goal editor refuses a 161st character, and the shell's goal selection.
#include "fake_scheduler.h"
#include "feature/chat/controller/workspace_slots.h"
#include "feature/journey/view/journey_goal_choice_controller.h"
#include "feature/journey/view/journey_goal_editor_controller.h"
#include "feature/journey/view/journey_page_controller.h"
#include "route_fake_transport.h"
#include "wait.h"

#include <QJsonDocument>
#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace osvara;
using namespace osvara::journey;
using namespace Qt::StringLiterals;
using osvara::test::waitFor;

namespace {

// Feeds the page, goal editor and goal choice canned replies and checks their state and the
// requests they send. The summary is loaded once in SetUp, and the controllers share that one
// JourneyController, so g1 (active) and g2 (achieved) are known before a test begins. Selecting a
// goal starts two requests, one for the month's days and one for the linked chats. Tests that care
// about timing hold these in the transport and release them by index, in an order of their
// choosing.
constexpr const char *kPageSummary =
    R"({"data":{"enabled":true,"today":"2026-03-11","trackingStartDay":"2026-02-01","streak":{"current":3},
        "goals":[{"id":"g1","title":"Launch my clothing brand","status":"active"},
                 {"id":"g2","title":"Run a marathon","status":"achieved"}]}})";

class JourneyPage : public ::testing::Test {
protected:
    void SetUp() override
    {
        fake.transport->routes[u"GET /journey"_s] = test::RouteReply::json(kPageSummary);
        // Both kinds of history request share one path, and only the month parameter tells them
        // apart: with it the reply holds days and counts, without it the list of linked chats.
        // Other paths return nullopt, which leaves them without an answer from here.
        fake.transport->responder = [this](const core::HttpRequest &r) -> std::optional<test::RouteReply> {
            if (r.path != u"/journey/history"_s)
                return std::nullopt;
            if (r.query.hasQueryItem(u"month"_s))
                return test::RouteReply::json(
                    R"({"data":{"days":["2026-03-02"],"counts":{"2026-03-02":2}}})");
            // The member is read when a request arrives, so a test can change the reply after
            // SetUp.
            return test::RouteReply::json(workReply.constData());
        };
        JourneyController::Services s;
        s.repository = std::make_shared<JourneyRepository>(fake.client);
        s.userId = u"u1"_s;
        journey = std::make_unique<JourneyController>(std::move(s));
        auto loaded = journey->load();
        ASSERT_TRUE(waitFor([&] { return loaded.isFinished(); }));
    }

    std::unique_ptr<JourneyPageController> page()
    {
        JourneyPageController::Services s;
        s.journey = journey.get();
        s.workspace = &workspaceSlots;
        s.scheduler = &clock;
        return std::make_unique<JourneyPageController>(std::move(s));
    }

    qsizetype sent(const QString &method, const QString &path) const
    {
        return fake.transport->count(method + u' ' + path);
    }

    test::RouteFakeClient fake;
    std::unique_ptr<JourneyController> journey;
    chat::WorkspaceSlots workspaceSlots;
    // Noon UTC on the summary's "today", so labels such as "1m" come out the same on every run.
    test::FakeScheduler clock{QDateTime(QDate(2026, 3, 11), QTime(12, 0), Qt::UTC).toMSecsSinceEpoch()};
    QByteArray workReply = R"({"data":{"items":[],"nextOffset":null}})";
};

TEST_F(JourneyPage, NoLinkedChatsShowsOnlyAfterTheFirstPageWasRead)
{
    auto p = page();
    EXPECT_TRUE(p->state().showProgress);
    EXPECT_EQ(p->state().streakTitle, u"3-day streak"_s);
    // Holding starts before the selection; otherwise the replies could arrive before the loading
    // state is checked.
    fake.transport->hold = true;
    p->selectGoal(u"g1"_s);
    EXPECT_FALSE(p->state().showProgress);
    EXPECT_EQ(p->state().goalTitle, u"Launch my clothing brand"_s);
    EXPECT_EQ(p->state().monthLabel, u"March 2026"_s);
    EXPECT_TRUE(p->state().loading);
    EXPECT_FALSE(p->state().showNoLinkedWork);
    EXPECT_TRUE(p->state().showWorkPlaceholder);
    ASSERT_TRUE(waitFor([&] { return fake.transport->held.size() == 2; }));
    // A released request leaves the list and the next one moves down, so index 0 twice releases
    // both.
    fake.transport->release(0);
    fake.transport->release(0);
    fake.transport->hold = false;
    ASSERT_TRUE(waitFor([&] { return !p->state().loading; }));
    EXPECT_TRUE(p->state().showNoLinkedWork);
    EXPECT_FALSE(p->state().showWorkPlaceholder);
    const auto &cells = p->state().strip.strip.cells;
    // The cells start at 1 March, so index 1 is the 2nd, whose count of 2 gives shade 2.
    EXPECT_EQ(cells.at(1).shade, 2) << "2026-03-02 had two messages";
}

TEST_F(JourneyPage, NextMonthIsOffOnTodaysMonthAndOnAfterGoingBack)
{
    auto p = page();
    p->selectGoal(u"g1"_s);
    ASSERT_TRUE(waitFor([&] { return !p->state().loading; }));
    // The summary's today is 11 March 2026, so March is the last month to show, while tracking
    // from 1 February leaves one month to go back to.
    EXPECT_FALSE(p->state().canNextMonth);
    EXPECT_TRUE(p->state().canPreviousMonth);
    p->moveMonth(-1);
    // The label changes at once, before the reply for that month is in.
    EXPECT_EQ(p->state().monthLabel, u"February 2026"_s);
    EXPECT_FALSE(p->state().canPreviousMonth) << "a fetch is running";
    ASSERT_TRUE(waitFor([&] { return !p->state().loading; }));
    EXPECT_TRUE(p->state().canNextMonth);
    const auto months = [&] {
        QStringList out;
        // Only requests that carry both a month and goal g1 count, so a month fetched for anything
        // else cannot satisfy the check.
        for (const auto &r : fake.transport->requests)
            if (r.query.hasQueryItem(u"month"_s) && r.query.queryItemValue(u"goalId"_s) == u"g1"_s)
                out << r.query.queryItemValue(u"month"_s);
        return out;
    };
    EXPECT_TRUE(months().contains(u"2026-02"_s));
}

TEST_F(JourneyPage, TheNewestFetchWins)
{
    auto p = page();
    fake.transport->hold = true;
    p->selectGoal(u"g1"_s);
    ASSERT_TRUE(waitFor([&] { return fake.transport->held.size() == 2; }));
    p->selectGoal(u"g2"_s);
    // The held list is now g1's month and chats at 0 and 1, then g2's at 2 and 3.
    ASSERT_TRUE(waitFor([&] { return fake.transport->held.size() == 4; }));
    // The newer fetch answers first with one item; the older one then answers with another.
    fake.transport->release(2);
    fake.transport->release(
        2,
        test::RouteReply::json(
            R"({"data":{"items":[{"id":"c2","title":"Training plan","date":"2026-03-11T11:58:30Z"}],"nextOffset":null}})"));
    fake.transport->hold = false;
    ASSERT_TRUE(waitFor([&] { return p->linkedWork()->rows().size() == 1; }));
    // The outdated g1 pair is still at 0 and 1 and is answered last, in the same way.
    fake.transport->release(0);
    fake.transport->release(
        0,
        test::RouteReply::json(
            R"({"data":{"items":[{"id":"c1","title":"Old","date":"2026-03-01T10:00:00Z"}],"nextOffset":3}})"));
    ASSERT_TRUE(waitFor([&] { return !p->state().loading; }));
    ASSERT_EQ(p->linkedWork()->rows().size(), 1);
    EXPECT_EQ(p->linkedWork()->rows().at(0).id, u"c2"_s);
    // 11:58:30 is 90 seconds before the clock's noon, which is shown as one whole minute.
    EXPECT_EQ(p->linkedWork()->rows().at(0).values.value(u"dateLabel"_s).toString(), u"1m"_s);
    // The late g1 reply had a nextOffset of 3, so a visible "load more" would mean that its paging
    // had leaked into g2.
    EXPECT_FALSE(p->state().showLoadMore);
    EXPECT_EQ(journey->cachedGoalWork(u"g2"_s).value_or(QList<JourneyWork>{}).size(), 1);
}

TEST_F(JourneyPage, NotYetSendsNothingAndTheShellsSelectionIsFollowed)
{
    auto p = page();
    QSignalSpy asked(p.get(), &JourneyPageController::confirmAchievedRequested);
    // Marking a goal achieved only emits a question; the request waits for confirmAchieved with
    // true.
    p->goalAction(u"g1"_s, u"achieved"_s);
    ASSERT_EQ(asked.size(), 1);
    p->confirmAchieved(u"g1"_s, false);
    EXPECT_EQ(sent(u"PATCH"_s, u"/journey/goals/g1"_s), 0);
    p->confirmAchieved(u"g1"_s, true);
    // Waiting for exactly one PATCH also covers the refusal before it: had that sent one late, the
    // count would pass 1.
    ASSERT_TRUE(waitFor([&] { return sent(u"PATCH"_s, u"/journey/goals/g1"_s) == 1; }));
    EXPECT_EQ(fake.transport->requests.back().json->toObject().value(u"status"_s), u"achieved"_s);

    // The page follows the shell's slot directly, so the new goal is there without a wait, and its
    // status label comes from the loaded summary.
    workspaceSlots.setDesktopGoalSelection(u"g2"_s);
    EXPECT_EQ(p->state().goalId, u"g2"_s);
    EXPECT_EQ(p->state().goalStatusLabel, u"Achieved"_s);
    workspaceSlots.setDesktopGoalSelection(std::nullopt);
    EXPECT_EQ(p->state().goalId, u"g2"_s) << "a selection of none is ignored";
    p->selectGoal(u"gone"_s);
    EXPECT_TRUE(p->state().showProgress) << "a goal missing from the summary shows the progress";
}

TEST_F(JourneyPage, SearchingIgnoresCaseAndBlanks)
{
    auto p = page();
    // A query of blanks filters nothing, so both goals stay listed.
    p->setQuery(u"  "_s);
    EXPECT_EQ(p->goals()->rows().size(), 2);
    p->setQuery(u"MARATHON"_s);
    ASSERT_EQ(p->goals()->rows().size(), 1);
    EXPECT_EQ(p->goals()->rows().at(0).id, u"g2"_s);
}

TEST_F(JourneyPage, TheGoalEditorRefusesThe161stCharacterAndSendsTheTitleTrimmed)
{
    auto p = page();
    // The caller owns the returned editor. An empty id opens it for a new goal, and a known id
    // opens it to rename that goal, filled with the current title.
    std::unique_ptr<JourneyGoalEditorController> e(p->newGoalEditor(QString()));
    EXPECT_EQ(e->heading(), u"Make room for a goal."_s);
    EXPECT_TRUE(e->text().isEmpty()) << "the user has goals: no suggestion";
    e->setText(QString(160, u'a'));
    EXPECT_EQ(e->text().size(), 160);
    // One character over the limit must not lengthen the text. Only the size is compared, so this
    // does not settle which text is kept.
    e->setText(QString(161, u'b'));
    EXPECT_EQ(e->text().size(), 160);
    e->setText(u"   "_s);
    EXPECT_FALSE(e->canSave());
    e->setText(u"  Write a book  "_s);
    ASSERT_TRUE(e->canSave());
    QSignalSpy done(e.get(), &JourneyGoalEditorController::done);
    e->save();
    // The button changes inside save(), before any reply, so this is read without a wait.
    EXPECT_EQ(e->buttonText(), u"Saving\u2026"_s);
    ASSERT_TRUE(waitFor([&] { return done.size() == 1; }));
    EXPECT_EQ(fake.transport->count(u"POST /journey/goals"_s), 1);
    for (const auto &r : fake.transport->requests) {
        if (r.path == u"/journey/goals"_s) {
            EXPECT_EQ(r.json->toObject().value(u"title"_s), u"Write a book"_s);
        }
    }

    // The 500 reply makes the rename fail. The title is left unchanged, so the error also shows
    // that save() sends it anyway.
    fake.transport->routes[u"PATCH /journey/goals/g1"_s] = test::RouteReply::json("{}", 500);
    std::unique_ptr<JourneyGoalEditorController> rename(p->newGoalEditor(u"g1"_s));
    EXPECT_EQ(rename->heading(), u"Rename your goal"_s);
    EXPECT_EQ(rename->text(), u"Launch my clothing brand"_s);
    rename->save();
    ASSERT_TRUE(waitFor([&] { return !rename->saving(); }));
    EXPECT_EQ(rename->error(), u"Couldn\u2019t save your goal. Try again."_s);
}

TEST_F(JourneyPage, AddingAGoalFromTheChoiceLeavesTheChatUnlinked)
{
    int reloads = 0;
    auto reload = [&] {
        ++reloads;
        return core::Future<bool>::ready(true);
    };
    // The blank in the chat id is deliberate: it has to be escaped in the request path, where "c
    // 1" becomes "c%201".
    JourneyGoalChoiceController choice(journey.get(), u"c 1"_s, u"  Pricing  "_s, reload);
    EXPECT_EQ(choice.chatTitle(), u"Pricing"_s);
    ASSERT_TRUE(waitFor([&] { return choice.ready(); }));
    ASSERT_EQ(choice.goals()->rows().size(), 1) << "only active goals";
    QSignalSpy edit(&choice, &JourneyGoalChoiceController::editGoalRequested);
    QSignalSpy finished(&choice, &JourneyGoalChoiceController::finished);
    // "add" and "remove" are ids with a meaning of their own beside the goal ids. "add" asks for
    // the editor and does not finish the choice; saving in that editor does.
    choice.choose(u"add"_s);
    ASSERT_EQ(edit.size(), 1);
    JourneyGoalEditorController *editor = choice.newGoalEditor();
    editor->setText(u"Open a shop"_s);
    editor->save();
    ASSERT_TRUE(waitFor([&] { return finished.size() == 1; }));
    EXPECT_EQ(fake.transport->count(u"POST /journey/goals"_s), 1);
    for (const auto &r : fake.transport->requests)
        EXPECT_FALSE(r.path.startsWith(u"/journey/conversations"_s)) << "the chat stays unlinked";

    choice.choose(u"remove"_s);
    ASSERT_TRUE(waitFor([&] { return finished.size() == 2; }));
    // Both paths have finished but the count is 1: removing the link reloads, while adding a goal,
    // which changes no chat, does not.
    EXPECT_EQ(reloads, 1);
    // The goal was created with a POST, so the first PATCH found is the one that unlinks the chat.
    const auto it = std::find_if(fake.transport->requests.begin(), fake.transport->requests.end(),
                                 [](const auto &r) { return r.method == "PATCH"; });
    ASSERT_NE(it, fake.transport->requests.end());
    const auto &patch = *it;
    EXPECT_EQ(patch.path, u"/journey/conversations/c%201"_s);
    // The key has to be sent as an explicit null. QJsonObject gives an undefined value for a
    // missing key, and isNull() is false for that.
    EXPECT_TRUE(patch.json->toObject().value(u"goalId"_s).isNull());
}

TEST(JourneyGoalEditorCut, KeepsASurrogatePairWhole)
{
    // The emoji takes two UTF-16 units, so the text is 159 + 2 = 161 long. Cutting at 160 would
    // keep half of the pair, so the whole pair goes and 159 remain.
    const QString text = QString(159, u'a') + QString::fromUcs4(U"\U0001F525", 1);
    EXPECT_EQ(JourneyGoalEditorController::cut(text).size(), 159);
}

} // namespace
