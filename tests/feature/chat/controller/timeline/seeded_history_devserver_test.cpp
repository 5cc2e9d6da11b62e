// The seeded conversations of the stand-in backend, read page by page through the chat REST
// client and turned into render items: 10,000 rows with repeated tool call ids and sequences out
// of order, a conversation of status rows only, and a "cron:" one.
#include "core/json/json_text.h"
#include "dev_server_suite.h"
#include "feature/chat/controller/timeline/render_item_diff.h"
#include "feature/chat/controller/timeline/timeline_render_item_builder.h"
#include "feature/chat/controller/timeline/timeline_render_items.h"
#include "feature/chat/controller/timeline/timeline_rows.h"
#include "feature/chat/controller/timeline/work_summary_timeline.h"
#include "feature/chat/model/message_record_reader.h"
#include "feature/chat/model/network/message_network_service.h"
#include "feature/chat/model/scheduled_result_data.h"
#include "wait.h"

#include <QJsonArray>
#include <QSet>
#include <gtest/gtest.h>

using namespace osvara;
using namespace osvara::chat;
using namespace Qt::StringLiterals;
using osvara::test::await;

namespace {

// Reads whole seeded conversations from a running test server and checks the render items built
// from them. The suite seeds the server once, and each test takes its conversation's id from the
// reply. Rows then take one path: loadAll fetches and parses the pages, shown drops the hidden
// rows and sorts the rest, and renderItemsFromMessages groups them. The long conversation is also
// fed to the incremental builder, whose result must equal a build from scratch.
class SeededHistory : public test::DevServerSuite<> {
protected:
    static void SetUpTestSuite()
    {
        // The base starts first, because the seeding request on the next line needs its server.
        DevServerSuite::SetUpTestSuite();
        // Done once for the suite, as the tests only read the data. The reply holds the
        // conversation ids and the row counts.
        seeded = server->post(u"/__control/chat/seed"_s, {{u"rows"_s, 10'000}});
    }
    void SetUp() override
    {
        DevServerSuite::SetUp();
        client->setBaseUrl(server->url().toString());
    }

    // Every page of 30 until history ends, oldest row first, as the list pages in older history.
    QList<ChatMessage> loadAll(const QString &conversationId, int *pages)
    {
        QList<ChatMessage> rows;
        // Empty for the first request; after that it carries the place where the previous page
        // ended.
        std::optional<QString> cursor;
        *pages = 0;
        for (;;) {
            const RestResult result = await(service.getMessages(conversationId, cursor, 30));
            EXPECT_TRUE(result.hasValue() && result.value() && result.value()->isSuccess());
            // EXPECT reports a failure but goes on, and ASSERT cannot be used in a function that
            // returns a value. The check is therefore repeated, and the rows read so far are
            // returned.
            if (!result.hasValue() || !result.value() || !result.value()->isSuccess())
                return rows;
            ++*pages;
            const QJsonArray page = result.value()->data().toArray();
            EXPECT_LE(page.size(), 30);
            QList<ChatMessage> older;
            for (const QJsonValue value : page) {
                // Strict reading makes a malformed row fail the test; the row is then left out and
                // the rest of the page is still read.
                const osvara::core::ParseResult<ChatMessage> row = MessageRecordReader::read(
                    osvara::core::JsonText::fromQJsonValue(value).toMap(), RecordStrictness::strict);
                EXPECT_TRUE(row.hasValue()) << (row.hasValue() ? "" : row.error().message.toStdString());
                if (row.hasValue())
                    older.prepend(row.value());
            }
            // A page arrives newest first, so prepending turns it round, and the whole page then
            // goes in front. Pages of 6 5 4 and 3 2 1 become 4 5 6 and then 1 2 3 4 5 6.
            rows = older + rows;
            // A missing cursor also reads as an empty string, so both forms end the loop.
            const QString next = result.value()->json()[u"nextCursor"_s].toString();
            if (next.isEmpty())
                return rows;
            cursor = next;
        }
    }

    static inline QJsonObject seeded;
    std::shared_ptr<core::HttpClient> client = std::make_shared<core::HttpClient>();
    // Declared after the client because its initializer uses it.
    MessageNetworkService service{core::QentLogger::load(u"MessageService"_s),
                                  std::make_shared<MessageNetworkRepository>(client)};
};

// Gives the rows as the list would show them: the hidden runtime rows are dropped and the others
// put in timeline order.
QList<ChatMessage> shown(const QList<ChatMessage> &rows)
{
    QList<ChatMessage> out;
    for (const ChatMessage &row : rows) {
        if (!isHiddenRuntimeMessage(row))
            out.append(row);
    }
    return sortTimelineRows(out);
}

TEST_F(SeededHistory, TenThousandRowsGroupEveryTurnUnderOneSummary)
{
    const QString id = seeded[u"conversations"_s][u"long"_s].toString();
    ASSERT_FALSE(id.isEmpty());
    int pages = 0;
    const QList<ChatMessage> rows = loadAll(id, &pages);
    ASSERT_EQ(rows.size(), 10'000);
    // Division rounded up: 10'029 / 30 gives 334, that is 333 full pages and one of 10 rows.
    EXPECT_EQ(pages, (10'000 + 29) / 30);

    const QList<ChatMessage> visible = shown(rows);
    const QList<ChatRenderItem> items = renderItemsFromMessages(visible, false);
    // Each turn: the user's message, one closed work group, the answer.
    // The 10,000th row cuts the newest turn short; every earlier turn is whole.
    qsizetype users = 0, groups = 0, answers = 0;
    // Found in a pass of its own, because the newest group may lack its completed rows. It is
    // counted below but its content is not checked.
    qsizetype lastGroup = -1;
    for (qsizetype i = 0; i < items.size(); ++i) {
        if (items.at(i).isWorkGroup())
            lastGroup = i;
    }
    for (qsizetype i = 0; i < items.size(); ++i) {
        const ChatRenderItem &item = items.at(i);
        if (item.isWorkGroup() && i == lastGroup) {
            ++groups;
        } else if (item.isWorkGroup()) {
            ++groups;
            EXPECT_FALSE(item.isActive());
            // The read call's completed row (sequence 5, stored first) and the shell call's
            // completed row remain, one per call.
            const QList<WorkTimelineEntry> timeline = buildWorkTimeline(item.messages(), false);
            qsizetype tools = 0;
            for (const WorkTimelineEntry &entry : timeline) {
                // Only tool sections are counted; other entries of the timeline say nothing about
                // repeated calls.
                if (entry.kind != WorkTimelineEntry::Kind::toolSection)
                    continue;
                for (const ChatMessage &row : entry.rows) {
                    ++tools;
                    EXPECT_TRUE(row.id.endsWith(u"-completed"_s)) << row.id.toStdString();
                }
            }
            // Two calls, two rows: the earlier states of a call, which share its id, must have
            // been folded into the completed one.
            EXPECT_EQ(tools, 2);
        } else if (item.message().sender == MessageSender::user) {
            ++users;
        } else if (item.message().id.endsWith(u"-answer"_s)) {
            ++answers;
        }
    }
    // Guards the two comparisons below, which say little if hardly any turns were found.
    EXPECT_GT(users, 900);
    EXPECT_EQ(groups, users);
    // One fewer than the users, as the turn that was cut short has no answer.
    EXPECT_EQ(answers, users - 1);

    // Paging in from the newest end: each older page goes in front without moving what follows.
    TimelineRenderItemBuilder builder;
    QList<ChatRenderItem> previous;
    // Each round adds 300 rows, or ten pages, at the old end. The last round holds 9'900 rows,
    // since 10'200 would be more than there are.
    for (qsizetype loaded = 300; loaded <= rows.size(); loaded += 300) {
        const QList<ChatRenderItem> &next = builder.update(shown(rows.mid(rows.size() - loaded)), false);
        for (const RenderItemEdit &edit : diffRenderItems(previous, next)) {
            // Only the first items can change: the turn the page boundary cut is completed.
            EXPECT_LE(edit.first, 3) << "loaded " << loaded;
        }
        previous = next;
    }
    // Integer division gives 10'000 / 300 * 300 = 9'900, the same rows as in the last round, so
    // the two results can be compared item by item.
    EXPECT_EQ(previous,
              renderItemsFromMessages(shown(rows.mid(rows.size() - rows.size() / 300 * 300)), false));
}

TEST_F(SeededHistory, StatusRowsOnlyShowNothing)
{
    int pages = 0;
    const QList<ChatMessage> rows = loadAll(seeded[u"conversations"_s][u"hidden"_s].toString(), &pages);
    EXPECT_EQ(rows.size(), seeded[u"rows"_s][u"hidden"_s].toInt());
    // An empty conversation would also show nothing, so there must be rows for the next check to
    // mean anything.
    ASSERT_FALSE(rows.isEmpty());
    EXPECT_TRUE(shown(rows).isEmpty());
}

TEST_F(SeededHistory, CronConversationHoldsAStandaloneResult)
{
    const QString id = seeded[u"conversations"_s][u"cron"_s].toString();
    EXPECT_TRUE(id.startsWith(u"cron:"_s));
    int pages = 0;
    // Built with the flag set to true, unlike the long conversation, so an open turn would add a
    // work group at the end.
    const QList<ChatRenderItem> items = renderItemsFromMessages(shown(loadAll(id, &pages)), true);
    ASSERT_EQ(items.size(), 2);
    EXPECT_EQ(items.at(0).message().id, u"cron-result"_s);
    EXPECT_FALSE(items.at(1).isWorkGroup()); // no turn is open after a scheduled result
}

TEST_F(SeededHistory, ScheduledResultsReadAsCardsOrTheirFallback)
{
    int pages = 0;
    const QList<ChatRenderItem> items = renderItemsFromMessages(
        shown(loadAll(seeded[u"conversations"_s][u"scheduled"_s].toString(), &pages)), true);
    ASSERT_EQ(items.size(), 5);
    QStringList read;
    // The first of the five items is no result, so reading starts at the second.
    for (const ChatRenderItem &item : items.mid(1)) {
        ASSERT_FALSE(item.isWorkGroup());
        const auto result = parseScheduledResultMessage(item.message().content.text.trimmed());
        // Each item is reduced to one word, with " input" added when the run waits for the user.
        // Text that cannot be read as a result gives "none" and stands for the fallback.
        read << (!result
                     ? u"none"_s
                     : result->statusName() + (result->needsConversationalInput() ? u" input"_s : QString()));
    }
    EXPECT_EQ(read, (QStringList{u"SUCCESS"_s, u"FAILED"_s, u"BLOCKED input"_s, u"none"_s}));
    // Index 3 in the full list is the third result, the blocked one, because the first item was
    // skipped above.
    const auto blocked = parseScheduledResultMessage(items.at(3).message().content.text.trimmed());
    EXPECT_EQ(blocked->question(), u"Which city should I check?"_s);
    EXPECT_EQ(blocked->runId, u"run-weather-1"_s);
    const auto digest = parseScheduledResultMessage(items.at(1).message().content.text.trimmed());
    ASSERT_TRUE(digest->finishedAt);
    EXPECT_EQ(digest->cleanedSummary(), u"Done Three threads need a reply."_s);
}

} // namespace
