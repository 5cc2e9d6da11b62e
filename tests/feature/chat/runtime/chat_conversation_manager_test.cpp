/*
 * Pins down how conversation and folder lists are ordered, parsed, merged and edited. The first
 * tests call static functions that take lists or JSON and return new lists, so they need no
 * manager. The later ones give a manager three callbacks: one reads the list, one stores the next
 * list, one tells the time. An edit is then a round trip: the manager reads the list, builds its
 * successor and publishes it, and the test inspects what was stored.
 */
#include "feature/chat/runtime/chat_conversation_manager.h"

#include <QJsonArray>
#include <QJsonObject>
#include <gtest/gtest.h>

using namespace osvara::chat;
using namespace Qt::StringLiterals;

namespace {

QStringList L(std::initializer_list<const char *> items)
{
    QStringList out;
    for (const char *item : items)
        out << QString::fromUtf8(item);
    return out;
}

// The parse result is dereferenced without a check, so the text has to be a valid ISO time.
ChatDateTime at(const char *iso)
{
    return *ChatDateTime::parse(QString::fromUtf8(iso));
}

// With only an id given, the entry has no time at all and sorts as undated.
Conversation conv(const char *id, std::optional<ChatDateTime> updated = {},
                  MessageChannel channel = MessageChannel::websocket)
{
    Conversation c;
    c.id = QString::fromUtf8(id);
    c.updatedAt = updated;
    c.channel = channel;
    return c;
}

// An entry without an id shows up as an empty string, so it still takes a place in the comparison
// instead of vanishing.
QStringList conversationIds(const QList<Conversation> &list)
{
    QStringList out;
    for (const auto &c : list)
        out << c.id.value_or(QString());
    return out;
}

TEST(ConversationOrder, NewestFirstUndatedLastWhatsAppFirstOnTies)
{
    // These two have no updatedAt, so their sort time falls back to lastActivityAt or createdAt.
    // The times compared are then 3 January, twice 2 January, 1 January noon, 1 January midnight,
    // and none.
    Conversation byActivity = conv("activity");
    byActivity.lastActivityAt = at("2026-01-03T00:00:00Z");
    Conversation byCreation = conv("created");
    byCreation.createdAt = at("2026-01-01T12:00:00Z");
    const auto sorted = ChatConversationManager::sortedConversations(
        {conv("none"), conv("old", at("2026-01-01T00:00:00Z")), byCreation,
         conv("tie-web", at("2026-01-02T00:00:00Z")),
         conv("tie-wa", at("2026-01-02T00:00:00Z"), MessageChannel::whatsapp), byActivity});
    EXPECT_EQ(conversationIds(sorted), (L({"activity", "tie-wa", "tie-web", "created", "old", "none"})));
}

TEST(ConversationOrder, UpdatedAtWinsOverLastActivity)
{
    // If the later of the two times counted, "a" would lead with June. Its updatedAt of 1 January
    // decides instead, so "b" with 1 February comes first.
    Conversation a = conv("a", at("2026-01-01T00:00:00Z"));
    a.lastActivityAt = at("2026-06-01T00:00:00Z");
    const auto sorted =
        ChatConversationManager::sortedConversations({a, conv("b", at("2026-02-01T00:00:00Z"))});
    EXPECT_EQ(conversationIds(sorted), (L({"b", "a"})));
}

TEST(FolderOrder, ByLowerCaseNameThenCreation)
{
    auto folder = [](const char *id, const char *name, std::optional<ChatDateTime> created) {
        ConversationFolder f;
        f.id = QString::fromUtf8(id);
        f.name = QString::fromUtf8(name);
        f.createdAt = created;
        return f;
    };
    // Three names are equal once lower-cased, so creation time orders them: the undated "4" first,
    // then 1 January, then 2 January. Undated folders lead their ties, whereas undated
    // conversations go last.
    const auto sorted = ChatConversationManager::sortedFolders(
        {folder("1", "beta", {}), folder("2", "alpha", at("2026-01-02T00:00:00Z")),
         folder("3", "Alpha", at("2026-01-01T00:00:00Z")), folder("4", "alpha", std::nullopt)});
    QStringList order;
    for (const auto &f : sorted)
        order << *f.id;
    EXPECT_EQ(order, (L({"4", "3", "2", "1"})));
}

TEST(ConversationFolders, ParsedFromAListOnly)
{
    // The bare 5 is not an object and is skipped, and the second folder gives its id as "_id". Two
    // folders remain of three elements.
    QJsonArray list{QJsonObject{{u"id"_s, u"f1"_s}, {u"name"_s, u"Work"_s}}, 5,
                    QJsonObject{{u"_id"_s, u"f2"_s}, {u"name"_s, u"Home"_s}}};
    const auto folders = ChatConversationManager::parseConversationFolders(list);
    ASSERT_EQ(folders.size(), 2);
    EXPECT_EQ(folders.at(1).id, QStringLiteral("f2"));
    // The same list wrapped in an object yields nothing, because a "folders" key is not searched.
    EXPECT_TRUE(
        ChatConversationManager::parseConversationFolders(QJsonObject{{u"folders"_s, list}}).isEmpty());
}

TEST(ConversationPages, PageEntryReplacesInPlaceThenSorts)
{
    Conversation renamed = conv("b", at("2026-01-05T00:00:00Z"));
    renamed.conversationName = QStringLiteral("renamed");
    // The page's "b" replaces the old one, so its time goes from 1 to 5 January and it passes "a"
    // at 4 January. The entry with a blank id is dropped from the result.
    const auto merged = ChatConversationManager::mergePage(
        {conv("a", at("2026-01-04T00:00:00Z")), conv("b", at("2026-01-01T00:00:00Z")), conv(" ")},
        {renamed, conv("c", at("2026-01-02T00:00:00Z"))});
    EXPECT_EQ(conversationIds(merged), (L({"b", "a", "c"})));
    EXPECT_EQ(merged.at(0).conversationName, QStringLiteral("renamed"));
}

// The callbacks capture the fixture, so a test can assign the list directly and the manager sees
// it on its next read. The clock stands at 1 February, and the publish counter tells an edit that
// changed nothing from one that stored an equal list.
class ListEditsTest : public ::testing::Test {
protected:
    QList<Conversation> list;
    int publishes = 0;
    ChatConversationManager manager{[this] { return list; },
                                    [this](const QList<Conversation> &next) {
                                        list = next;
                                        ++publishes;
                                    },
                                    [] { return at("2026-02-01T00:00:00Z"); }};
};

TEST_F(ListEditsTest, OptimisticUpsertCreatesAtTheTopOrRefreshes)
{
    list = {conv("a", at("2026-01-01T00:00:00Z"))};
    // The id is trimmed, and text of only spaces counts as no first message, although the new
    // entry still starts with a message count of 1.
    manager.optimisticUpsertConversation(QStringLiteral(" chat-1 "), std::nullopt, QStringLiteral("  "));
    ASSERT_EQ(conversationIds(list), (L({"chat-1", "a"})));
    EXPECT_FALSE(list.at(0).firstMessage.has_value());
    EXPECT_EQ(list.at(0).messageCount, 1);
    // An id that is already listed is refreshed and moved to the top, not added a second time. Its
    // time becomes the clock's 1 February.
    manager.optimisticUpsertConversation(QStringLiteral("a"), QStringLiteral("f"), QStringLiteral(" hi "));
    EXPECT_EQ(conversationIds(list), (L({"a", "chat-1"})));
    EXPECT_EQ(list.at(0).firstMessage, QStringLiteral("hi"));
    EXPECT_EQ(list.at(0).lastMessage, QStringLiteral("hi"));
    EXPECT_EQ(list.at(0).folderId, QStringLiteral("f"));
    EXPECT_EQ(list.at(0).updatedAt, at("2026-02-01T00:00:00Z"));
}

TEST_F(ListEditsTest, RemapWhenTheListAlreadyHoldsTheNewIdKeepsOneEntryAtTop)
{
    // Simply renaming "chat-1" would leave two entries called "conv-9". They have to collapse into
    // one, which takes the waiting folder, trimmed.
    list = {conv("conv-9"), conv("x"), conv("chat-1")};
    manager.pendingConversationFolders().insert(QStringLiteral("chat-1"), QStringLiteral(" f1 "));
    manager.remapConversationListId(QStringLiteral("chat-1"), QStringLiteral("conv-9"));
    EXPECT_EQ(conversationIds(list), (L({"conv-9", "x"})));
    EXPECT_EQ(list.at(0).folderId, QStringLiteral("f1"));
    EXPECT_EQ(manager.pendingConversationFolders().value(QStringLiteral("conv-9")), QStringLiteral("f1"));
}

TEST_F(ListEditsTest, RemapOntoTheServersEntryKeepsWhatTheServerSays)
{
    // The local entry has the later time, yet the server's name, count and time survive. Only a
    // field the server entry lacks is filled from the local one.
    Conversation server = conv("conv-9", at("2026-01-05T00:00:00Z"));
    server.conversationName = QStringLiteral("Fares to Lyon");
    server.messageCount = 2;
    Conversation local = conv("chat-1", at("2026-02-01T00:00:00Z"));
    local.firstMessage = QStringLiteral("compare fares");
    local.messageCount = 1;
    list = {server, conv("x"), local};
    manager.remapConversationListId(QStringLiteral("chat-1"), QStringLiteral("conv-9"));
    ASSERT_EQ(conversationIds(list), (L({"conv-9", "x"})));
    EXPECT_EQ(list.at(0).conversationName, QStringLiteral("Fares to Lyon"));
    EXPECT_EQ(list.at(0).messageCount, 2);
    EXPECT_EQ(list.at(0).updatedAt, at("2026-01-05T00:00:00Z"));
    EXPECT_EQ(list.at(0).firstMessage, QStringLiteral("compare fares")); // what the server left out
}

TEST_F(ListEditsTest, RemapOfAnUnlistedIdPublishesNothing)
{
    // The list is empty, so there is no entry to rename. The second call has equal ids once
    // trimmed, which makes it a remap onto itself.
    manager.remapConversationListId(QStringLiteral("chat-1"), QStringLiteral("conv-9"));
    manager.remapConversationListId(QStringLiteral("same"), QStringLiteral(" same "));
    EXPECT_EQ(publishes, 0);
}

TEST_F(ListEditsTest, RemoveDropsEntryAndPendingFolder)
{
    list = {conv("a"), conv("b")};
    manager.pendingConversationFolders().insert(QStringLiteral("a"), QStringLiteral("f"));
    manager.removeConversationById(QStringLiteral(" a "));
    EXPECT_EQ(conversationIds(list), L({"b"}));
    EXPECT_TRUE(manager.pendingConversationFolders().isEmpty());
}

TEST_F(ListEditsTest, CarryMovesTheFolderToTheNewId)
{
    // The list starts out of order on purpose: 1 January stands before 3 January. The folder waits
    // under the old id while the list already holds the new one, so carrying it must both fill the
    // entry and sort again.
    list = {conv("conv-2", at("2026-01-01T00:00:00Z")), conv("conv-1", at("2026-01-03T00:00:00Z"))};
    manager.pendingConversationFolders().insert(QStringLiteral("chat-1"), QStringLiteral("f"));
    manager.carryPendingConversationFolder(QStringLiteral("chat-1"), QStringLiteral("conv-2"));
    EXPECT_EQ(conversationIds(list), (L({"conv-1", "conv-2"}))); // re-sorted
    EXPECT_EQ(list.at(1).folderId, QStringLiteral("f"));
}

} // namespace
