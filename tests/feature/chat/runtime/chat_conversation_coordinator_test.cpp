/*
 * Exercises how the conversation coordinator loads, pages, caches and shares the sidebar list, and
 * how it changes folders. Replies come from maps the test fills, or from a held promise when the
 * order of events matters. Every list request is recorded with its cursor, so the length of that
 * record shows whether calls were joined, served from a recent load or sent anew. Clock and user
 * are read through callbacks, which lets a test move time or switch accounts while a load is
 * running. The storage is shared by the whole process, so the fixture deletes the stored list
 * before each test.
 */
#include "core/async/qt_scheduler.h"
#include "core/storage/qent_storage.h"
#include "feature/chat/runtime/chat_conversation_coordinator.h"
#include "feature/chat/runtime/chat_runtime_keys.h"
#include "state_holder.h"
#include "wait.h"

#include <QJsonArray>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace osvara;
using namespace osvara::chat;
using namespace Qt::StringLiterals;

namespace {

// The body must parse as a server response, since the value is taken without a check.
RestResult reply(const QJsonObject &body)
{
    return RestResult(std::optional<core::ServerResponse>(core::ServerResponse::fromJson(body).value()));
}

QJsonObject conversationJson(const QString &id, const QString &updated)
{
    return QJsonObject{{u"id"_s, id}, {u"title"_s, id}, {u"updatedAt"_s, updated}};
}

// The published state, with the conversation-list loading flag of every publication.
struct ListStateRecorder : osvara::test::StateHolder {
    QList<bool> loadingSeen;
    void publish(const ChatState &next) override
    {
        // The flag is read from the state just published, so loadingSeen follows the order of
        // publications.
        StateHolder::publish(next);
        loadingSeen << next.isLoadingConversations();
    }
};

class ConversationListTest : public ::testing::Test {
protected:
    ConversationListTest()
    {
        EXPECT_TRUE(
            core::QentStorage::instance().initializeDataBase(_dir.filePath(u"kv.sqlite"_s)).hasValue());
        // A list left by an earlier test would otherwise appear as the cached copy and hide the
        // loading flag.
        core::QentStorage::instance().deleteKey(keys::storageSidebarConversations, true);
        ChatConversationCoordinator::Rest rest;
        rest.getConversations = [this](const std::optional<QString> &cursor) {
            // Recorded before the hold is looked at, so a request still waiting for its reply
            // counts as well. "-" stands for the first page.
            cursors << cursor.value_or(u"-"_s);
            // Requests made while the promise is set wait for it; once it is reset, replies come
            // from the pages again.
            if (holdList)
                return holdList->future();
            return core::Future<RestResult>::ready(reply(pages.value(cursor.value_or(u"-"_s))));
        };
        rest.getConversationFolders = [this] {
            ++folderRequests;
            return core::Future<RestResult>::ready(reply(folders));
        };
        rest.createFolder = [this](const QString &) {
            return core::Future<RestResult>::ready(reply(created));
        };
        rest.deleteFolder = [](const QString &) {
            return core::Future<RestResult>::ready(reply(QJsonObject{{u"statusCode"_s, 200}}));
        };
        // Always succeeds, so a false result from a rename comes from the coordinator's own
        // checks.
        rest.renameConversation = [](const QString &, const QString &) {
            return core::Future<RestResult>::ready(reply(QJsonObject{{u"statusCode"_s, 200}}));
        };
        // The last two callbacks read the fixture's members at the time of the call, so later
        // changes to them take effect.
        coordinator = std::make_unique<ChatConversationCoordinator>(
            rest, [](const std::optional<core::ServerResponse> &r) { return !r || !r->isSuccess(); },
            ChatConversationCoordinator::Parts{port, manager, cursorAcks, collections,
                                               core::KeyValueAccess::app(), [this] { return clockMs; },
                                               [this] { return user; }});
    }

    QStringList listed() const
    {
        QStringList out;
        for (const auto &c : state.conversations())
            out << c.id.value_or(QString());
        return out;
    }

