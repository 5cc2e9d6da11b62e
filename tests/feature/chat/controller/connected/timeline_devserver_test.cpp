// The open conversation's render items against a private stand-in backend: a turn streams in under
// its summary, which is live while the turn works and closed when it ends; and the seeded 10,000
// rows page in from the top, in requests of 30 rows, until history ends, without moving the items already
// there.
#include "feature/chat/controller/chat_user_scope.h"
#include "feature/chat/controller/connected/connected_controller_fixture.h"
#include "feature/chat/controller/connected/timeline_items.h"
#include "wait.h"

#include <QJsonArray>
#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace osvara;
using namespace osvara::chat;
using namespace Qt::StringLiterals;
using test_support::itemsOf;

namespace {

// Gives each test a connected controller with its view open, built through a ChatUserScope on the
// fixture's services.
class TimelineDevServerTest : public test_support::ConnectedControllerFixture {
protected:
    TimelineDevServerTest() : ConnectedControllerFixture(u"timeline@example.com"_s) {}

    void SetUp() override
    {
        ConnectedControllerFixture::SetUp();
        // An ASSERT that fails in the base SetUp returns from that function alone, so without this
        // check the rest would run on a half-built fixture.
        if (HasFatalFailure())
            return;
        scope =
            std::make_unique<ChatUserScope>([this] { return std::make_shared<ChatController>(services()); });
        page = scope->controller();
        page->viewOpened();
        ASSERT_TRUE(test::waitFor([&] { return page->uiState().connected; }, 10000));
    }

    // The ids from row "from" to the end, in order. Two such lists are equal only if the same rows
    // stand in the same order; a start past the end gives an empty list.
    QStringList idsOf(qsizetype from) const
    {
        QStringList ids;
        const auto &rows = page->items()->rows();
        for (qsizetype i = from; i < rows.size(); ++i)
            ids << rows.at(i).id;
        return ids;
    }

