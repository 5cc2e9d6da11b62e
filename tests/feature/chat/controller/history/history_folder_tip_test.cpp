// The sidebar history's folder tip on the lessons: it is asked for 420 ms after the list offers
// something to file and only if that still holds then; a search text or a drag hides it and a
// cancelled drag or a failed move brings it back; a drag into a folder acknowledges it once;
// the bubble's row is the first chat outside folders.
#include "fake_chat_controller.h"
#include "feature/chat/controller/history/conversation_history_controller.h"
#include "history_builders.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace osvara;
using namespace osvara::chat;
using osvara::test::conversation;
using osvara::test::FakeChatController;
using osvara::test::folder;

namespace {

// Starts with one folder, one chat in it and two outside, so there is something to file and
// somewhere to put it. The sidebar isn't shown yet, so the wait for the tip has not begun.
class HistoryFolderTipTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        chat.education.live = true;
        core::ProductEducationState s;
        chat.education.set(s);
        ChatUiState ui;
        ui.active = true;
        ui.conversations = {conversation("c1", "Plan", "f1"), conversation("c2", "Loose"),
                            conversation("c3", "Other")};
        ui.folders = {folder("f1", "Work")};
        chat.publish(ui);
        // Setting up the state may already have reached the lessons; clearing the log lets each
        // test count from nothing.
        chat.education.calls.clear();
    }
    ConversationHistoryController &history() { return *chat.history(); }
    // Work run in one pass can queue more for the next, as when a move's outcome leads on to the
    // tip, so several passes are made.
    static void settle()
    {
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    }
    // The tip's requests to the lessons, in order.
    QStringList tipCalls() const { return chat.education.calls; }
    // Brings the tip up and then forgets the "startTip" request, so tests list only what follows.
    // The ASSERT_TRUE leaves this helper alone, not the calling test; a failure here explains
    // those after it.
    void showTip()
    {
        history().setSidebarShown(true);
        chat.tipClock.advance(420);
        ASSERT_TRUE(history().folderTipShown());
        chat.education.calls.clear();
    }

    FakeChatController chat;
};

TEST_F(HistoryFolderTipTest, AsksForTheTip420MsAfterTheSidebarOffersIt)
{
    history().setSidebarShown(true);
    // One millisecond short of the wait nothing may be asked; the next one brings the request,
    // which pins the delay to exactly 420 ms.
    chat.tipClock.advance(419);
    EXPECT_TRUE(tipCalls().isEmpty());
    chat.tipClock.advance(1);
    EXPECT_EQ(tipCalls(), QStringList{u"startTip"_s});
    EXPECT_TRUE(history().folderTipShown());
    // The first chat outside folders carries the bubble.
    EXPECT_EQ(history().folderTipConversationId(), u"c2"_s);
}

// What must hold at the end of the wait, each broken during it.
struct BrokenCase {
    // Becomes the test's name, so letters and digits only.
    const char *name;
    std::function<void(FakeChatController &)> breakIt;
};

class HistoryFolderTipRecheckTest : public HistoryFolderTipTest,
                                    public ::testing::WithParamInterface<BrokenCase> {};

TEST_P(HistoryFolderTipRecheckTest, ChecksAgainWhenTheWaitEnds)
{
    history().setSidebarShown(true);
    // The condition breaks at 200 ms, well inside the wait, and the clock then runs to 1200 ms. A
    // check made only when the wait began would still ask for the tip at 420 ms.
    chat.tipClock.advance(200);
    GetParam().breakIt(chat);
    chat.tipClock.advance(1000);
    settle();
    // Only "startTip" is ruled out, since the change itself may tell the lessons something else.
    EXPECT_TRUE(tipCalls().filter(u"startTip"_s).isEmpty()) << tipCalls().join(u',').toStdString();
    EXPECT_FALSE(chat.history()->folderTipShown());
}

INSTANTIATE_TEST_SUITE_P(
    Inputs, HistoryFolderTipRecheckTest,
    ::testing::Values(BrokenCase{"SidebarCollapsed", [](auto &c) { c.history()->setSidebarShown(false); }},
                      BrokenCase{"SearchTyped",
                                 [](auto &c) { c.history()->sidebar()->setSearchText(u"pl"_s); }},
                      BrokenCase{"DragBegun", [](auto &c) { c.history()->beginDrag(u"c2"_s); }},
                      BrokenCase{"NoFolderLeft",
                                 [](auto &c) {
                                     // Starting from the current state keeps the other fields,
                                     // such as active, so the change under test is the one that
                                     // matters.
                                     ChatUiState ui = c.uiState();
                                     ui.folders.clear();
                                     // "c1" goes along with its folder, so that no chat refers to
                                     // a folder that is no longer listed. "c2" remains to file but
                                     // has no place to go.
                                     ui.conversations = {conversation("c2", "Loose")};
                                     c.publish(ui);
                                 }},
                      BrokenCase{"EverythingFiled",
                                 [](auto &c) {
                                     ChatUiState ui = c.uiState();
                                     // The folder stays and the one remaining chat is already in
                                     // it, so there is a place to go but nothing to file.
                                     ui.conversations = {conversation("c1", "Plan", "f1")};
                                     c.publish(ui);
                                 }}),
    [](const auto &param) { return std::string(param.param.name); });

