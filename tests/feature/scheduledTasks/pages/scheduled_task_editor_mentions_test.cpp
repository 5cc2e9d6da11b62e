// The task editor's "@" agents over a fake agent store: the panel's header and body, adding an
// agent with its blanks, a deleted token leaving the selection, enabling, the agent's page, Escape,
// the panel's place and the ids the save lists.
#include "composer_mini_app/agent_fixtures.h"
#include "fake_scheduler.h"
#include "feature/scheduledTasks/view/scheduled_task_editor_controller.h"
#include "wait.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace osvara::scheduled {
namespace {

using chat::test::agent;
using chat::test::FakeAgentCatalog;
using chat::test::storeReply;

constexpr qint64 mentionsStart = 1'767'268'800'000; // 2026-01-01T12:00:00Z

// Each test gets one new-task editor wired to a fake catalog. Callbacks and signals are written
// into the lists below, and the tests compare those lists with the editor's state.
class ScheduledTaskEditorMentionsTest : public ::testing::Test {
protected:
    test::FakeScheduler clock{mentionsStart};
    std::shared_ptr<FakeAgentCatalog> catalog = std::make_shared<FakeAgentCatalog>();
    QStringList errors;
    QList<std::pair<QString, QString>> hints;
    QList<std::optional<ScheduledTaskDraft>> answers;
    // The text and caret of each textReplaced signal. Plain typing through editPrompt is not
    // expected to add an entry here, so an empty list shows that the editor did not rewrite the
    // field.
    QList<std::pair<QString, int>> replaced;
    QList<std::pair<QString, QVariantMap>> agentPages;
    int focusRequests = 0;
    // Declared last so that it is destroyed first, while the clock, the catalog and the lists its
    // callbacks write to still exist.
    std::unique_ptr<ScheduledTaskEditorController> editor;

    void SetUp() override
    {
        // One agent for each kind of row: two that can be added, one disabled that offers Enable,
        // and one not entitled that offers View. The panel cases count their matches against these
        // four names, so another agent here can change those counts.
        catalog->set({agent(u"research"_s, u"Research Assistant"_s), agent(u"calendar"_s, u"Calendar"_s),
                      agent(u"budget"_s, u"Budget"_s, u"disabled"_s),
                      agent(u"notes"_s, u"Notes"_s, u"notEntitled"_s)});
        ScheduledTaskEditorController::Services s;
        s.clock = &clock;
        s.zone = QTimeZone(QByteArrayLiteral("UTC"));
        s.showError = [this](const QString &m) { errors << m; };
        s.showHint = [this](const QString &title, const QString &m) { hints.append({title, m}); };
        s.agents = catalog;
        editor = std::make_unique<ScheduledTaskEditorController>(
            std::nullopt, s, [this](const std::optional<ScheduledTaskDraft> &d) { answers << d; });
        // The lambdas have no context object, so these connections last as long as the editor,
        // which dies before the members they capture.
        QObject::connect(editor.get(), &ScheduledTaskEditorController::textReplaced,
                         [this](const QString &text, int caret) {
                             replaced.append({text, caret});
                         });
        QObject::connect(editor.get(), &ScheduledTaskEditorController::focusRequested,
                         [this] { ++focusRequests; });
        QObject::connect(editor.get(), &ScheduledTaskEditorController::agentPageRequested,
                         [this](const QString &route, const QVariantMap &argument) {
                             agentPages.append({route, argument});
                         });
    }