    std::unique_ptr<ChatUserScope> scope;
    // Borrowed from the scope, so it is valid only as long as the scope lives.
    ChatController *page = nullptr;
};

TEST_F(TimelineDevServerTest, ATurnStreamsUnderItsLiveSummaryClosedWhenTheTurnEnds)
{
    // 13 is the length of the text.
    page->composer()->edit(u"compare fares"_s, 13, 13);
    page->composer()->send();
    // Both flags are set while polling and never cleared, because the states they record have
    // passed by the time the turn ends.
    bool sawLiveSummary = false;
    bool sawStreamUnderSummary = false;
    ASSERT_TRUE(test::waitFor(
        [&] {
            const QList<QVariantMap> items = itemsOf(*page);
            // Starts again at -1 with each poll, so a streaming answer counts only when a summary
            // stands above it in the same snapshot.
            qsizetype work = -1;
            for (qsizetype i = 0; i < items.size(); ++i) {
                const QVariantMap &item = items.at(i);
                if (item.value(u"kind"_s).toInt() == RenderItemKind::Work) {
                    work = i;
                    sawLiveSummary = sawLiveSummary || item.value(u"workActive"_s).toBool();
                } else if (work >= 0 && item.value(u"kind"_s).toInt() == RenderItemKind::Assistant &&
                           item.value(u"isStreaming"_s).toBool()) {
                    sawStreamUnderSummary = true;
                }
            }
            // Both halves are needed: the page may not be busy yet just after the send, and the
            // text can arrive while the turn is still running.
            return !page->uiState().busy && test_support::hasItem(*page, false, u"```python"_s);
        },
        30000));
    EXPECT_TRUE(sawLiveSummary);
    EXPECT_TRUE(sawStreamUnderSummary);

    // The ended turn: the user's message, one closed summary with its duration, the whole answer.
    const QList<QVariantMap> items = itemsOf(*page);
    // Fatal, since the lines below index items 0 to 2.
    ASSERT_EQ(items.size(), 3);
    EXPECT_EQ(items.at(0).value(u"kind"_s).toInt(), RenderItemKind::User);
    EXPECT_EQ(items.at(0).value(u"text"_s), u"compare fares"_s);
    EXPECT_EQ(items.at(1).value(u"kind"_s).toInt(), RenderItemKind::Work);
    EXPECT_FALSE(items.at(1).value(u"workActive"_s).toBool());
    EXPECT_FALSE(items.at(1).value(u"workDuration"_s).toString().isEmpty());
    EXPECT_EQ(items.at(2).value(u"kind"_s).toInt(), RenderItemKind::Assistant);
    EXPECT_FALSE(items.at(2).value(u"isStreaming"_s).toBool());
    EXPECT_FALSE(page->items()->hasActiveWork());
}

TEST_F(TimelineDevServerTest, TheTopOfTenThousandRowsPagesInByThirtyWithoutMovingTheRowsShown)
{
    const QJsonObject seeded = server.post(u"/__control/chat/seed"_s, {{u"rows"_s, 10'000}});
    const QString id = seeded[u"conversations"_s][u"long"_s].toString();
    ASSERT_FALSE(id.isEmpty());
    page->openConversation(id);
    // The count is tested as well because loadingMessages alone could be false before the load has
    // begun.
    ASSERT_TRUE(
        test::waitFor([&] { return page->items()->count() > 0 && !page->uiState().loadingMessages; }, 15000));
    ChatRenderItemModel &model = *page->items();
    // What the reader sees is below the first few items, which an older page may complete (the
    // turn it cut short).
    constexpr int top = 3;
    int pages = 0;
    for (;;) {
        // Stops a history that never reports its end. 10,000 rows at 30 a request need about 334
        // requests, so 400 pages leave some room.
        ASSERT_LT(pages, 400) << "history does not end";
        const qsizetype before = model.count();
        const QStringList shown = idsOf(top);
        // The spies are created anew in each round, so they hold the signals of this one page.
        QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
        QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
        QSignalSpy moved(&model, &QAbstractItemModel::rowsMoved);
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
        std::optional<OlderHistoryLoadResult> result;
        page->loadOlderHistory(30).onFinished(page, [&](const OlderHistoryLoadResult &r) { result = r; });
        ASSERT_TRUE(test::waitFor([&] { return result.has_value(); }, 15000)) << "page " << pages;
        // The expected way out of the loop; any other status than loaded fails the test below.
        if (result->status == OlderHistoryLoadStatus::exhausted)
            break;
        ASSERT_EQ(result->status, OlderHistoryLoadStatus::loaded) << "page " << pages;
        ++pages;
        const qsizetype added = model.count() - before;
        ASSERT_GE(added, 0);
        // Rows added above push the shown ones down by the same number. With 40 items before and
        // 52 after, added is 12, and the list that began at row 3 must now begin at row 15. The 30
        // asked for are history rows, whereas added counts render items, so the two need not
        // agree.
        EXPECT_EQ(idsOf(top + added), shown) << "page " << pages;
        EXPECT_EQ(reset.count(), 0);
        EXPECT_EQ(moved.count(), 0);
        // The arguments of rowsInserted and rowsRemoved are parent, first and last. An insertion
        // has to start at row 3 or above, and a removal has to end there or above.
        for (const QList<QVariant> &s : std::as_const(inserted))
            EXPECT_LE(s.at(1).toInt(), top) << "page " << pages;
        for (const QList<QVariant> &s : std::as_const(removed))
            EXPECT_LE(s.at(2).toInt(), top) << "page " << pages;
        // Argument 0 is the top left index of the change, compared in the new numbering: with 12
        // items added, a change may start at row 14 at the latest.
        for (const QList<QVariant> &s : std::as_const(changed))
            EXPECT_LT(s.at(0).toModelIndex().row(), top + added) << "page " << pages;
        // The EXPECT checks do not stop the test, so it leaves here after the first bad page and
        // does not repeat the failure for hundreds more.
        if (HasFailure())
            return;
    }
    EXPECT_FALSE(page->canLoadOlderHistory());
    // Counts messages, not render items, so it must match the seeded number exactly.
    EXPECT_EQ(page->uiState().messages.size(), 10'000);

    // Every request for older rows asked for 30; a page takes more than one when it would
    // otherwise begin inside a turn.
    int older = 0;
    for (const QJsonValue r : server.get(u"/__control/requests"_s).value(u"requests"_s).toArray()) {
        const QString path = r[u"path"_s].toString();
        if (r[u"method"_s].toString() != u"GET"_s || path != u"/conversations/"_s + id + u"/history"_s)
            continue;
        const QJsonObject query = r[u"query"_s].toObject();
        // A request without a cursor is not one for older rows, so it is left out of the count.
        if (!query.value(u"cursor"_s).toString().isEmpty()) {
            ++older;
            // Going through QVariant makes the comparison work whether the backend recorded the
            // limit as a string or as a number.
            EXPECT_EQ(query.value(u"limit"_s).toVariant().toString(), u"30"_s) << path.toStdString();
        }
    }
    EXPECT_GE(older, pages);
}

} // namespace
