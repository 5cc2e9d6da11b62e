#include "fake_chat_controller.h"
#include "feature/chat/controller/history/conversation_history_rows.h"
#include "history_builders.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace osvara::chat;
using osvara::test::conversation;
using osvara::test::FakeChatController;
using osvara::test::folder;

namespace {

QStringList keys(const ConversationHistoryRows &rows)
{
    QStringList out;
    for (const auto &r : rows.rows())
        out << r.key;
    return out;
}

class HistoryRows : public ::testing::Test {
protected:
    void SetUp() override
    {
        ui.active = true;
        ui.conversationId = u"c2"_s;
        ui.busyConversationIds = {u"c3"_s};
        ui.conversations = {
            conversation("c1", "Marketing Plan", "f1"), conversation("c2", "Loose", nullptr, "a", "b"),
            conversation("c3", "conv_42", nullptr, "Fix API client"), conversation("c2", "Dup")};
        ui.folders = {folder("f1", " Launch "), folder("f2")};
        chat.publish(ui);
    }
    ConversationHistoryRows &rows() { return *chat.history()->sidebar(); }

    ChatUiState ui;
    FakeChatController chat;
};

TEST_F(HistoryRows, FoldersStartCollapsedAndOpenWithTheirHint)
{
    EXPECT_EQ(keys(rows()),
              (QStringList{u"folder:f1"_s, u"folder:f2"_s, u"conversation:c2"_s, u"conversation:c3"_s}));
    const auto &f1 = rows().rows().at(0);
    EXPECT_EQ(f1.folderName, u"Launch"_s);
    EXPECT_EQ(f1.countText, u"1 conversation"_s);
    EXPECT_EQ(rows().rows().at(1).folderName, u"Untitled folder"_s);
    EXPECT_EQ(rows().rows().at(1).icon, WorkHistoryIconResolver::defaultPresentation());
    chat.history()->toggleFolder(u"f1"_s);
    chat.history()->toggleFolder(u"f2"_s);
    EXPECT_EQ(keys(rows()), (QStringList{u"folder:f1"_s, u"conversation:c1"_s, u"folder:f2"_s, u"hint:f2"_s,
                                         u"conversation:c2"_s, u"conversation:c3"_s}));
    EXPECT_EQ(keys(*chat.history()->pane()), keys(rows()));
}

TEST_F(HistoryRows, RowsCarrySelectionWorkTitlesAndIcons)
{
    const auto &loose = rows().rows().at(2);
    EXPECT_TRUE(loose.selected);
    EXPECT_FALSE(loose.working);
    EXPECT_EQ(loose.preview, u"b"_s);
    EXPECT_TRUE(loose.firstInSection);
    const auto &work = rows().rows().at(3);
    EXPECT_TRUE(work.working);
    EXPECT_EQ(work.title, u"Fix API client"_s);
    EXPECT_EQ(work.icon, WorkHistoryIconResolver::rules().at(1).presentation);
    EXPECT_TRUE(work.lastInSection);
}

TEST_F(HistoryRows, SearchHighlightsAndMovesRowsByKey)
{
    chat.history()->toggleFolder(u"f1"_s);
    QSignalSpy resets(&rows(), &QAbstractItemModel::modelReset);
    QSignalSpy removed(&rows(), &QAbstractItemModel::rowsRemoved);
    rows().setSearchText(u"plan"_s);
    EXPECT_EQ(keys(rows()), (QStringList{u"folder:f1"_s, u"conversation:c1"_s}));
    const auto &match = rows().rows().at(1);
    EXPECT_EQ(match.titleBefore, u"Marketing "_s);
    EXPECT_EQ(match.titleMatch, u"Plan"_s);
    EXPECT_EQ(match.titleAfter, QString());
    EXPECT_EQ(resets.count(), 0);
    EXPECT_GT(removed.count(), 0);
    EXPECT_EQ(rows().view(), u"list"_s);
    EXPECT_EQ(keys(*chat.history()->pane()).size(), 5); // the pane keeps its own search
    rows().setSearchText(u"nothing at all"_s);
    EXPECT_EQ(rows().view(), u"noMatch"_s);
    EXPECT_EQ(rows().count(), 0);
}

TEST_F(HistoryRows, EmptyAndLoadingViews)
{
    ChatUiState empty;
    empty.active = true;
    chat.publish(empty);
    EXPECT_EQ(rows().view(), u"noWork"_s);
    empty.loadingConversations = true;
    chat.publish(empty);
    EXPECT_EQ(rows().view(), u"loading"_s);
}

TEST_F(HistoryRows, ConversationsWithoutIdsStillShow)
{
    ui.conversations = {conversation(nullptr), conversation(nullptr, "Named")};
    ui.folders = {folder(nullptr, "Nameless id")};
    chat.publish(ui);
    ASSERT_EQ(rows().count(), 3);
    EXPECT_EQ(rows().rows().at(1).title, u"Untitled work"_s);
    EXPECT_EQ(rows().rows().at(2).title, u"Named"_s);
    EXPECT_TRUE(rows().rows().at(0).collapsed);
}

} // namespace
