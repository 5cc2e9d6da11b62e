// The composer's agent part over a fake field, a fake catalog and fake lessons: the chosen agents
// follow the tokens in the text; the picker's keys (a table); adding an agent in place of its "@"
// query; an enable's three outcomes, the token going in where the query was though the user
// typed on; an agent appended from the quick actions once; the workspace's agent draft after the
// frame; and nothing edited once the part is disposed.
#include "fake_product_education.h"
#include "fake_scheduler.h"
#include "feature/chat/controller/composer/composer_agents.h"
#include "feature/chat/controller/composer_mini_app/agent_fixtures.h"
#include "feature/chat/controller/workspace_slots.h"
#include "wait.h"

#include <QSignalSpy>
#include <gtest/gtest.h>
#include <memory>

namespace osvara::chat::test {
namespace {

using namespace Qt::StringLiterals;

// The field as the composer keeps it: every replacement recorded, the part told of it as the
// composer tells it.
class FakeField final : public ComposerField {
public:
    const QString &rawText() const override { return text; }
    // The part is told before this call returns, so it handles its own edit while still inside the
    // call that made it. The record joins text and caret: "hi" with the caret at 2 is kept as
    // "hi|2".
    void replaceText(const QString &next, int caret) override
    {
        text = next;
        replaced << next + u'|' + QString::number(caret);
        // Null until the fixture has built the part, because the part needs the field first.
        if (agents)
            agents->textChanged(text, caret);
    }
    void requestFocus() override { ++focusRequests; }

    QString text;
    QStringList replaced;
    int focusRequests = 0;
    ComposerAgents *agents = nullptr;
};

// Wires the real agent part and the real picker controller to fakes. The part holds raw pointers
// to the members below, which must therefore outlive it.
class AgentsPart : public ::testing::Test {
protected:
    AgentsPart()
    {
        // One agent for each path: research can be added at once, resale opens its page instead,
        // and budget has to be enabled first.
        catalog.set({agent(u"research"_s, u"Research Assistant"_s),
                     agent(u"resale"_s, u"Resale Scout"_s, u"notEntitled"_s),
                     agent(u"budget"_s, u"Budget"_s, u"disabled"_s)});
        mentions = std::make_unique<ComposerMiniAppController>(catalog);
        ComposerAgents::Services s;
        s.mentions = mentions.get();
        s.workspace = &workspace;
        s.scheduler = &clock;
        s.education = &education;
        // Errors and hints land in one list, told apart by their prefix: "error:" for an error,
        // the title and a colon for a hint. One comparison then also proves that the other kind
        // did not appear.
        s.showError = [this](const QString &m) { toasts << u"error:"_s + m; };
        s.showHint = [this](const QString &title, const QString &m) { toasts << title + u':' + m; };
        // The page counts as open until a test resolves detailClosed, which lets a test look at
        // the focus before and after it closes.
        s.openAgentDetail = [this](const QString &packId) -> std::optional<core::Future<core::Done>> {
            opened << packId;
            return detailClosed.future();
        };
        part = std::make_unique<ComposerAgents>(field, s);
        // Closes the loop between field and part: from here on a replacement made by the part
        // comes back to it as a text change.
        field.agents = part.get();
    }
    // The controller is disposed while the part still exists, since members are destroyed only
    // after this body has run.
    ~AgentsPart() override { mentions->dispose(); }

    // The user types: the text with the caret at its end.
    void type(const QString &text)
    {
        // Written directly and not through replaceText, so that the replaced list holds the part's
        // own edits and none of the user's typing.
        field.text = text;
        part->textChanged(text, int(text.size()));
    }
    QStringList selectedIds() const
    {
        QStringList ids;
        for (const SelectedMiniApp &a : part->selected())
            ids << a.packId;
        return ids;
    }
    // The raw text holds tokens in their stored form; this gives what the user reads, such as
    // "@research".
    QString plain() const { return part->tokens().plainTextOf(field.text); }

