/*
 * Walks the history's context menus as a user would: open a menu, choose entries, then answer the
 * dialog that the last choice names. The controller returns a step after each move, saying whether
 * a menu, a prompt, a confirmation or nothing comes next, and it remembers the flow so that the
 * answer needs no id. A table drives the regular flows and checks the step, the port calls and the
 * toasts. Separate tests make sure that the table covers the menus and that answers without a
 * matching dialog do nothing.
 */
#include "fake_chat_controller.h"
#include "feature/chat/controller/history/conversation_history_controller.h"
#include "history_builders.h"

#include <QCoreApplication>
#include <QSet>
#include <gtest/gtest.h>
#include <vector>

using namespace Qt::StringLiterals;
using namespace osvara::chat;
using osvara::test::conversation;
using osvara::test::FakeChatController;
using osvara::test::folder;

namespace {

// How a flow starts: the conversation menu of "c1" (in folder "f1"), the folder menu of "f1", or
// the header's "New folder".
enum class Opener { ConversationMenu, FolderMenu, NewFolder };
// What the user does with the dialog the flow names last.
enum class Answer { None, Save, Confirm };

// One complete flow from opener to toasts. The choices are entry values, not labels, and a second
// choice is taken from the submenu that the first one opened. Empty calls and toasts are
// expectations too: the flow must then send and say nothing.
struct MenuCase {
    const char *label;
    Opener opener;
    QStringList choices;  // menu entries chosen in order
    HistoryMenuStep last; // what the flow names after the last choice
    Answer answer;
    QString text; // typed into the prompt before Save
    bool accepted;
    QStringList calls;
    QStringList toasts;
};

// GoogleTest finds this overload by the argument's type and uses it to print the parameter.
// Without it a failure would show the struct's raw bytes.
void PrintTo(const MenuCase &c, std::ostream *os)
{
    *os << c.label;
}

// Keeps the menu's order, so comparing two results also checks the order of the entries.
QStringList menuValuesOf(const QList<SidebarContextMenuItem> &entries)
{
    QStringList values;
    for (const SidebarContextMenuItem &e : entries)
        values << e.value;
    return values;
}

// Builds an expected menu with values only. The other fields of each entry stay empty, which is
// enough because expectStep doesn't compare them.
HistoryMenuStep menuOf(QStringList values)
{
    HistoryMenuStep step;
    step.kind = HistoryMenuStepKind::Menu;
    for (const QString &v : values)
        step.entries.append({v, {}, {}, false});
    return step;
}

// Creates its own controller instead of taking the fake's, so that the services are wired here and
// the toasts land in the fixture's list. The fake still supplies the conversations, the port, the
// storage and the clock.
class HistoryMenuFlow : public ::testing::Test {
protected:
    HistoryMenuFlow()
    {
        ChatUiState ui;
        ui.active = true;
        ui.conversations = {conversation("c1", "Plan", "f1"), conversation("c2", "Loose")};
        ui.folders = {folder("f1", "Work"), folder("f2", "Home")};
        // Published before the controller exists, so it finds the conversations and folders from
        // the start.
        chat.publish(ui);
        ConversationHistoryController::Services s;
        s.port = &chat.historyPort;
        s.storage = chat.expansionStorage.storage();
        s.showSuccess = [this](const QString &m) { toasts << u"success:"_s + m; };
        s.showError = [this](const QString &m) { toasts << u"error:"_s + m; };
        // Reads the fake's time on each call instead of keeping a copy from construction.
        s.now = [this] { return chat.now; };
        // Always on, so that "goal" is part of each conversation menu here.
        s.journeyEnabled = [] { return true; };
        s.chooseJourneyGoal = [this](const QString &id, const QString &title) {
            // Goal choices go into the port's list as well, so one list shows everything a flow
            // has sent. The title is logged with the id, which checks that the menu passes the
            // conversation's name along.
            chat.historyPort.calls << u"goal:"_s + id + u'|' + title;
        };
        s.education = &chat.education;
        s.scheduler = &chat.tipClock;
        history = std::make_unique<ConversationHistoryController>(chat, std::move(s));
    }

    // Opens the flow on fixed targets: "c1" has a folder of its own and so a shorter list of move
    // targets, and "f1" is a folder with work in it. The return after the switch covers values
    // outside the enumeration.
    HistoryMenuStep open(Opener opener)
    {
        switch (opener) {
        case Opener::ConversationMenu:
            return history->openConversationMenu(u"c1"_s);
        case Opener::FolderMenu:
            return history->openFolderMenu(u"f1"_s);
        case Opener::NewFolder:
            return history->promptCreateFolder();
        }
        return {};
    }

