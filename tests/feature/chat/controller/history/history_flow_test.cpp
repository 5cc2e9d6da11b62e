/*
 * Runs the history controller's edits, menus, drags, folder expansion and pull to refresh against
 * a fake chat controller. Each request ends up in the fake port's call list and each message in
 * its toast list, and the tests compare both as text. An edit's request is recorded first; its
 * outcome arrives through the event loop, so settle() has to run before toasts or stored state are
 * checked. The port's answer flag decides beforehand whether edits succeed or are refused.
 */
#include "fake_chat_controller.h"
#include "feature/chat/controller/history/conversation_history_controller.h"
#include "history_builders.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace osvara::chat;
using osvara::test::conversation;
using osvara::test::FakeChatController;
using osvara::test::folder;

namespace {

// Every test starts with "c1" filed in folder "f1", "c2" outside folders and "f2" empty, so moves
// into, out of and between folders are all possible.
class HistoryFlow : public ::testing::Test {
protected:
    void SetUp() override
    {
        ChatUiState ui;
        ui.active = true;
        ui.conversations = {conversation("c1", "Plan", "f1"), conversation("c2", "Loose")};
        ui.folders = {folder("f1", "Work"), folder("f2", "Home")};
        chat.publish(ui);
    }
    ConversationHistoryController &history() { return *chat.history(); }
    // Continuations of the edits run queued on the event loop.
    void settle() { QCoreApplication::processEvents(); }

