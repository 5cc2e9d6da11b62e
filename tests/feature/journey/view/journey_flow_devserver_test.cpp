// The journey's dialogs and page against the stand-in backend, as a user goes through them: a
// goal made in the editor, a chat linked from the sidebar's goal choice, another from "Link work",
// both listed under the goal's linked work, and one opened from there into Work.
#include "dev_server_session.h"
#include "dev_server_suite.h"
#include "feature/journey/journey_controller.h"
#include "feature/journey/view/journey_attach_work_controller.h"
#include "feature/journey/view/journey_goal_choice_controller.h"
#include "feature/journey/view/journey_goal_editor_controller.h"
#include "feature/journey/view/journey_page_controller.h"
#include "session_env.h"
#include "wait.h"

#include <QJsonArray>
#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace osvara;
using namespace osvara::journey;
using namespace Qt::StringLiterals;
using osvara::test::waitFor;

namespace {

// Drives the journey's controllers over HTTP against a test server and checks most steps from both
// sides: the controller's own signals and state, and what the server then holds. SetUp signs in
// and loads the journey first, because the editor and the dialogs work from that loaded controller
// and its snapshot. The long test is one chain: the goal id found after saving feeds the sidebar
// choice, the link dialog and the page, so an early step that fails ends it. Replies arrive
// asynchronously, so each action is followed by a wait before its result is read.
class JourneyFlowDevServer : public test::DevServerSuite<> {
protected:
    void SetUp() override
    {
        DevServerSuite::SetUp();
        test::connectWithSession(*client, *server);
        email =
            QString::fromLatin1(::testing::UnitTest::GetInstance()->current_test_info()->name()).toLower() +
            u"@example.com"_s;
        const QString userId =
            test::signIn(*server, email).value(u"user"_s).toObject().value(u"id"_s).toString();
        JourneyController::Services c;
        c.repository = std::make_shared<JourneyRepository>(client);
        c.userId = userId;
        journey = std::make_unique<JourneyController>(std::move(c));
        auto loaded = journey->load();
        // A finished load may still have failed, so the snapshot is asserted separately. A fatal
        // failure in SetUp makes GoogleTest skip the test body, which dereferences the snapshot
        // without checking.
        ASSERT_TRUE(waitFor([&] { return loaded.isFinished(); }));
        ASSERT_TRUE(journey->state().snapshot);
    }

    // Makes the chat through the server's control route, past the journey controller, so a dialog
    // can offer it only after asking the server. The id is empty if the reply carries none.
    QString newChat(const QString &title)
    {
        return server->post(u"/__control/journey"_s, {{u"email"_s, email}, {u"conversation"_s, title}})
            .value(u"conversationId"_s)
            .toString();
    }
    // Reads the server's own record for this user: "links" maps a chat id to its goal id, and
    // "events" is an array. Asserting on it shows that a change reached the server and not just
    // the local state.
    QJsonObject held() { return server->get(u"/__control/journey?email="_s + email); }