    FakeChatController chat;
    QStringList toasts;
    // Last of the members and so destroyed first: its callbacks write to toasts and to chat, which
    // must still exist then.
    std::unique_ptr<ConversationHistoryController> history;
};

class HistoryMenuCases : public HistoryMenuFlow, public ::testing::WithParamInterface<MenuCase> {};

// The steps compare by kind, texts and the entries' values (the labels are the menus' own tests').
void expectStep(const HistoryMenuStep &actual, const HistoryMenuStep &expected)
{
    // The kind is compared along with the texts, as a prompt and a confirmation need different
    // answers. EXPECT and not ASSERT, so one run reports all the fields that differ.
    EXPECT_EQ(actual.kind, expected.kind);
    EXPECT_EQ(actual.title, expected.title);
    EXPECT_EQ(actual.text, expected.text);
    EXPECT_EQ(actual.value, expected.value);
    EXPECT_EQ(menuValuesOf(actual.entries), menuValuesOf(expected.entries));
}

// Replays one row of the table: the opener, then each choice, then the answer, and last the
// comparison of what was sent and shown.
TEST_P(HistoryMenuCases, EachEntryOpensItsDialogAndSendsItsAnswer)
{
    const MenuCase &c = GetParam();
    // Set before the flow opens because some entries, such as a move target, send their request as
    // soon as they are chosen.
    chat.historyPort.answer = c.accepted;
    HistoryMenuStep step = open(c.opener);
    for (const QString &choice : c.choices) {
        // Stops when a choice has no menu to be made in or the menu lacks it. Going on would only
        // produce misleading failures further down.
        ASSERT_EQ(step.kind, HistoryMenuStepKind::Menu) << "no menu to choose " << choice.toStdString();
        ASSERT_TRUE(menuValuesOf(step.entries).contains(choice)) << choice.toStdString();
        // The returned step replaces the old one, so the next choice is checked against the
        // submenu: after "move" it must be one of the "folder:" values.
        step = history->chooseMenuEntry(choice);
    }
    // Checked before the answer is given, while the dialog is still the one the user would see.
    expectStep(step, c.last);
    if (c.answer == Answer::Save)
        history->savePrompt(c.text);
    else if (c.answer == Answer::Confirm)
        history->confirmPrompt();
    // The request's outcome is queued, so without this the toasts would still be missing.
    QCoreApplication::processEvents();
    EXPECT_EQ(chat.historyPort.calls, c.calls);
    EXPECT_EQ(toasts, c.toasts);
}

// The expected step of flows that end with the choice itself and need no dialog.
const HistoryMenuStep none;

// Shared by the test suite and by the coverage test below, so both look at the same rows. The
// table is built on the first call and lives until the program ends, which keeps the returned
// reference valid.
const std::vector<MenuCase> &menuCases()
{
    // Most dialogs appear accepted, refused or cancelled, and the refused rows differ from the
    // accepted ones in the answer flag and the toast. Prompts start with the current name, "Plan"
    // or "Work", and the typed text is trimmed: "  Trip plan " is sent as "Trip plan". A blank
    // name sends nothing although the port would accept it. In "move_dismissed" the submenu lists
    // "folder:" and "folder:f2" but not "f1", where "c1" already is. Starting new work in a folder
    // sends its request without a toast.
    static const std::vector<MenuCase> cases{
        MenuCase{"goal",
                 Opener::ConversationMenu,
                 {u"goal"_s},
                 none,
                 Answer::None,
                 {},
                 true,
                 {u"goal:c1|Plan"_s},
                 {}},
        MenuCase{"rename",
                 Opener::ConversationMenu,
                 {u"rename"_s},
                 HistoryMenuStep::prompt(u"Rename conversation"_s, u"Conversation name"_s, u"Plan"_s),
                 Answer::Save,
                 u"  Trip plan "_s,
                 true,
                 {u"rename:c1|Trip plan"_s},
                 {u"success:Conversation renamed."_s}},
        MenuCase{"rename_refused",
                 Opener::ConversationMenu,
                 {u"rename"_s},
                 HistoryMenuStep::prompt(u"Rename conversation"_s, u"Conversation name"_s, u"Plan"_s),
                 Answer::Save,
                 u"Trip plan"_s,
                 false,
                 {u"rename:c1|Trip plan"_s},
                 {u"error:Failed to rename conversation."_s}},
        MenuCase{"rename_blank",
                 Opener::ConversationMenu,
                 {u"rename"_s},
                 HistoryMenuStep::prompt(u"Rename conversation"_s, u"Conversation name"_s, u"Plan"_s),
                 Answer::Save,
                 u"   "_s,
                 true,
                 {},
                 {}},
        MenuCase{"rename_cancelled",
                 Opener::ConversationMenu,
                 {u"rename"_s},
                 HistoryMenuStep::prompt(u"Rename conversation"_s, u"Conversation name"_s, u"Plan"_s),
                 Answer::None,
                 {},
                 true,
                 {},
                 {}},
        MenuCase{"move_to_folder",
                 Opener::ConversationMenu,
                 {u"move"_s, u"folder:f2"_s},
                 none,
                 Answer::None,
                 {},
                 true,
                 {u"move:c1|f2"_s},
                 {u"success:Work moved."_s}},
        MenuCase{"move_out_refused",
                 Opener::ConversationMenu,
                 {u"move"_s, u"folder:"_s},
                 none,
                 Answer::None,
                 {},
                 false,
                 {u"move:c1|<none>"_s},
                 {u"error:Unable to move work."_s}},
        MenuCase{"move_dismissed",
                 Opener::ConversationMenu,
                 {u"move"_s},
                 menuOf({u"folder:"_s, u"folder:f2"_s}),
                 Answer::None,
                 {},
                 true,
                 {},
                 {}},
        MenuCase{"delete",
                 Opener::ConversationMenu,
                 {u"delete"_s},
                 HistoryMenuStep::confirmation(u"Delete conversation?"_s,
                                               u"This conversation will be removed permanently."_s),
                 Answer::Confirm,
                 {},
                 true,
                 {u"delete:c1"_s},
                 {u"success:Conversation deleted."_s}},
        MenuCase{"delete_refused",
                 Opener::ConversationMenu,
                 {u"delete"_s},
                 HistoryMenuStep::confirmation(u"Delete conversation?"_s,
                                               u"This conversation will be removed permanently."_s),
                 Answer::Confirm,
                 {},
                 false,
                 {u"delete:c1"_s},
                 {u"error:Failed to delete conversation."_s}},
        MenuCase{"delete_cancelled",
                 Opener::ConversationMenu,
                 {u"delete"_s},
                 HistoryMenuStep::confirmation(u"Delete conversation?"_s,
                                               u"This conversation will be removed permanently."_s),
                 Answer::None,
                 {},
                 true,
                 {},
                 {}},
        MenuCase{"folder_new_work",
                 Opener::FolderMenu,
                 {u"new"_s},
                 none,
                 Answer::None,
                 {},
                 true,
                 {u"newInFolder:f1"_s},
                 {}},
        MenuCase{"folder_rename",
                 Opener::FolderMenu,
                 {u"rename"_s},
                 HistoryMenuStep::prompt(u"Rename folder"_s, u"Folder name"_s, u"Work"_s),
                 Answer::Save,
                 u" Office "_s,
                 true,
                 {u"renameFolder:f1|Office"_s},
                 {u"success:Folder renamed."_s}},
        MenuCase{"folder_rename_refused",
                 Opener::FolderMenu,
                 {u"rename"_s},
                 HistoryMenuStep::prompt(u"Rename folder"_s, u"Folder name"_s, u"Work"_s),
                 Answer::Save,
                 u"Office"_s,
                 false,
                 {u"renameFolder:f1|Office"_s},
                 {u"error:Unable to rename folder."_s}},
        MenuCase{
            "folder_delete",
            Opener::FolderMenu,
            {u"delete"_s},
            HistoryMenuStep::confirmation(u"Delete folder?"_s, u"Work in it will move outside folders."_s),
            Answer::Confirm,
            {},
            true,
            {u"deleteFolder:f1"_s},
            {u"success:Folder deleted."_s}},
        MenuCase{
            "folder_delete_refused",
            Opener::FolderMenu,
            {u"delete"_s},
            HistoryMenuStep::confirmation(u"Delete folder?"_s, u"Work in it will move outside folders."_s),
            Answer::Confirm,
            {},
            false,
            {u"deleteFolder:f1"_s},
            {u"error:Unable to delete folder."_s}},
        MenuCase{"new_folder",
                 Opener::NewFolder,
                 {},
                 HistoryMenuStep::prompt(u"Create folder"_s, u"Folder name"_s, QString()),
                 Answer::Save,
                 u" Ideas "_s,
                 true,
                 {u"createFolder:Ideas"_s},
                 {u"success:Folder created."_s}},
        MenuCase{"new_folder_refused",
                 Opener::NewFolder,
                 {},
                 HistoryMenuStep::prompt(u"Create folder"_s, u"Folder name"_s, QString()),
                 Answer::Save,
                 u"Ideas"_s,
                 false,
                 {u"createFolder:Ideas"_s},
                 {u"error:Unable to create folder."_s}}};
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Menus, HistoryMenuCases, ::testing::ValuesIn(menuCases()),
                         [](const auto &param) { return std::string(param.param.label); });

// The table above chooses every entry the conversation and folder menus offer.
TEST_F(HistoryMenuFlow, TheTableCoversEveryEntryOfBothMenus)
{
    QSet<QString> conversationChoices;
    QSet<QString> folderChoices;
    for (const MenuCase &c : menuCases()) {
        // The header's "New folder" goes straight to its prompt and has no menu entry to count.
        // For the other rows only the first choice belongs to the menu itself; a second one, such
        // as "folder:f2", is a target within "move".
        if (c.choices.isEmpty())
            continue;
        (c.opener == Opener::FolderMenu ? folderChoices : conversationChoices).insert(c.choices.first());
    }
    const QStringList conversation = menuValuesOf(history->openConversationMenu(u"c1"_s).entries);
    const QStringList folderMenu = menuValuesOf(history->openFolderMenu(u"f1"_s).entries);
    // The literal lists fix the entries and their order; the sets further down compare without
    // order or repeats. A new menu entry therefore fails here until it has been listed and given a
    // row in the table.
    EXPECT_EQ(conversation, (QStringList{u"goal"_s, u"rename"_s, u"move"_s, u"delete"_s}));
    EXPECT_EQ(folderMenu, (QStringList{u"new"_s, u"rename"_s, u"delete"_s}));
    EXPECT_EQ(conversationChoices, QSet<QString>(conversation.begin(), conversation.end()));
    // Comparing in both directions also catches a row whose entry the menu no longer offers.
    EXPECT_EQ(folderChoices, QSet<QString>(folderMenu.begin(), folderMenu.end()));
}

// An answer acts only on the flow that named its dialog: a new menu replaces the old flow, a
// second answer or a mismatched one sends nothing.
TEST_F(HistoryMenuFlow, AnAnswerActsOnlyOnTheFlowThatAskedForIt)
{
    history->openConversationMenu(u"c1"_s);
    history->chooseMenuEntry(u"rename"_s);
    // The rename prompt of "c1" is still open. Opening another menu has to drop it, or the text
    // saved below would rename the conversation.
    history->openFolderMenu(u"f2"_s);
    history->chooseMenuEntry(u"rename"_s);
    // The mismatched answer must not end the flow either: the prompt has to stay open for the save
    // that follows.
    history->confirmPrompt(); // a prompt is open, not a confirmation
    history->savePrompt(u"Garden"_s);
    // The first save has used up the flow, so this text has nowhere to go.
    history->savePrompt(u"Again"_s);
    history->openConversationMenu(u"c2"_s);
    // A menu is open here but no prompt, so saving must not be taken for a choice or rename "c2".
    history->savePrompt(u"Menu only"_s);
    EXPECT_EQ(history->chooseMenuEntry(u"new"_s).kind, HistoryMenuStepKind::None) << "not a folder menu";
    history->confirmPrompt();
    QCoreApplication::processEvents();
    // Six answers and one wrong choice come down to a single request, addressed to the folder
    // whose prompt was open last.
    EXPECT_EQ(chat.historyPort.calls, QStringList{u"renameFolder:f2|Garden"_s});
    EXPECT_EQ(toasts, QStringList{u"success:Folder renamed."_s});
}

// A menu that would be empty names nothing: no conversation id, no folder id.
TEST_F(HistoryMenuFlow, AMenuWithoutATargetOpensNothing)
{
    // A blank id counts as missing and is reported to the user, whose click would otherwise seem
    // to have no effect.
    EXPECT_EQ(history->openConversationMenu(u" "_s).kind, HistoryMenuStepKind::None);
    EXPECT_EQ(toasts, QStringList{u"error:Conversation ID is empty."_s});
    EXPECT_EQ(history->openFolderMenu(QString()).kind, HistoryMenuStepKind::None);
    // "delete" is a valid entry in both menus, so it is the missing target that stops it. The
    // confirmation after it must find no flow to act on.
    EXPECT_EQ(history->chooseMenuEntry(u"delete"_s).kind, HistoryMenuStepKind::None);
    history->confirmPrompt();
    QCoreApplication::processEvents();
    EXPECT_TRUE(chat.historyPort.calls.isEmpty());
}

} // namespace