    FakeAgentCatalog catalog;
    std::unique_ptr<ComposerMiniAppController> mentions;
    FakeField field;
    WorkspaceSlots workspace;
    osvara::test::FakeScheduler clock;
    osvara::test::FakeEducation education;
    QStringList toasts;
    QStringList opened;
    core::Promise<core::Done> detailClosed;
    // Declared last so that it is destroyed first, before the field, clock, workspace and catalog
    // it works with.
    std::unique_ptr<ComposerAgents> part;
};

// Typing "ask @res" opens the picker, and selecting research swaps the four characters "@res" for
// the token and a space, in a single replacement. The chosen agents are read from the tokens in
// the text, so there is no separate list to keep in step.
TEST_F(AgentsPart, AddingAnAgentPutsItsTokenInPlaceOfTheQueryAndTheSelectionFollowsTheText)
{
    QSignalSpy changed(part.get(), &ComposerAgents::changed);
    type(u"ask @res"_s);
    ASSERT_TRUE(part->isPickerOpen());
    EXPECT_EQ(education.calls, QStringList{u"pickerOpened"_s});
    part->select(u"research"_s);
    EXPECT_EQ(plain(), u"ask @research "_s);
    EXPECT_EQ(field.replaced.size(), 1);
    EXPECT_EQ(selectedIds(), QStringList{u"research"_s});
    EXPECT_EQ(field.focusRequests, 1);
    EXPECT_EQ(education.calls.last(), u"selected"_s);
    EXPECT_GE(changed.count(), 1);

    // The token deleted from the text takes the agent out of the next message.
    type(u"ask "_s);
    // Checked on both sides: the part's own selection and the controller's state must drop the
    // agent together.
    EXPECT_TRUE(selectedIds().isEmpty());
    EXPECT_TRUE(mentions->state().selectedMiniApps.isEmpty());
}

struct AgentKeyCase {
    const char *name;
    QString typed;
    int key;
    // Three answers: empty when the picker is closed, true when the picker used the key, and false
    // when it is open but leaves the key to the field.
    std::optional<bool> taken;
    bool pickerOpenAfter;
    QString plainAfter;
};

class AgentsPickerKeys : public AgentsPart, public ::testing::WithParamInterface<AgentKeyCase> {};

TEST_P(AgentsPickerKeys, TheOpenPickerTakesItsKeys)
{
    const AgentKeyCase &c = GetParam();
    type(c.typed);
    // The comparison is between optionals, so an empty answer does not pass for false.
    EXPECT_EQ(part->pickerKey(c.key), c.taken);
    EXPECT_EQ(part->isPickerOpen(), c.pickerOpenAfter);
    EXPECT_EQ(plain(), c.plainAfter);
}

// "@re" begins both research and resale, which leaves the picker something to move through. The
// Enter cases type the whole of "@research", which resale does not match, so the expected agent
// does not depend on the order of the rows.
INSTANTIATE_TEST_SUITE_P(
    Keys, AgentsPickerKeys,
    ::testing::Values(
        AgentKeyCase{"closedPickerTakesNothing", u"hello"_s, Qt::Key_Return, std::nullopt, false, u"hello"_s},
        AgentKeyCase{"escapeCloses", u"@re"_s, Qt::Key_Escape, true, false, u"@re"_s},
        AgentKeyCase{"downMoves", u"@re"_s, Qt::Key_Down, true, true, u"@re"_s},
        AgentKeyCase{"letterGoesToTheField", u"@re"_s, Qt::Key_A, false, true, u"@re"_s},
        AgentKeyCase{"enterAddsTheHighlighted", u"@research"_s, Qt::Key_Return, true, false, u"@research "_s},
        AgentKeyCase{"keypadEnterToo", u"@research"_s, Qt::Key_Enter, true, false, u"@research "_s}),
    [](const auto &c) { return std::string(c.param.name); });

// Enter is still taken by the picker, but it leads to the agent's page instead of a token. The
// typed query stays as it was, and the field gets its focus back only when the page's future
// resolves.
TEST_F(AgentsPart, EnterOnAnAgentThatCannotBeAddedOpensItsPage)
{
    type(u"@resale"_s);
    ASSERT_TRUE(part->isPickerOpen());
    EXPECT_EQ(part->pickerKey(Qt::Key_Return), true);
    EXPECT_EQ(opened, QStringList{u"resale"_s});
    EXPECT_FALSE(part->isPickerOpen());
    EXPECT_EQ(field.focusRequests, 0); // the page is in front
    detailClosed.resolve(core::Done{});
    // Waited for, because the continuation of the future need not run inside resolve.
    ASSERT_TRUE(osvara::test::waitFor([&] { return field.focusRequests == 1; }));
    EXPECT_EQ(plain(), u"@resale"_s);
}

struct EnableCase {
    const char *name;
    int status;
    QByteArray reply;
    QString plainAfter;
    // The full entry expected in the toast list, prefix included. Empty means that no toast may
    // appear.
    QString toast;
};

class AgentsEnable : public AgentsPart, public ::testing::WithParamInterface<EnableCase> {};

TEST_P(AgentsEnable, AnEnableEndsInTheTokenAHintOrAnError)
{
    const EnableCase &c = GetParam();
    // Put in place before the enable starts, so that a ready budget is there whenever the store's
    // answer is handled.
    catalog.refreshed = agent(u"budget"_s, u"Budget"_s, u"ready"_s);
    type(u"plan @bud"_s);
    // The request goes out at once, but its reply stays open until the test resolves it. That gap
    // is where the user's further typing falls.
    part->enable(u"budget"_s);
    EXPECT_EQ(catalog.enableRequests, QStringList{u"budget"_s});
    // The user types on while the store answers; the token replaces only the query.
    type(u"plan @bud and more"_s);
    catalog.enableReply.resolve(storeReply(c.status, c.reply));
    // The controller being free again does not yet mean that the part has acted. The second wait
    // looks for a visible result: focus after a success, a toast after the other two outcomes.
    ASSERT_TRUE(osvara::test::waitFor([&] { return !mentions->state().busyPackId; }));
    ASSERT_TRUE(osvara::test::waitFor([&] { return !toasts.isEmpty() || field.focusRequests > 0; }));
    EXPECT_EQ(plain(), c.plainAfter);
    // An empty expectation becomes an empty list, not a list holding one empty string, which would
    // never match.
    EXPECT_EQ(toasts, c.toast.isEmpty() ? QStringList() : QStringList{c.toast});
}

// In the first case "@bud" inside "plan @bud and more" becomes the token, and the space the user
// typed after it serves as the separator, so none is added. The queued and failed cases leave the
// text alone and differ in the toast.
INSTANTIATE_TEST_SUITE_P(
    Outcomes, AgentsEnable,
    ::testing::Values(EnableCase{"selected", 200, R"({"ok":true})", u"plan @budget and more"_s, {}},
                      EnableCase{
                          "pending", 202, R"({"operation":{"state":"queued"}})", u"plan @bud and more"_s,
                          u"Enabling Agent:Budget is being enabled. You can add it when it is ready."_s},
                      EnableCase{"failed", 500, R"({"message":"no"})", u"plan @bud and more"_s,
                                 u"error:Could not enable Budget. Open setup to continue."_s}),
    [](const auto &c) { return std::string(c.param.name); });

// An unknown agent returns false and edits nothing. The two trailing spaces of "draft  " shrink to
// one before the token. A second append of the same agent returns true without another edit, yet
// the lessons hear "selected" both times.
TEST_F(AgentsPart, AnAgentFromTheQuickActionsIsAppendedOnce)
{
    type(u"draft  "_s);
    EXPECT_FALSE(part->append(u"nobody"_s));
    EXPECT_TRUE(field.replaced.isEmpty());
    EXPECT_TRUE(part->append(u"research"_s));
    EXPECT_EQ(plain(), u"draft @research "_s);
    EXPECT_TRUE(part->append(u"research"_s));
    EXPECT_EQ(field.replaced.size(), 1);
    EXPECT_EQ(education.calls.filter(u"selected"_s).size(), 2);
}

// The draft waits for the scheduler, so nothing is edited until the clock moves, even by zero. Its
// text is trimmed and set below what the user had typed, after a blank line. Once used, it is
// removed from the workspace so that it cannot go in twice.
TEST_F(AgentsPart, TheWorkspacesAgentDraftGoesInAfterTheFrame)
{
    part->bindDrafts();
    type(u"hello"_s);
    SelectedMiniApp research;
    research.packId = u"research"_s;
    research.name = u"Research Assistant"_s;
    workspace.setPendingMiniAppComposerDraft(PendingMiniAppComposerDraft{research, u"  find sources  "_s});
    EXPECT_TRUE(field.replaced.isEmpty());
    clock.advance(0);
    EXPECT_EQ(plain(), u"hello\n\n@research find sources"_s);
    EXPECT_EQ(field.focusRequests, 1);
    EXPECT_FALSE(workspace.pendingMiniAppComposerDraft().has_value());
}

// Leaves two pieces of work open, an enable and a draft, disposes the part and then lets both
// finish. Neither may reach the field, and direct calls must do nothing either.
TEST_F(AgentsPart, ADisposedPartEditsNothing)
{
    part->bindDrafts();
    type(u"plan @bud"_s);
    part->enable(u"budget"_s);
    SelectedMiniApp research;
    research.packId = u"research"_s;
    workspace.setPendingMiniAppComposerDraft(PendingMiniAppComposerDraft{research, {}});
    part->dispose();
    // Created after dispose, so that signals from the typing and the enable above do not count.
    QSignalSpy changed(part.get(), &ComposerAgents::changed);
    catalog.refreshed = agent(u"budget"_s, u"Budget"_s, u"ready"_s);
    catalog.enableReply.resolve(storeReply(200, R"({"ok":true})"));
    clock.advance(0);
    // The controller is not disposed and still handles the reply. Waiting for it proves that the
    // answer has come in; otherwise the empty results below could just mean that it was too early.
    ASSERT_TRUE(osvara::test::waitFor([&] { return !mentions->state().busyPackId; }));
    QCoreApplication::processEvents();
    part->select(u"research"_s);
    // Returns false for an agent that could be added before, so the caller learns that nothing
    // happened.
    EXPECT_FALSE(part->append(u"research"_s));
    EXPECT_TRUE(field.replaced.isEmpty());
    EXPECT_EQ(field.focusRequests, 0);
    EXPECT_TRUE(toasts.isEmpty());
    EXPECT_EQ(changed.count(), 0);
}

} // namespace
} // namespace osvara::chat::test