    FakeChatController chat;
};

struct ToastCase {
    const char *label;
    std::function<void(ConversationHistoryController &)> run;
    const char *call;
    const char *success;
    const char *failure;
};

// The bool is the port's answer. Combined with the nine flows it gives 18 tests, so no flow can be
// added without checking its refusal too.
class HistoryToasts : public HistoryFlow,
                      public ::testing::WithParamInterface<std::tuple<ToastCase, bool>> {};

TEST_P(HistoryToasts, EachFlowToastsItsOutcome)
{
    const auto &[flow, accepted] = GetParam();
    // Has to be set before the flow runs, as the request may take its answer at once.
    chat.historyPort.answer = accepted;
    flow.run(history());
    settle();
    // Comparing whole lists also rules out a second request or an additional toast.
    EXPECT_EQ(chat.historyPort.calls, QStringList{QString::fromUtf8(flow.call)});
    EXPECT_EQ(chat.toasts, QStringList{accepted ? u"success:"_s + QString::fromUtf8(flow.success)
                                                : u"error:"_s + QString::fromUtf8(flow.failure)});
}

// Menu moves speak of "work" and drops of a "conversation", so the two paths keep separate texts
// though both log the same "move" call. Ids and names arrive trimmed: " c2 " is sent as "c2" and "
// Ideas " as "Ideas". An empty folder after "folder:" or an empty drop target means moving out of
// folders. Renaming "f1" to the name it already has is still sent.
INSTANTIATE_TEST_SUITE_P(
    Flows, HistoryToasts,
    ::testing::Combine(
        ::testing::Values(
            ToastCase{"menu_move", [](auto &h) { h.moveConversationByMenu(u"c2"_s, u"folder:f2"_s); },
                      "move:c2|f2", "Work moved.", "Unable to move work."},
            ToastCase{"menu_no_folder", [](auto &h) { h.moveConversationByMenu(u"c1"_s, u"folder:"_s); },
                      "move:c1|<none>", "Work moved.", "Unable to move work."},
            ToastCase{"drop", [](auto &h) { h.dropConversation(u" c2 "_s, u"f1"_s); }, "move:c2|f1",
                      "Conversation moved.", "Unable to move conversation."},
            ToastCase{"drop_out", [](auto &h) { h.dropConversation(u"c1"_s, QString()); }, "move:c1|<none>",
                      "Conversation moved.", "Unable to move conversation."},
            ToastCase{"create_folder", [](auto &h) { h.createFolder(u"  Ideas "_s); }, "createFolder:Ideas",
                      "Folder created.", "Unable to create folder."},
            ToastCase{"rename_folder", [](auto &h) { h.renameFolder(u"f1"_s, u"Work"_s); },
                      "renameFolder:f1|Work", "Folder renamed.", "Unable to rename folder."},
            ToastCase{"delete_folder", [](auto &h) { h.deleteFolder(u"f1"_s); }, "deleteFolder:f1",
                      "Folder deleted.", "Unable to delete folder."},
            ToastCase{"rename", [](auto &h) { h.renameConversation(u"c1"_s, u" New name "_s); },
                      "rename:c1|New name", "Conversation renamed.", "Failed to rename conversation."},
            ToastCase{"delete", [](auto &h) { h.deleteConversation(u"c2"_s); }, "delete:c2",
                      "Conversation deleted.", "Failed to delete conversation."}),
        ::testing::Bool()),
    [](const auto &param) {
        // Gives names such as "menu_move_ok" and "menu_move_refused".
        return std::string(std::get<0>(param.param).label) + (std::get<1>(param.param) ? "_ok" : "_refused");
    });

TEST_F(HistoryFlow, BlankAnswersCancelWithoutRequestOrToast)
{
    // Blank input counts as the user backing out, so it is no error and stays silent. For moves
    // and drops the same holds for a blank conversation id.
    history().renameConversation(u"c1"_s, u"   "_s);
    history().renameFolder(u"f1"_s, QString());
    history().createFolder(u"\t"_s);
    history().dropConversation(u"  "_s, u"f1"_s);
    history().moveConversationByMenu(QString(), u"folder:f1"_s);
    settle();
    EXPECT_TRUE(chat.historyPort.calls.isEmpty());
    EXPECT_TRUE(chat.toasts.isEmpty());
}

TEST_F(HistoryFlow, OpeningNeedsAnIdAndClosesTheSidebarFlag)
{
    chat.workspace.setSideBarOpen(true);
    EXPECT_FALSE(history().openConversation(u" "_s));
    // The text is compared exactly, with its odd spacing and comma. A refused opening must also
    // leave the sidebar as it was.
    EXPECT_EQ(chat.toasts, QStringList{u"error:Conversation ID is empty ,Try Refreshing "_s});
    EXPECT_TRUE(chat.workspace.sideBarOpen());
    EXPECT_TRUE(history().openConversation(u" c2 "_s));
    EXPECT_EQ(chat.historyPort.calls, QStringList{u"open:c2"_s});
    EXPECT_FALSE(chat.workspace.sideBarOpen());
    // The menu has its own wording for the missing id, which differs from the one for opening.
    EXPECT_TRUE(history().conversationActions(QString()).isEmpty());
    EXPECT_EQ(chat.toasts.last(), u"error:Conversation ID is empty."_s);
}

TEST_F(HistoryFlow, MenusFollowJourneyFoldersAndTheCurrentFolder)
{
    // Three entries without the journey; switching it on puts "goal" at the front. The flag is
    // read on each request, since the same controller gives both answers.
    EXPECT_EQ(history().conversationActions(u"c1"_s).size(), 3);
    chat.journeyEnabled = true;
    EXPECT_EQ(history().conversationActions(u"c1"_s).first().value, u"goal"_s);
    // "c1" lies in "f1", so that folder is not offered as a target. The entry outside folders
    // comes first.
    const auto targets = history().moveTargets(u"c1"_s);
    ASSERT_EQ(targets.size(), 2);
    EXPECT_EQ(targets.at(0).value, u"folder:"_s);
    EXPECT_EQ(targets.at(1).value, u"folder:f2"_s);
    EXPECT_EQ(history().conversationName(u"c1"_s), u"Plan"_s);
    EXPECT_EQ(history().folderName(u"f2"_s), u"Home"_s);
}

TEST_F(HistoryFlow, FolderExpansionPersistsAndDeletedFolderLeavesTheRecord)
{
    history().toggleFolder(u" f1 "_s);
    history().toggleFolder(u"f2"_s);
    // The record is a JSON array in the order in which the folders were opened, and each toggle
    // writes it. The key is spelled out here so that changing it, which would lose stored records,
    // fails the test.
    EXPECT_EQ(chat.expansionStorage.values.value(u"sidebar_expanded_folder_ids_v1"_s), u"[\"f1\",\"f2\"]"_s);
    history().deleteFolder(u"f1"_s);
    settle();
    EXPECT_EQ(chat.expansionStorage.values.value(u"sidebar_expanded_folder_ids_v1"_s), u"[\"f2\"]"_s);
    // A refused deletion leaves the folder in place, so its expanded state must survive.
    chat.historyPort.answer = false;
    history().deleteFolder(u"f2"_s);
    settle();
    EXPECT_EQ(chat.expansionStorage.values.value(u"sidebar_expanded_folder_ids_v1"_s), u"[\"f2\"]"_s);
}

TEST_F(HistoryFlow, NewWorkInAFolderOpensItAndClosesTheSidebarFlag)
{
    chat.workspace.setSideBarOpen(true);
    // The folder id is trimmed before it is used for both the request and the expansion.
    history().startConversationInFolder(u" f2 "_s);
    EXPECT_EQ(chat.historyPort.calls, QStringList{u"newInFolder:f2"_s});
    EXPECT_TRUE(history().expansion().isExpanded(u"f2"_s));
    EXPECT_FALSE(chat.workspace.sideBarOpen());
    EXPECT_TRUE(chat.toasts.isEmpty());
}

TEST_F(HistoryFlow, FailedDropLeavesNoDragInProgress)
{
    chat.historyPort.answer = false;
    history().beginDrag(u"c2"_s);
    EXPECT_TRUE(history().isDragging());
    // A drag that ended on a target keeps its conversation id, because the drop that follows still
    // has to settle. The outcome of the drop clears it, even a refusal.
    history().endDrag(true);
    EXPECT_EQ(history().draggingConversationId(), std::optional<QString>(u"c2"_s));
    history().dropConversation(u"c2"_s, u"f1"_s);
    settle();
    EXPECT_FALSE(history().isDragging());
    EXPECT_FALSE(history().draggingConversationId());
    history().beginDrag(u"c1"_s);
    // Without a target no drop will follow, so the drag is cleared at once.
    history().endDrag(false);
    EXPECT_FALSE(history().isDragging());
    EXPECT_FALSE(history().draggingConversationId());
}

TEST(ExpansionRecordTest, CorruptOrForeignRecordsNeverCrash)
{
    const QString key = QString::fromLatin1(FolderExpansionStore::storageKey);
    osvara::test::MemoryExpansionStorage memory;
    // Text that isn't JSON, an object and blanks all load as no folders. In the array, numbers and
    // booleans become text, " x " is trimmed, null and "" are dropped and the second "x" is a
    // duplicate, which leaves "1", "x" and "true".
    for (const char *stored : {"not json", "{\"a\":1}", "  ", "[1, null, \" x \", \"\", \"x\", true]"}) {
        memory.values.insert(key, QString::fromUtf8(stored));
        FolderExpansionStore store(memory.storage());
        store.load();
        if (QByteArray(stored).startsWith('['))
            EXPECT_EQ(store.ids(), (QStringList{u"1"_s, u"x"_s, u"true"_s}));
        else
            EXPECT_TRUE(store.ids().isEmpty()) << stored;
    }
}

TEST_F(HistoryFlow, PullPastTheTopRefreshesOnceUntilTheListHasCome)
{
    // Keeps the first refresh unanswered, so that the second pull meets one still running.
    chat.historyPort.holdRefresh = true;
    EXPECT_FALSE(history().releasePull(40));
    EXPECT_TRUE(chat.historyPort.calls.isEmpty()) << "a short pull springs back";
    // The distance itself already counts; the limit is inclusive.
    EXPECT_TRUE(history().releasePull(ConversationHistoryController::pullToRefreshDistance));
    EXPECT_TRUE(history().refreshing());
    EXPECT_FALSE(history().releasePull(120)) << "one refresh at a time";
    EXPECT_EQ(chat.historyPort.calls, QStringList{u"refresh"_s});
    // Completion is what allows the next refresh. The same pull of 120 that was turned down above
    // is then accepted, which shows that it wasn't too short.
    chat.historyPort.refreshLoad.resolve({});
    settle();
    EXPECT_FALSE(history().refreshing());
    EXPECT_TRUE(history().releasePull(120));
    EXPECT_EQ(chat.historyPort.calls, (QStringList{u"refresh"_s, u"refresh"_s}));
}

} // namespace