    // Types the text with the caret at its end, or at `caret`.
    void type(const QString &text, int caret = -1)
    {
        // The text is the whole content of the field, not an addition to it. Tests that type on
        // pass promptText() plus the new part, which keeps the tokens already there.
        editor->editPrompt(text, caret < 0 ? int(text.size()) : caret);
    }
    // Finds the character that stands for an added agent. In the raw prompt a mention is a single
    // QChar, and plainTextOf turns it into "@" plus the pack id; the search compares that form and
    // gives an empty string when the agent is not in the prompt.
    QString token(const QString &packId) const
    {
        for (const QChar c : editor->promptText())
            if (editor->plainTextOf(QString(c)) == u"@"_s + packId)
                return QString(c);
        return {};
    }
};

// One typed text and the panel expected for it. The rows are those visible at once and the matches
// are all the agents found, so the two differ when the list scrolls. For a closed panel the
// columns after open are not checked.
struct PanelCase {
    const char *name;
    const char *text;
    bool open;
    const char *title;
    const char *body;
    int rows;
    bool scrolls;
    int matches;
};

class ScheduledEditorPanel : public ScheduledTaskEditorMentionsTest,
                             public testing::WithParamInterface<PanelCase> {};

TEST_P(ScheduledEditorPanel, HeaderAndBodyFollowTheTypedWord)
{
    const PanelCase &c = GetParam();
    type(QString::fromUtf8(c.text));
    const ScheduledTaskEditorState &s = editor->state();
    EXPECT_EQ(s.pickerOpen, c.open);
    if (!c.open)
        return;
    EXPECT_EQ(s.pickerTitle, QString::fromUtf8(c.title));
    EXPECT_EQ(s.pickerBody, QString::fromLatin1(c.body));
    EXPECT_EQ(s.pickerRows, c.rows);
    EXPECT_EQ(s.pickerScrolls, c.scrolls);
    // With rows the height grows by one row height each; without rows the body is a box of fixed
    // height. The visible rows count here, not the matches, so four matches give the height of
    // three rows.
    EXPECT_EQ(s.pickerHeight, ScheduledTaskEditorController::panelHeaderHeight +
                                  (c.rows > 0 ? c.rows * ScheduledTaskEditorController::panelRowHeight
                                              : ScheduledTaskEditorController::panelBoxHeight));
    EXPECT_EQ(editor->mentionRows()->count(), c.matches);
}

// A bare "@" matches all four agents but shows three, hence the scrolling. "@ar" finds Research
// Assistant and Calendar, so a match may lie inside a name and not just at its start. In
// "mail@cal" the "@" follows a letter, which opens nothing.
INSTANTIATE_TEST_SUITE_P(
    Cases, ScheduledEditorPanel,
    testing::Values(PanelCase{"atTheStart", "@", true, "Add a Agent", "rows", 3, true, 4},
                    PanelCase{"afterABlank", "Summarise @cal", true, "Agents for “cal”", "rows", 1, false, 1},
                    PanelCase{"twoRows", "@ar", true, "Agents for “ar”", "rows", 2, false, 2},
                    PanelCase{"noMatch", "@zzz", true, "Agents for “zzz”", "empty", 0, false, 0},
                    PanelCase{"insideAWord", "mail@cal", false, "", "", 0, false, 0},
                    PanelCase{"plainText", "Summarise the news", false, "", "", 0, false, 0}),
    [](const auto &p) { return std::string(p.param.name); });

TEST_F(ScheduledTaskEditorMentionsTest, ALoadingCatalogShowsTheSpinnerUntilItsAgentsCome)
{
    // An empty catalog that is not fresh and still refreshing is what makes the body "loading"
    // rather than "empty".
    catalog->state.packs.clear();
    catalog->state.isFresh = false;
    catalog->state.isRefreshing = true;
    // The state was written directly, past set(), so the change has to be announced by hand.
    emit catalog->changed();
    type(u"@"_s);
    EXPECT_TRUE(editor->state().pickerOpen);
    EXPECT_EQ(editor->state().pickerBody, u"loading"_s);
    EXPECT_EQ(editor->state().pickerHeight, 40 + 54);
    catalog->state.isRefreshing = false;
    catalog->set({agent(u"calendar"_s, u"Calendar"_s)});
    // Nothing was typed since the spinner showed: the open panel follows the catalog by itself.
    EXPECT_EQ(editor->state().pickerBody, u"rows"_s);
    EXPECT_EQ(editor->state().pickerRows, 1);
}

// A prompt split at the caret, and what adding the Calendar agent should make of it.
struct AddCase {
    const char *name;
    const char *before; // the "@" word ends where the caret is
    const char *after;
    const char *plain;  // the instructions after the add
    int caretPastToken; // 1: right after the token, 2: after the blank that follows it
};

class ScheduledEditorAdd : public ScheduledTaskEditorMentionsTest,
                           public testing::WithParamInterface<AddCase> {};

TEST_P(ScheduledEditorAdd, TheTokenTakesTheWordWithOneBlankEachSide)
{
    const AddCase &c = GetParam();
    const QString before = QString::fromUtf8(c.before);
    // The caret goes between the two parts, so the editor has to find the "@" word around it
    // rather than at the end of the text.
    type(before + QString::fromUtf8(c.after), int(before.size()));
    ASSERT_TRUE(editor->state().pickerOpen);
    editor->selectAgent(u"calendar"_s);
    EXPECT_FALSE(editor->state().pickerOpen);
    EXPECT_EQ(editor->instructions(), QString::fromUtf8(c.plain));
    // Exactly one replacement is sent, and it carries the raw prompt with the token, not the plain
    // text that instructions() gives.
    ASSERT_EQ(replaced.size(), 1);
    EXPECT_EQ(replaced[0].first, editor->promptText());
    // The caret stands right after the insert.
    const QString raw = editor->promptText();
    const qsizetype at = raw.indexOf(token(u"calendar"_s));
    ASSERT_GE(at, 0);
    // The offset counts raw characters, where the token takes one place. For "Check @cal" at the
    // end of the text the token is at 6 and the caret goes to 8, past the added blank; before "
    // every morning" it goes to 7.
    EXPECT_EQ(replaced[0].second, at + c.caretPastToken);
    EXPECT_EQ(editor->promptAgents(), QStringList{u"calendar"_s});
    // The name is looked up by the token's UTF-16 code unit, which is how a view can label the
    // single character.
    EXPECT_EQ(editor->mentionName(raw.at(at).unicode()), u"Calendar"_s);
    EXPECT_EQ(focusRequests, 1);
}

// A blank is added only where none follows: " every morning" keeps its own, a new line serves as
// one, and the end of the text gets a new one. In "wordRunsOn" the letters after the caret belong
// to the word, so "endar" is replaced along with "@cal".
INSTANTIATE_TEST_SUITE_P(
    Cases, ScheduledEditorAdd,
    testing::Values(AddCase{"midSentence", "Check @cal", " every morning", "Check @calendar every morning",
                            1},
                    AddCase{"atTheEnd", "Check @cal", "", "Check @calendar ", 2},
                    AddCase{"atTheStart", "@cal", " then mail me", "@calendar then mail me", 1},
                    AddCase{"beforeANewLine", "Check @cal", "\nthen", "Check @calendar\nthen", 1},
                    AddCase{"wordRunsOn", "Check @cal", "endar now", "Check @calendar now", 1}),
    [](const auto &p) { return std::string(p.param.name); });

TEST_F(ScheduledTaskEditorMentionsTest, ADeletedTokenLeavesTheSelectionAndTheSave)
{
    editor->setName(u"Brief"_s);
    type(u"Use @cal"_s);
    editor->selectAgent(u"calendar"_s);
    // The prompt now reads "Use @calendar and @res" in plain text, since the first add left a
    // blank at its end. The raw text is extended so that the calendar token stays a token.
    type(editor->promptText() + u"and @res"_s);
    editor->selectAgent(u"research"_s);
    const QString cal = token(u"calendar"_s);
    // The same agent named twice is listed once, first appearance first.
    type(editor->promptText() + cal);
    EXPECT_EQ(editor->promptAgents(), (QStringList{u"calendar"_s, u"research"_s}));
    ASSERT_EQ(editor->mentions()->state().selectedMiniApps.size(), 2);

    QString without = editor->promptText();
    // QString::remove takes out every occurrence, so both calendar tokens go in one step. Had one
    // been left, the agent would still be listed.
    without.remove(cal);
    type(without);
    EXPECT_EQ(editor->promptAgents(), QStringList{u"research"_s});
    // Nothing but the edited text told the editor about the removal: it compares the tokens left
    // in the prompt with the selection and drops the agent that no longer has one.
    ASSERT_EQ(editor->mentions()->state().selectedMiniApps.size(), 1);
    EXPECT_EQ(editor->mentions()->state().selectedMiniApps.first().packId, u"research"_s);
    EXPECT_FALSE(editor->instructions().contains(u"@calendar"_s));

    editor->save();
    ASSERT_EQ(answers.size(), 1);
    ASSERT_TRUE(answers[0]);
    EXPECT_EQ(answers[0]->requiredServices, QStringList{u"research"_s});
    // The two blanks are the ones that stood on either side of the deleted token; deleting does
    // not tidy the text around it. The remaining token is saved as "@research".
    EXPECT_EQ(answers[0]->instructions, u"Use  and @research "_s);
}

// A reply from the store to an enable request and its expected outcome. A null error or hint means
// that none may be shown.
struct EnableCase {
    const char *name;
    int status;
    const char *reply;
    bool refreshReady;
    const char *error;
    const char *hint;
    bool added;
};

class ScheduledEditorEnable : public ScheduledTaskEditorMentionsTest,
                              public testing::WithParamInterface<EnableCase> {};

TEST_P(ScheduledEditorEnable, TheResultAddsHintsOrTellsTheFailure)
{
    const EnableCase &c = GetParam();
    // What the catalog will hold for Budget after the enable. Cases without it leave the agent
    // disabled as SetUp made it.
    if (c.refreshReady)
        catalog->refreshed = agent(u"budget"_s, u"Budget"_s);
    type(u"Track @bud"_s);
    ASSERT_EQ(editor->mentionRows()->rows().value(0).action, chat::MiniAppRowAction::Enable);
    editor->enableAgent(u"budget"_s);
    // The panel hides while the store answers; the row is busy and a second tap sends nothing.
    EXPECT_FALSE(editor->state().pickerOpen);
    EXPECT_TRUE(editor->mentionRows()->rows().value(0).busy);
    editor->enableAgent(u"budget"_s);
    // Two taps, one request: the busy row swallows the second.
    EXPECT_EQ(catalog->enableRequests, QStringList{u"budget"_s});

    catalog->enableReply.resolve(storeReply(c.status, QByteArray(c.reply)));
    // Any of the three outcomes ends the wait, so a wrong one fails in the checks below instead of
    // running into the timeout.
    ASSERT_TRUE(
        osvara::test::waitFor([&] { return !errors.isEmpty() || !hints.isEmpty() || !replaced.isEmpty(); }));
    EXPECT_EQ(errors, c.error ? QStringList{QString::fromUtf8(c.error)} : QStringList{});
    if (c.hint) {
        ASSERT_EQ(hints.size(), 1);
        EXPECT_EQ(hints[0].first, u"Enabling Agent"_s);
        EXPECT_EQ(hints[0].second, QString::fromUtf8(c.hint));
        // The "@" word still stands: the panel is back, the row still busy.
        EXPECT_TRUE(editor->state().pickerOpen);
        EXPECT_TRUE(editor->mentionRows()->rows().value(0).busy);
    } else {
        EXPECT_TRUE(hints.isEmpty());
    }
    // If the agent was not added, the typed word stays as it was, without a trailing blank.
    EXPECT_EQ(editor->instructions(), c.added ? u"Track @budget "_s : u"Track @bud"_s);
    EXPECT_EQ(editor->promptAgents(), c.added ? QStringList{u"budget"_s} : QStringList{});
}

// The status alone does not decide: "stillOff" answers 200 but names no operation and leaves the
// agent disabled, so it is told as a failure just like the 500. The server's own "nope" is not
// shown. A download under way is neither success nor failure and gives the hint.
INSTANTIATE_TEST_SUITE_P(
    Cases, ScheduledEditorEnable,
    testing::Values(EnableCase{"ready", 200, R"({"operation":{"state":"ready"}})", true, nullptr, nullptr,
                               true},
                    EnableCase{"pending", 202, R"({"operation":{"state":"downloading"}})", false, nullptr,
                               "Budget is being enabled. You can add it when it is ready.", false},
                    EnableCase{"refused", 500, R"({"message":"nope"})", false,
                               "Could not enable Budget. Open setup to continue.", nullptr, false},
                    EnableCase{"stillOff", 200, R"({})", false,
                               "Could not enable Budget. Open setup to continue.", nullptr, false}),
    [](const auto &p) { return std::string(p.param.name); });

TEST_F(ScheduledTaskEditorMentionsTest, AWordShortenedDuringTheEnableIsNotReplaced)
{
    catalog->refreshed = agent(u"budget"_s, u"Budget"_s);
    // The "@" word spans offsets 16 to 20 here, while the text typed next is 5 characters long.
    // Positions remembered from before the request would point past its end.
    type(u"Track the costs @bud"_s);
    editor->enableAgent(u"budget"_s);
    type(u"Track"_s);
    catalog->enableReply.resolve(storeReply(200, R"({"operation":{"state":"ready"}})"));
    ASSERT_TRUE(osvara::test::waitFor([&] { return !editor->mentions()->state().busyPackId; }));
    // The busy mark may clear before the editor has finished handling the result, so the test
    // waits for a visible sign of that before checking that nothing was replaced.
    ASSERT_TRUE(osvara::test::waitFor([&] { return focusRequests > 0 || !errors.isEmpty(); }));
    EXPECT_TRUE(replaced.isEmpty());
    EXPECT_EQ(editor->instructions(), u"Track"_s);
}

TEST_F(ScheduledTaskEditorMentionsTest, ViewOpensTheAgentPageAndComesBackToThePrompt)
{
    type(u"@no"_s);
    ASSERT_EQ(editor->mentionRows()->rows().value(0).action, chat::MiniAppRowAction::View);
    editor->viewAgent(u"notes"_s);
    ASSERT_EQ(agentPages.size(), 1);
    EXPECT_EQ(agentPages[0].first, u"/service-detail"_s);
    EXPECT_EQ(agentPages[0].second.value(u"packId"_s).toString(), u"notes"_s);
    EXPECT_TRUE(editor->state().agentPageOpen);
    EXPECT_FALSE(editor->state().pickerOpen);
    EXPECT_FALSE(editor->mentions()->state().isPickerOpen);
    // The focus stays away while the agent's page is open; it is asked for when that page closes.
    EXPECT_EQ(focusRequests, 0);
    editor->agentPageClosed();
    EXPECT_FALSE(editor->state().agentPageOpen);
    EXPECT_EQ(focusRequests, 1);
    // Another page closing later does not move the focus again.
    editor->agentPageClosed();
    EXPECT_EQ(focusRequests, 1);
    // The text typed stays.
    EXPECT_EQ(editor->instructions(), u"@no"_s);
}

TEST_F(ScheduledTaskEditorMentionsTest, EscapeAndAPressOutsideCloseThePickerAndKeepTheText)
{
    // False means the key was not used. With no panel open, Escape is left to whoever handles it
    // next.
    EXPECT_FALSE(editor->handlePromptKey(Qt::Key_Escape));
    type(u"Ask @ca"_s);
    EXPECT_FALSE(editor->handlePromptKey(Qt::Key_A));
    EXPECT_TRUE(editor->handlePromptKey(Qt::Key_Escape));
    EXPECT_FALSE(editor->state().pickerOpen);
    // Escape closes the panel for the moment, not for good: one more letter in the same word opens
    // it again.
    type(u"Ask @cal"_s);
    EXPECT_TRUE(editor->state().pickerOpen);
    editor->closePicker();
    EXPECT_FALSE(editor->state().pickerOpen);
    EXPECT_EQ(editor->instructions(), u"Ask @cal"_s);
}

TEST_F(ScheduledTaskEditorMentionsTest, ThePanelStandsEightAboveTheField)
{
    const QVariantMap placed = editor->panelPlacement(20, 300, 600, 1000, 205);
    EXPECT_EQ(placed.value(u"x"_s).toDouble(), 20);
    // The panel's bottom edge ends 8 above the field's top, so its own height counts too: 300 - 8
    // - 205 = 87.
    EXPECT_EQ(placed.value(u"y"_s).toDouble(), 300 - 8 - 205);
    EXPECT_EQ(placed.value(u"width"_s).toDouble(), 600);
    // A field width of 0 falls back to the full width less the left inset on both sides: 1000 - 2
    // * 20 = 960.
    EXPECT_EQ(editor->panelPlacement(20, 300, 0, 1000, 94).value(u"width"_s).toDouble(), 960);
}

TEST_F(ScheduledTaskEditorMentionsTest, AClosedEditorTakesNoMoreMentions)
{
    type(u"@cal"_s);
    editor->cancel();
    EXPECT_FALSE(editor->state().pickerOpen);
    // After the cancel both the pick and the typing are ignored, so the text stays as it was when
    // the editor answered.
    editor->selectAgent(u"calendar"_s);
    type(u"changed"_s);
    EXPECT_TRUE(replaced.isEmpty());
    EXPECT_EQ(editor->instructions(), u"@cal"_s);
}

} // namespace
} // namespace osvara::scheduled