    QTemporaryDir _dir;
    ListStateRecorder port;
    ChatState &state = port.state;
    QList<bool> &loadingSeen = port.loadingSeen;
    core::QtScheduler clock;
    ChatCursorAckManager cursorAcks{[] { return false; }, GatewayRequest{}, clock,
                                    core::KeyValueAccess::app()};
    ChatSessionCollections collections;
    // The manager keeps its list in the state through these two callbacks. Its writes go straight
    // there and not through publish(), so they leave no entry in loadingSeen.
    ChatConversationManager manager{
        [this] { return QList<Conversation>(state.conversations().begin(), state.conversations().end()); },
        [this](const QList<Conversation> &l) {
            ChatState::Changes c;
            c.conversations = l;
            state = state.copyWith(c);
        }};
    QHash<QString, QJsonObject> pages;
    // Served with "beta" before "Alpha", so a test can see that folders are sorted by name.
    QJsonObject folders{{u"statusCode"_s, 200},
                        {u"data"_s, QJsonArray{QJsonObject{{u"id"_s, u"f1"_s}, {u"name"_s, u"beta"_s}},
                                               QJsonObject{{u"id"_s, u"f2"_s}, {u"name"_s, u"Alpha"_s}}}}};
    QJsonObject created;
    QStringList cursors;
    int folderRequests = 0;
    std::optional<core::Promise<RestResult>> holdList; // when set, the list reply waits for the test
    // Stands still unless a test moves it, which makes the reuse window exact.
    qint64 clockMs = 1'760'000'000'000;
    QString user = u"user-1"_s;
    std::unique_ptr<ChatConversationCoordinator> coordinator;
};

TEST_F(ConversationListTest, ACatchUpJoinsTheRunningLoadOrTheOneJustFinished)
{
    pages[u"-"_s] = {{u"statusCode"_s, 200},
                     {u"data"_s, QJsonArray{conversationJson(u"a"_s, u"2026-01-01T00:00:00Z"_s)}}};
    // Holding the reply keeps the first load running while the next two calls are made.
    holdList.emplace();
    auto page = coordinator->loadConversations();
    auto catchUp = coordinator->loadConversationsForCatchUp();
    auto again = coordinator->loadConversations();
    EXPECT_FALSE(catchUp.isFinished()); // it waits for the list it shares
    EXPECT_FALSE(again.isFinished());
    holdList->resolve(reply(pages.value(u"-"_s)));
    // Cleared after it was resolved, so that a further request would not get the used promise.
    holdList.reset();
    ASSERT_TRUE(osvara::test::waitFor(
        [&] { return page.isFinished() && catchUp.isFinished() && again.isFinished(); }));
    // Three calls, one request: all of them ended with the same list, and the folders were fetched
    // once too.
    EXPECT_EQ(cursors.size(), 1);
    EXPECT_EQ(folderRequests, 1);
    EXPECT_EQ(listed(), QStringList{u"a"_s});
}

// Joining the running load would be wrong here, because its reply may predate the change. A reload
// therefore waits for it and then asks again.
TEST_F(ConversationListTest, AReloadAfterAChangeFollowsTheLoadThatWasRunning)
{
    // The running load was answered before the new conversation existed on the server.
    holdList.emplace();
    auto running = coordinator->loadConversations();
    auto reload = coordinator->reloadConversations();
    auto shared = coordinator->reloadConversations();
    // The pages change before the held reply is released, so the follow-up finds the new
    // conversation, while the first load gets the empty list below.
    pages[u"-"_s] = {{u"statusCode"_s, 200},
                     {u"data"_s, QJsonArray{conversationJson(u"new"_s, u"2026-01-02T00:00:00Z"_s)}}};
    holdList->resolve(reply(QJsonObject{{u"statusCode"_s, 200}, {u"data"_s, QJsonArray{}}}));
    holdList.reset();
    ASSERT_TRUE(osvara::test::waitFor(
        [&] { return running.isFinished() && reload.isFinished() && shared.isFinished(); }));
    EXPECT_EQ(cursors.size(), 2); // the stale load and one follow-up for both asks
    EXPECT_EQ(listed(), QStringList{u"new"_s});
    // with nothing running, a reload is a plain load
    osvara::test::await(coordinator->reloadConversations());
    EXPECT_EQ(cursors.size(), 3);
}

TEST_F(ConversationListTest, TheFirstCatchUpIsServedByALoadThatJustEnded)
{
    pages[u"-"_s] = {{u"statusCode"_s, 200},
                     {u"data"_s, QJsonArray{conversationJson(u"a"_s, u"2026-01-01T00:00:00Z"_s)}}};
    osvara::test::await(coordinator->loadConversations()); // the page's first load at sign-in
    // Moved by exactly the reuse window, which still counts as recent.
    clockMs += ChatConversationCoordinator::catchUpReuseMs;
    // Finished at once, without waiting, because no request was needed.
    EXPECT_TRUE(coordinator->loadConversationsForCatchUp().isFinished());
    EXPECT_EQ(cursors.size(), 1);
    // later catch-ups, and every load the views ask for, go to the backend
    osvara::test::await(coordinator->loadConversationsForCatchUp());
    osvara::test::await(coordinator->loadConversations());
    EXPECT_EQ(cursors.size(), 3);
}

TEST_F(ConversationListTest, AFirstCatchUpAfterAStaleLoadFetchesAgain)
{
    pages[u"-"_s] = {{u"statusCode"_s, 200},
                     {u"data"_s, QJsonArray{conversationJson(u"a"_s, u"2026-01-01T00:00:00Z"_s)}}};
    osvara::test::await(coordinator->loadConversations());
    // One millisecond past the window is enough to make the catch-up fetch.
    clockMs += ChatConversationCoordinator::catchUpReuseMs + 1;
    osvara::test::await(coordinator->loadConversationsForCatchUp());
    EXPECT_EQ(cursors.size(), 2);
}

TEST_F(ConversationListTest, FirstStartShowsLoadingThenPagesUntilTheEnd)
{
    // "a" is served first but "b" was updated later, so the list must show "b" on top. The cursor
    // "2" is the key of the second page.
    pages[u"-"_s] = {{u"statusCode"_s, 200},
                     {u"data"_s, QJsonArray{conversationJson(u"a"_s, u"2026-01-01T00:00:00Z"_s),
                                            conversationJson(u"b"_s, u"2026-01-02T00:00:00Z"_s)}},
                     {u"nextCursor"_s, u"2"_s}};
    pages[u"2"_s] = {{u"statusCode"_s, 200},
                     {u"data"_s, QJsonArray{conversationJson(u"c"_s, u"2025-12-01T00:00:00Z"_s)}}};
    osvara::test::await(coordinator->loadConversations());
    EXPECT_EQ(listed(), (QStringList{u"b"_s, u"a"_s}));
    ASSERT_EQ(state.folders().size(), 2);
    EXPECT_EQ(state.folders().at(0).name, u"Alpha"_s);
    // Nothing is stored on a first start, so the list must show that it is loading.
    EXPECT_EQ(loadingSeen.first(), true);
    EXPECT_FALSE(state.isLoadingConversations());
    // The second page is added below the first and has no cursor, which marks the end.
    osvara::test::await(coordinator->loadMoreConversations());
    EXPECT_EQ(listed(), (QStringList{u"b"_s, u"a"_s, u"c"_s}));
    osvara::test::await(coordinator->loadMoreConversations()); // the end: no request
    EXPECT_EQ(cursors, (QStringList{u"-"_s, u"2"_s}));
}

TEST_F(ConversationListTest, CachedListShowsAtOnceWithoutTheLoadingFlag)
{
    pages[u"-"_s] = {{u"statusCode"_s, 200},
                     {u"data"_s, QJsonArray{conversationJson(u"a"_s, u"2026-01-01T00:00:00Z"_s)}}};
    osvara::test::await(coordinator->loadConversations());
    // a new start: the list comes from the stored copy before the backend answers
    ChatState fresh = ChatState::initial(true, false);
    // Replaces the state but not the storage, which still holds the list from the load above.
    state = fresh;
    loadingSeen.clear();
    // With the backend failing, "a" can come from nowhere but the stored copy, and the failure
    // must not remove it.
    pages[u"-"_s] = {{u"statusCode"_s, 500}, {u"message"_s, u"down"_s}};
    osvara::test::await(coordinator->loadConversations());
    EXPECT_EQ(listed(), QStringList{u"a"_s});
    EXPECT_FALSE(loadingSeen.contains(true));
}

TEST_F(ConversationListTest, FolderWithoutObjectInReplyReloadsAndDeletingOneKeepsItsConversations)
{
    pages[u"-"_s] = {{u"statusCode"_s, 200},
                     {u"data"_s, QJsonArray{conversationJson(u"a"_s, u"2026-01-01T00:00:00Z"_s)}}};
    // The reply reports success but holds no folder, so the coordinator has nothing to add and has
    // to fetch the lists again.
    created = {{u"statusCode"_s, 201}, {u"data"_s, QJsonObject{}}};
    EXPECT_TRUE(osvara::test::await(coordinator->createConversationFolder(u" New "_s)));
    // The reload may still be running when the creation has returned, so the test waits for its
    // request and below for its rows.
    ASSERT_TRUE(osvara::test::waitFor([&] { return folderRequests == 1; }));
    EXPECT_FALSE(osvara::test::await(coordinator->createConversationFolder(u"  "_s)));
    ASSERT_TRUE(osvara::test::waitFor([&] { return state.conversations().size() == 1; }));
    QList<Conversation> list(state.conversations().begin(), state.conversations().end());
    // Put into the folder by hand, as the served conversation names none.
    list[0].folderId = u"f1"_s;
    ChatState::Changes c;
    c.conversations = list;
    state = state.copyWith(c);
    EXPECT_TRUE(osvara::test::await(coordinator->deleteConversationFolder(u"f1"_s)));
    EXPECT_EQ(listed(), QStringList{u"a"_s});
    EXPECT_FALSE(state.conversations().at(0).folderId.has_value());
    EXPECT_EQ(state.folders().size(), 1);
}

// A first page asked for by one sign-in and answered after it ended: neither the list nor the
// stored copy takes it.
struct LateListCase {
    const char *name;
    bool dispose;       // the user's chat ended (logout)
    QString answeredAs; // who is signed in when the reply lands
};

class LateConversationList : public ConversationListTest,
                             public ::testing::WithParamInterface<LateListCase> {};

TEST_P(LateConversationList, KeepsNothing)
{
    // The request goes out as "user-1" and stays open while the sign-in changes.
    holdList.emplace();
    auto load = coordinator->loadConversations();
    if (GetParam().dispose)
        coordinator->dispose();
    // Set before the reply is released, because what counts is who is signed in when it lands.
    user = GetParam().answeredAs;
    holdList->resolve(
        reply({{u"statusCode"_s, 200},
               {u"data"_s, QJsonArray{conversationJson(u"theirs"_s, u"2026-01-01T00:00:00Z"_s)}}}));
    holdList.reset();
    ASSERT_TRUE(osvara::test::waitFor([&] { return load.isFinished(); }));
    EXPECT_TRUE(listed().isEmpty());
    EXPECT_TRUE(state.folders().isEmpty());
    if (!GetParam().dispose) {
        EXPECT_FALSE(state.isLoadingConversations()); // a running chat is not left loading
    }
    // Storage needs its own check: a list written there would be shown to the next user even
    // though the state stayed empty.
    EXPECT_FALSE(core::QentStorage::instance().read(keys::storageSidebarConversations).has_value());
    if (GetParam().dispose) {
        osvara::test::await(coordinator->loadConversations()); // an ended coordinator asks for nothing more
        EXPECT_EQ(cursors.size(), 1);
    }
}

// The second case keeps the same user, so disposal alone must be enough to drop the reply. The
// third leaves the coordinator running, so the changed user alone must be enough.
INSTANTIATE_TEST_SUITE_P(Cases, LateConversationList,
                         ::testing::Values(LateListCase{"afterDispose", true, QString()},
                                           LateListCase{"afterDisposeSameUser", true, u"user-1"_s},
                                           LateListCase{"underAnotherUser", false, u"user-2"_s}),
                         [](const auto &p) { return std::string(p.param.name); });

// A blank title or a blank conversation id is turned down with false, just as a blank folder name
// is.
TEST_F(ConversationListTest, BlankInputsMakeNoRequest)
{
    EXPECT_FALSE(osvara::test::await(coordinator->renameConversation(u"a"_s, u"  "_s)));
    EXPECT_FALSE(osvara::test::await(coordinator->moveConversationToFolder(u" "_s, u"f"_s)));
}

} // namespace