TEST_F(HistoryFolderTipTest, ASearchSuspendsItAfterTheFrameAndClearingItResumes)
{
    showTip();
    history().sidebar()->setSearchText(u"lo"_s);
    EXPECT_FALSE(history().folderTipShown()); // the bubble is gone at once
    EXPECT_TRUE(tipCalls().isEmpty());        // the lessons hear of it after the frame
    settle();
    EXPECT_EQ(tipCalls(), QStringList{u"suspendTip"_s});
    history().sidebar()->setSearchText(QString());
    // Clearing the search starts no new tip: after the wait the lessons get "resumeTip" for the
    // one they already know.
    chat.tipClock.advance(420);
    EXPECT_EQ(tipCalls(), (QStringList{u"suspendTip"_s, u"resumeTip"_s}));
    EXPECT_TRUE(history().folderTipShown());
}

TEST_F(HistoryFolderTipTest, ADragSuspendsItAndACancelledDragResumesIt)
{
    showTip();
    history().beginDrag(u"c2"_s);
    // No settle() in between: a drag, unlike a search, reports the suspension at once, and its
    // cancellation resumes the tip just as directly.
    EXPECT_EQ(tipCalls(), QStringList{u"suspendTip"_s});
    EXPECT_FALSE(history().folderTipShown());
    history().endDrag(false);
    EXPECT_EQ(tipCalls(), (QStringList{u"suspendTip"_s, u"resumeTip"_s}));
    EXPECT_TRUE(history().folderTipShown());
}

TEST_F(HistoryFolderTipTest, AFailedMoveOfTheDraggedChatResumesIt)
{
    showTip();
    chat.historyPort.answer = false;
    history().beginDrag(u"c2"_s);
    history().dropConversation(u"c2"_s, u"f1"_s);
    // The drop is sent before the drag ends, as in the sidebar's order of events. While the move
    // is undecided the tip stays suspended; the refusal arriving in settle() is what resumes it.
    history().endDrag(true);
    settle();
    EXPECT_EQ(tipCalls(), (QStringList{u"suspendTip"_s, u"resumeTip"_s}));
    EXPECT_TRUE(history().folderTipShown());
}

TEST_F(HistoryFolderTipTest, ADragIntoAFolderCompletesItOnce)
{
    showTip();
    history().beginDrag(u"c2"_s);
    history().dropConversation(u"c2"_s, u"f1"_s);
    history().endDrag(true);
    settle();
    // The acknowledgement takes the place of "resumeTip", so the completed tip does not flash up
    // again after the drag.
    EXPECT_EQ(tipCalls(), (QStringList{u"suspendTip"_s, u"acknowledgeTip:completed"_s}));
    EXPECT_FALSE(history().folderTipShown());
    // A second move has no tip left to complete.
    history().beginDrag(u"c3"_s);
    history().dropConversation(u"c3"_s, u"f1"_s);
    history().endDrag(true);
    settle();
    // Filtered, because only the number of acknowledgements matters here and not what else the
    // second drag reports.
    EXPECT_EQ(tipCalls().filter(u"acknowledgeTip"_s).size(), 1);
}

TEST_F(HistoryFolderTipTest, AMoveOutOfFoldersDoesNotCompleteIt)
{
    showTip();
    history().beginDrag(u"c2"_s);
    // The empty folder id is a move out of folders. It is accepted by the port, yet it doesn't
    // show that the user has learned to file a chat, so the tip returns.
    history().dropConversation(u"c2"_s, QString());
    history().endDrag(true);
    settle();
    EXPECT_EQ(tipCalls(), (QStringList{u"suspendTip"_s, u"resumeTip"_s}));
}

TEST_F(HistoryFolderTipTest, DismissingTheBubbleAcknowledgesItAsDismissed)
{
    showTip();
    history().dismissFolderTip();
    // "dismissed" keeps this apart from the "completed" of a successful drag.
    EXPECT_EQ(tipCalls(), QStringList{u"acknowledgeTip:dismissed"_s});
    EXPECT_FALSE(history().folderTipShown());
}

TEST_F(HistoryFolderTipTest, WithoutTheSidebarShownNothingIsAsked)
{
    // Far longer than the 420 ms wait, so the missing request is due to the sidebar and not to the
    // time.
    chat.tipClock.advance(5000);
    EXPECT_TRUE(tipCalls().isEmpty());
    EXPECT_FALSE(history().folderTipShown());
}

} // namespace