    test::SessionEnv env;
    std::shared_ptr<core::HttpClient> client = std::make_shared<core::HttpClient>();
    std::unique_ptr<JourneyController> journey;
    QString email;
};

TEST_F(JourneyFlowDevServer, AGoalTakesAChatFromTheSidebarAndOneFromLinkWorkAndOpensItInWork)
{
    // The goal editor makes the goal.
    JourneyGoalEditorController editor(journey.get(), std::nullopt, journey->state().snapshot);
    // The spy has to exist before save(), since it records only signals sent after it is
    // connected.
    QSignalSpy saved(&editor, &JourneyGoalEditorController::done);
    editor.setText(u"  Open a shop  "_s);
    editor.save();
    ASSERT_TRUE(waitFor([&] { return saved.size() == 1; }));
    QString goalId;
    // The lookup uses the title without the typed blanks, so it also proves that the editor
    // trimmed them.
    for (const JourneyGoal &g : journey->state().snapshot->goals)
        if (g.title == u"Open a shop"_s)
            goalId = g.id;
    ASSERT_FALSE(goalId.isEmpty()) << "the summary after saving holds the goal";

    // The sidebar's "Change linked goal" on one chat.
    const QString plan = newChat(u"Shop plan"_s);
    int reloads = 0;
    JourneyGoalChoiceController choice(journey.get(), plan, u"Shop plan"_s, [&] {
        ++reloads;
        return core::Future<bool>::ready(true);
    });
    ASSERT_TRUE(waitFor([&] { return choice.ready(); }));
    bool offered = false;
    for (const auto &row : choice.goals()->rows())
        offered = offered || row.id == goalId;
    ASSERT_TRUE(offered) << "the new goal is offered";
    QSignalSpy chosen(&choice, &JourneyGoalChoiceController::finished);
    QSignalSpy failed(&choice, &JourneyGoalChoiceController::failed);
    choice.choose(goalId);
    ASSERT_TRUE(waitFor([&] { return chosen.size() == 1; }));
    EXPECT_EQ(failed.size(), 0);
    // One choice runs the reload callback exactly once, and by the time finished is emitted it has
    // already been called.
    EXPECT_EQ(reloads, 1);
    EXPECT_EQ(held().value(u"links"_s).toObject().value(plan).toString(), goalId);

    // "Link work" offers the other chat, not the linked one, and links it at once.
    const QString logo = newChat(u"Logo sketches"_s);
    JourneyAttachWorkController attach(journey.get(), goalId, u"Open a shop"_s);
    attach.start();
    ASSERT_TRUE(waitFor([&] { return !attach.state().busy; }));
    QStringList offeredChats;
    for (const auto &row : attach.chats()->rows())
        offeredChats << row.id;
    EXPECT_TRUE(offeredChats.contains(logo));
    EXPECT_FALSE(offeredChats.contains(plan)) << "a chat of this goal is not offered again";
    QSignalSpy attached(&attach, &JourneyAttachWorkController::attached);
    attach.attach(logo, false);
    ASSERT_TRUE(waitFor([&] { return attached.size() == 1; }));
    EXPECT_EQ(held().value(u"links"_s).toObject().value(logo).toString(), goalId);

    // The page lists both under the goal and opens one into Work.
    QStringList opened;
    JourneyPageController::Services ps;
    ps.journey = journey.get();
    ps.openInWork = [&](const QString &id) { opened << id; };
    JourneyPageController page(std::move(ps));
    page.selectGoal(goalId);
    // The row count is part of the wait: an idle page alone would not show that both linked chats
    // have arrived.
    ASSERT_TRUE(waitFor([&] { return !page.state().loading && page.linkedWork()->rows().size() == 2; }));
    QStringList listed;
    for (const auto &row : page.linkedWork()->rows())
        listed << row.id;
    EXPECT_TRUE(listed.contains(plan) && listed.contains(logo));
    page.openWork(plan);
    ASSERT_TRUE(waitFor([&] { return opened.size() == 1; }));
    EXPECT_EQ(opened.first(), plan);
    // The resumed event reaches the server apart from the openInWork call, so the server's record
    // is fetched again on each try until an entry matches both the event name and the chat.
    ASSERT_TRUE(waitFor(
        [&] {
            for (const QJsonValue e : held().value(u"events"_s).toArray())
                if (e.toObject().value(u"event"_s) == u"work_resumed"_s &&
                    e.toObject().value(u"conversationId"_s) == plan)
                    return true;
            return false;
        },
        5000));
}

TEST_F(JourneyFlowDevServer, ADeletedChatIsNotOpenedAndSaysSo)
{
    QStringList opened;
    JourneyPageController::Services ps;
    ps.journey = journey.get();
    ps.openInWork = [&](const QString &id) { opened << id; };
    JourneyPageController page(std::move(ps));
    // No chat with this id was made for the account, so the open has to fail.
    page.openWork(u"gone"_s);
    // The message marks the end of the attempt. Checking the opened list before it appeared would
    // prove nothing, as the list starts empty.
    ASSERT_TRUE(waitFor([&] { return !page.state().snack.isEmpty(); }));
    EXPECT_EQ(page.state().snack, u"Couldn\u2019t update your journey. Please try again."_s);
    EXPECT_TRUE(opened.isEmpty());
}

} // namespace
