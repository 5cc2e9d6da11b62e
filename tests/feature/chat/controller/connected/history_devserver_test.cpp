// The work history end to end against a private stand-in backend: folders created, renamed and
// deleted; a conversation moved by a drop and by the move menu; deleting the open conversation
// clears the chat; the next page of the list; open folders kept after a restart; a scripted 500
// shows the failure toast and changes nothing.
#include "feature/chat/controller/chat_user_scope.h"
#include "feature/chat/controller/connected/connected_controller_fixture.h"
#include "wait.h"

#include <QJsonArray>
#include <gtest/gtest.h>

using namespace osvara;
using namespace osvara::chat;
using namespace Qt::StringLiterals;

namespace {

// Holds one chat scope over seeded data and records the toasts. The tests act through history()
// and then check two things: the toast, which tells that the request has ended, and the
// controller's state, which tells what it did.
class HistoryDevServerTest : public test_support::ConnectedControllerFixture {
protected:
    HistoryDevServerTest() : ConnectedControllerFixture(u"history@example.com"_s) {}

    void SetUp() override
    {
        ConnectedControllerFixture::SetUp();
        // A failed ASSERT in the base SetUp returns only from that function. Without this check
        // the seeding would run against a server that may not have started.
        if (HasFatalFailure())
            return;
        // The "history" part of the reply is kept because it lists the ids of the seeded folders
        // and conversations. folderId(i) and conversationId(i) index into those lists, so the
        // tests depend on their order.
        seeded = server
                     .post(u"/__control/chat/seed"_s,
                           {{u"rows"_s, 10}, {u"history"_s, QJsonObject{{u"extra"_s, 40}}}})
                     .value(u"history"_s)
                     .toObject();
        ASSERT_FALSE(seeded.value(u"folders"_s).toArray().isEmpty());
        start();
    }

    // Called by SetUp and again by the restart test, so it must work a second time on the same
    // fixture. It returns once at least 30 conversations are loaded, which the tests need before
    // they look up a seeded id.
    void start()
    {
        scope = std::make_unique<ChatUserScope>([this] {
            // Services are made afresh for each controller the scope asks for. Both toast
            // callbacks write to one list with a prefix, so a success and an error with the same
            // text stay distinct.
            ChatController::Services c = services();
            c.history.showSuccess = [this](const QString &m) { toasts << u"success:"_s + m; };
            c.history.showError = [this](const QString &m) { toasts << u"error:"_s + m; };
            return std::make_shared<ChatController>(c);
        });
        // A plain pointer to what the scope holds; it is valid only as long as the scope keeps
        // this controller.
        chat = scope->controller();
        chat->viewOpened();
        ASSERT_TRUE(test::waitFor([&] { return chat->uiState().conversations.size() >= 30; }, 15000));
    }

    ConversationHistoryController &history() { return *chat->history(); }
    QString folderId(int i) const { return seeded.value(u"folders"_s).toArray().at(i).toString(); }
    QString conversationId(int i) const
    {
        return seeded.value(u"conversations"_s).toArray().at(i).toString();
    }
    // The pointer leads into the state's own list, so it may dangle once the list changes. The
    // tests therefore look the conversation up again after each action instead of keeping the
    // result.
    const Conversation *find(const QString &id) const
    {
        for (const Conversation &c : chat->uiState().conversations)
            if (c.id == id)
                return &c;
        return nullptr;
    }
    const ConversationFolder *findFolder(const std::function<bool(const ConversationFolder &)> &match) const
    {
        for (const ConversationFolder &f : chat->uiState().folders)
            if (match(f))
                return &f;
        return nullptr;
    }
    // Searches all toasts since the start of the test, as the list is not cleared. A text that was
    // already shown would match at once, so a test that waits for the same toast twice needs
    // another sign for the second.
    bool toasted(const QString &toast)
    {
        return test::waitFor([&] { return toasts.contains(toast); }, 10000);
    }

    QJsonObject seeded;
    QStringList toasts;
    std::unique_ptr<ChatUserScope> scope;
    ChatController *chat = nullptr;
};

TEST_F(HistoryDevServerTest, FoldersAreCreatedRenamedAndDeleted)
{
    // The spaces around the name are deliberate: the folder is looked up as "Ideas", so the name
    // has to be trimmed on the way. The rename below checks the same with " Big ideas ".
    history().createFolder(u"  Ideas "_s);
    ASSERT_TRUE(toasted(u"success:Folder created."_s));
    const ConversationFolder *created = findFolder([](const auto &f) { return f.name == u"Ideas"_s; });
    ASSERT_TRUE(created);
    // The id is copied out before the rename, since created points into a list that the next
    // action can change.
    const QString id = *created->id;
    history().renameFolder(id, u" Big ideas "_s);
    ASSERT_TRUE(toasted(u"success:Folder renamed."_s));
    EXPECT_TRUE(findFolder([&](const auto &f) { return f.id == id && f.name == u"Big ideas"_s; }));
    // Toggling first puts the folder into the expansion state, so the last check proves that
    // deleting it also removes that entry.
    history().toggleFolder(id);
    history().deleteFolder(id);
    ASSERT_TRUE(toasted(u"success:Folder deleted."_s));
    EXPECT_FALSE(findFolder([&](const auto &f) { return f.id == id; }));
    EXPECT_FALSE(history().expansion().isExpanded(id));
}

TEST_F(HistoryDevServerTest, AConversationMovesByDropAndByTheMoveMenu)
{
    const QString id = conversationId(2); // outside folders
    const QString target = folderId(0);
    ASSERT_TRUE(find(id));
    EXPECT_TRUE(history().acceptsDrop(QString(), target, false));
    // The drag is ended before the drop is applied, so dropConversation has to work from the ids
    // it is given and not from the drag in progress.
    history().beginDrag(id);
    history().endDrag(true);
    history().dropConversation(id, target);
    ASSERT_TRUE(toasted(u"success:Conversation moved."_s));
    EXPECT_EQ(find(id)->folderId, std::optional<QString>(target));
    EXPECT_FALSE(history().isDragging());
    // The menu value is "folder:" followed by a folder id. With nothing after the colon the
    // conversation leaves its folder, so folderId ends without a value.
    history().moveConversationByMenu(id, u"folder:"_s);
    ASSERT_TRUE(toasted(u"success:Work moved."_s));
    EXPECT_FALSE(find(id)->folderId.has_value());
}

TEST_F(HistoryDevServerTest, DeletingTheOpenConversationClearsTheChat)
{
    const QString id = conversationId(1);
    ASSERT_TRUE(history().openConversation(id));
    // Waits until the conversation is really the open one; otherwise the empty id expected after
    // the deletion could just mean that it was never opened.
    ASSERT_TRUE(test::waitFor([&] { return chat->uiState().conversationId == id; }));
    history().deleteConversation(id);
    ASSERT_TRUE(toasted(u"success:Conversation deleted."_s));
    EXPECT_TRUE(chat->uiState().conversationId.isEmpty());
    EXPECT_FALSE(find(id));
}

TEST_F(HistoryDevServerTest, TheNextPageLoadsOnceAsked)
{
    const qsizetype first = chat->uiState().conversations.size();
    // The first page has exactly 30 entries, and the seed makes 4 + 7 + 40 = 51, so one further
    // page brings the remaining 21.
    EXPECT_EQ(first, 30);
    history().loadMore();
    ASSERT_TRUE(test::waitFor([&] { return chat->uiState().conversations.size() > first; }, 10000));
    // the seeding request's four conversations, its seven history cases and the forty older ones
    EXPECT_EQ(chat->uiState().conversations.size(), 4 + 7 + 40);
}

TEST_F(HistoryDevServerTest, OpenFoldersStayOpenAfterARestart)
{
    const QString open = folderId(1);
    history().toggleFolder(open);
    // Destroys the first controller completely before the second is built. The fixture's database
    // stays open meanwhile, so an open folder can survive only through what was stored outside the
    // controller. The pointer is cleared because its target is gone.
    scope.reset();
    chat = nullptr;
    start();
    EXPECT_TRUE(history().expansion().isExpanded(open));
    // This folder was never toggled, so the check rules out that a restart simply opens all
    // folders.
    EXPECT_FALSE(history().expansion().isExpanded(folderId(0)));
    bool expandedRow = false;
    // The expansion state alone is not enough: the sidebar's rows, built from it, must also show
    // this folder as not collapsed.
    for (const auto &row : history().sidebar()->rows())
        expandedRow = expandedRow || (row.kind() == ConversationHistoryRows::FolderKind &&
                                      row.folderId == open && !row.collapsed());
    EXPECT_TRUE(expandedRow);
}

TEST_F(HistoryDevServerTest, AScripted500ShowsTheFailureToastAndChangesNothing)
{
    const QString id = conversationId(5); // "Quarterly plan"
    ASSERT_TRUE(find(id));
    // A copy, not a reference, so the comparison after the failed rename is against the value from
    // before it.
    const std::optional<QString> name = find(id)->conversationName;
    // The failure is tied to one method and path, so other requests go on as usual. It has to be
    // scripted before the action that is meant to meet it.
    server.post(u"/__control/fail"_s, {{u"method"_s, u"POST"_s},
                                       {u"path"_s, QString(u"/conversations/"_s + id + u"/rename"_s)},
                                       {u"status"_s, 500}});
    history().renameConversation(id, u"Something else"_s);
    ASSERT_TRUE(toasted(u"error:Failed to rename conversation."_s));
    EXPECT_EQ(find(id)->conversationName, name);
    server.post(u"/__control/fail"_s, {{u"method"_s, u"DELETE"_s},
                                       {u"path"_s, QString(u"/conversation-folders/"_s + folderId(0))},
                                       {u"status"_s, 500}});
    history().deleteFolder(folderId(0));
    ASSERT_TRUE(toasted(u"error:Unable to delete folder."_s));
    EXPECT_TRUE(findFolder([&](const auto &f) { return f.id == folderId(0); }));
}

} // namespace
