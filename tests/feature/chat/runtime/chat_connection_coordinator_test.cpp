/*
 * Exercises how the connection coordinator loads history pages, syncs the latest rows and collects
 * pending approvals, with canned replies in place of the backend. A test fills the list of pages,
 * calls load() and then compares the requests made, the rows stored and the loading flags
 * published. The coordinator works on the fixture's own collections and cursor map, so tests can
 * prepare a situation there and read the outcome from the same place. The parameterised and plain
 * tests call the static extraction functions directly, with a fixed time where one is needed.
 */
#include "core/async/qt_scheduler.h"
#include "feature/chat/runtime/chat_connection_coordinator.h"
#include "state_holder.h"
#include "wait.h"

#include <QJsonArray>
#include <gtest/gtest.h>

using namespace osvara;
using namespace osvara::chat;
using namespace Qt::StringLiterals;

namespace {

// One history row in the wire form; minute m of 2026-01-01 orders the rows.
QJsonObject row(const QString &id, const char *sender, int minute, const char *type = "text")
{
    // The text equals the id, so a row is easy to recognise. The minute is padded to two digits, 3
    // giving 00:03:00, and must stay within 0 to 59 to form a valid time.
    return QJsonObject{{u"_id"_s, id},
                       {u"conversationId"_s, u"c"_s},
                       {u"sender"_s, QString::fromUtf8(sender)},
                       {u"type"_s, QString::fromUtf8(type)},
                       {u"content"_s, QJsonObject{{u"text"_s, id}}},
                       {u"createdAt"_s, u"2026-01-01T00:%1:00.000Z"_s.arg(minute, 2, 10, QLatin1Char('0'))}};
}

QJsonObject approvalNotice(const QString &id, int minute)
{
    // Built as a notify row whose content is then replaced; the event type in the metadata is what
    // tells it from other notify rows.
    QJsonObject r = row(id, "agent", minute, "notify");
    r.insert(u"content"_s,
             QJsonObject{{u"text"_s, id},
                         {u"metadata"_s, QJsonObject{{u"eventType"_s, u"approval.requested"_s}}}});
    return r;
}

core::ServerResponse page(const QJsonArray &rows, const QString &next)
{
    // An empty next cursor leaves the key out, which is how a reply says that no older page
    // exists.
    QJsonObject body{{u"statusCode"_s, 200}, {u"message"_s, u"ok"_s}, {u"data"_s, rows}};
    if (!next.isEmpty())
        body.insert(u"nextCursor"_s, next);
    return core::ServerResponse::fromJson(body).value();
}

// The published state, with the loading flag of every flag publication.
struct LoadingRecorder : osvara::test::StateHolder {
    QList<bool> loadingFlags;
    void publishFlags(const ChatState &next) override
    {
        // Noted before the base class takes the state over, so the list holds one entry per
        // publication, repeats included.
        loadingFlags.append(next.isLoadingMessages());
        StateHolder::publishFlags(next);
    }
};

class HistoryLoadingTest : public ::testing::Test {
protected:
    HistoryLoadingTest()
    {
        coordinator = std::make_unique<ChatConnectionCoordinator>(
            core::QentLogger::load(u"ChatConnectionCoordinator"_s),
            [this](const QString &c, const std::optional<QString> &k, int n) {
                // Each request is kept as conversation, cursor and limit, with "-" for a missing
                // cursor: the first page reads "c|-|30".
                requests.append(c + u'|' + k.value_or(u"-"_s) + u'|' + QString::number(n));
                // The request was just appended, so its index picks the page. Past the end the
                // last page is served again, which lets one page stand for an endless history. A
                // test that makes requests must therefore set at least one page.
                const qsizetype i = requests.size() - 1;
                return core::Future<RestResult>::ready(
                    i < pages.size() ? RestResult(std::optional<core::ServerResponse>(pages.at(i)))
                                     : RestResult(std::optional<core::ServerResponse>(pages.last())));
            },
            [this](const QString &) {
                ++approvalRequests;
                return core::Future<RestResult>::ready(
                    RestResult(std::optional<core::ServerResponse>(approvals)));
            },
            [](const std::optional<core::ServerResponse> &r) { return !r || !r->isSuccess(); },
            ChatConnectionCoordinator::Parts{port, store, collections, latestCursors});
    }

    // Loads conversation "c" and waits for the result. An older load takes its cursor from the
    // caller.
    OlderHistoryLoadResult load(bool older = false, std::optional<QString> cursor = {})
    {
        return osvara::test::await(coordinator->loadMessages(u"c"_s, older, cursor, false));
    }

    // Ids in stored order, so a comparison checks sorting and duplicates as well as content.
    QStringList storedIds() const
    {
        QStringList out;
        for (const auto &m : collections.messagesByConversation.value(u"c"_s))
            out << m.id;
        return out;
    }

    // The port comes before the references into it, and the coordinator last, so that it is
    // destroyed first, while the objects it works on still exist.
    LoadingRecorder port;
    ChatState &state = port.state;
    QList<bool> &loadingFlags = port.loadingFlags;
    core::QtScheduler clock;
    ChatSessionCollections collections;
    ChatSessionStateStore store{collections, port, clock};
    // An entry can exist and still hold no cursor.
    QHash<QString, std::optional<QString>> latestCursors;
    QStringList requests;
    QList<core::ServerResponse> pages;
    // By default there are no pending approvals; a test replaces this before it loads.
    core::ServerResponse approvals = page({}, {});
    int approvalRequests = 0;
    std::unique_ptr<ChatConnectionCoordinator> coordinator;
};

// A batch should not begin in the middle of an answer, so loading goes on until a user row is
// found.
TEST_F(HistoryLoadingTest, PageStartingWithAssistantRowsFetchesBackToTheUserRow)
{
    // Pages list their newest row first. The first two hold agent rows alone, and the third brings
    // the user row that completes the batch.
    pages = {page({row(u"a3"_s, "agent", 3), row(u"a2"_s, "agent", 2)}, u"p2"_s),
             page({row(u"a1"_s, "agent", 1)}, u"p3"_s), page({row(u"u0"_s, "user", 0)}, u"p4"_s)};
    EXPECT_EQ(load(), OlderHistoryLoadResult::loaded());
    // Each follow-up request carries the cursor of the reply before it.
    EXPECT_EQ(requests, (QStringList{u"c|-|30"_s, u"c|p2|30"_s, u"c|p3|30"_s}));
    // Stored rows run from oldest to newest, the reverse of the order in the pages.
    EXPECT_EQ(storedIds(), (QStringList{u"u0"_s, u"a1"_s, u"a2"_s, u"a3"_s}));
    // The cursor of the last page read is kept, so the next older load starts from there.
    EXPECT_EQ(collections.olderHistoryCursors.value(u"c"_s), u"p4"_s);
    // The latest cursor joins the newest row's time and id with a bar. It comes from the first
    // page, not the last one read.
    EXPECT_EQ(latestCursors.value(u"c"_s), u"2026-01-01T00:03:00.000Z|a3"_s);
    // Three requests still count as one load: the flag goes up once and down once.
    EXPECT_EQ(loadingFlags, (QList<bool>{true, false}));
    EXPECT_FALSE(collections.historyLoadingConversations.contains(u"c"_s));
    EXPECT_EQ(approvalRequests, 1);
}

TEST_F(HistoryLoadingTest, ApprovalNoticesStayHiddenAndDoNotCompleteTheBatch)
{
    // The two notices fill the first page, but they are neither stored nor taken for a user row,
    // so a second page is fetched. That page has no cursor, hence the exhausted result.
    pages = {page({approvalNotice(u"n2"_s, 2), approvalNotice(u"n1"_s, 1)}, u"p2"_s),
             page({row(u"u0"_s, "user", 0)}, {})};
    EXPECT_EQ(load(), OlderHistoryLoadResult::exhausted());
    EXPECT_EQ(requests.size(), 2);
    EXPECT_EQ(storedIds(), QStringList{u"u0"_s});
    EXPECT_TRUE(collections.historyExhaustedConversations.contains(u"c"_s));
}

// Rows are staged while the search for a user row runs, and a failed search stores none of them.
TEST_F(HistoryLoadingTest, SixHundredStagedRowsWithoutAUserRowFail)
{
    for (int p = 0; p < 20; ++p) {
        // Twenty pages of 30 rows make 600. Page p lies at minute 59 - p, so times fall from 59 to
        // 40 as the pages get older, and the ids never repeat.
        QJsonArray rows;
        for (int i = 0; i < 30; ++i)
            rows.append(row(u"a%1-%2"_s.arg(p).arg(i), "agent", 59 - p));
        pages.append(page(rows, u"next%1"_s.arg(p)));
    }
    EXPECT_EQ(load(), OlderHistoryLoadResult::failed());
    EXPECT_EQ(requests.size(), 20);
    EXPECT_TRUE(storedIds().isEmpty());
    // The conversation is not marked as loaded, so the failure is not mistaken for a finished
    // load.
    EXPECT_FALSE(collections.historyLoadedConversations.contains(u"c"_s));
    EXPECT_EQ(loadingFlags, (QList<bool>{true, false}));
}

TEST_F(HistoryLoadingTest, TwentyRequestsWithoutAUserRowFail)
{
    // This single page is served again and again with the same cursor. Twenty replies bring 20
    // rows at most, far from 600, so here the number of requests ends the load.
    pages = {page({row(u"a"_s, "agent", 1)}, u"again"_s)};
    EXPECT_EQ(load(), OlderHistoryLoadResult::failed());
    EXPECT_EQ(requests.size(), 20);
}

// An empty history is a valid result: the conversation gets an entry with no rows, which differs
// from having no entry at all.
TEST_F(HistoryLoadingTest, EmptyFirstPageWithoutCursorIsExhausted)
{
    pages = {page({}, {})};
    EXPECT_EQ(load(), OlderHistoryLoadResult::exhausted());
    EXPECT_TRUE(collections.messagesByConversation.contains(u"c"_s));
    EXPECT_TRUE(storedIds().isEmpty());
}

TEST_F(HistoryLoadingTest, BlankIdOrRunningLoadIsIgnoredAndExhaustedOlderLoadAsksNothing)
{
    EXPECT_EQ(osvara::test::await(coordinator->loadMessages(u"  "_s, false, {}, false)),
              OlderHistoryLoadResult::ignored());
    // Marking the conversation by hand plays the part of a load that is still running.
    collections.historyLoadingConversations.insert(u"c"_s);
    EXPECT_EQ(load(), OlderHistoryLoadResult::ignored());
    collections.historyLoadingConversations.clear();
    collections.historyExhaustedConversations.insert(u"c"_s);
    // The exhausted mark wins even over a cursor that is passed in.
    EXPECT_EQ(load(true, u"k"_s), OlderHistoryLoadResult::exhausted());
    EXPECT_TRUE(requests.isEmpty());
}

TEST_F(HistoryLoadingTest, FailedResponseFails)
{
    // The reply parses but carries status 500, so the failure check refuses it. The running mark
    // must still be removed, or later loads would be ignored.
    pages = {core::ServerResponse::fromJson(QJsonObject{{u"statusCode"_s, 500}, {u"message"_s, u"boom"_s}})
                 .value()};
    EXPECT_EQ(load(), OlderHistoryLoadResult::failed());
    EXPECT_FALSE(collections.historyLoadingConversations.contains(u"c"_s));
}

TEST_F(HistoryLoadingTest, OpenConversationIsPublishedWithItsApprovals)
{
    // Makes "c" the open conversation, so the loaded rows should reach the visible state and not
    // just the collections.
    ChatState::Changes open;
    open.conversationId = std::optional<QString>(u"c"_s);
    state = state.copyWith(open);
    // One minute ahead of the real clock, so the approval has not expired when it is read.
    const QString future =
        ChatDateTime::fromMillisecondsSinceEpoch(ChatDateTime::now().millisecondsSinceEpoch() + 60000, true)
            ->toIso8601();
    approvals =
        core::ServerResponse::fromJson(
            QJsonObject{{u"statusCode"_s, 200},
                        {u"data"_s, QJsonObject{{u"pendingApprovals"_s,
                                                 QJsonArray{QJsonObject{{u"id"_s, u"ap1"_s},
                                                                        {u"summary"_s, u" "_s},
                                                                        {u"expiresAt"_s, future}}}}}}})
            .value();
    pages = {page({row(u"u0"_s, "user", 0)}, {})};
    load();
    // The approvals need not have arrived when the load ends, hence the wait. The check is fatal
    // because the lines below read the first entry.
    ASSERT_TRUE(osvara::test::waitFor([&] { return state.pendingApprovals().size() == 1; }));
    EXPECT_EQ(state.getMessages().size(), 1);
    // The reply's summary is a single space, and blank text is replaced by a default.
    EXPECT_EQ(state.pendingApprovals().at(0).summary, u"Approval required"_s);
}

// The age of an approval that states no expiry, and whether it should still be offered.
struct ApprovalAgeCase {
    int ageSeconds;
    bool listed;
};

class ApprovalExpiry : public ::testing::TestWithParam<ApprovalAgeCase> {};

TEST_P(ApprovalExpiry, WithoutExpiryLastsTwoMinutes)
{
    const ChatDateTime now = *ChatDateTime::parse(u"2026-01-01T00:10:00.000Z");
    // The time counts in microseconds: an age of 119 seconds subtracts 119,000,000 and gives
    // 00:08:01.
    const ChatDateTime created{now.microsecondsSinceEpoch - qint64(GetParam().ageSeconds) * 1'000'000, true};
    const QJsonObject body{
        {u"pendingApprovals"_s,
         QJsonArray{QJsonObject{{u"id"_s, u"a"_s}, {u"createdAt"_s, created.toIso8601()}}}}};
    EXPECT_EQ(ChatConnectionCoordinator::extractPendingApprovals(body, u"c"_s, now).size(),
              GetParam().listed ? 1 : 0);
}

// The limit itself is already too old: 119 seconds is listed, 120 is not.
INSTANTIATE_TEST_SUITE_P(Cases, ApprovalExpiry,
                         ::testing::Values(ApprovalAgeCase{119, true}, ApprovalAgeCase{120, false}));

// Without a cursor in the reply, one is worked out from the rows.
TEST(LatestCursor, FromRowsSkipsUnparsableTimesAndPrefersGreaterIdOnTies)
{
    // Rows "b" and "c" share a time, so the greater id wins, whether it is given as "id" or "_id".
    // Row "z" has the greatest id but no readable time and is skipped.
    const QJsonObject payload{
        {u"data"_s,
         QJsonArray{QJsonObject{{u"id"_s, u"b"_s}, {u"createdAt"_s, u"2026-01-01T00:00:00Z"_s}},
                    QJsonObject{{u"id"_s, u"z"_s}, {u"createdAt"_s, u"not a date"_s}},
                    QJsonObject{{u"_id"_s, u"c"_s}, {u"createdAt"_s, u"2026-01-01T00:00:00Z"_s}}}}};
    EXPECT_EQ(ChatConnectionCoordinator::extractLatestCursor(payload), u"2026-01-01T00:00:00.000Z|c"_s);
    // A cursor given by the reply is used after trimming.
    EXPECT_EQ(ChatConnectionCoordinator::extractLatestCursor(QJsonObject{{u"latestCursor"_s, u" k "_s}}),
              u"k"_s);
    EXPECT_FALSE(
        ChatConnectionCoordinator::extractLatestCursor(QJsonObject{{u"data"_s, QJsonArray{}}}).has_value());
}

TEST_F(HistoryLoadingTest, SyncReplyWithoutLatestCursorClearsIt)
{
    // The old cursor must not outlive a successful sync that names none, or the next one would
    // start from the wrong place.
    latestCursors.insert(u"c"_s, u"old"_s);
    // Takes the place of the socket request: the reply is a well-formed object with an empty
    // timeline.
    auto sender = [](const QString &, int, const std::optional<QString> &) {
        return core::Future<session::ClientSocketService::RequestResult>::ready(
            QJsonValue(QJsonObject{{u"timeline"_s, QJsonArray{}}}));
    };
    EXPECT_TRUE(osvara::test::await(coordinator->syncLatestMessages(u"c"_s, u"k"_s, sender)));
    EXPECT_FALSE(latestCursors.value(u"c"_s).has_value());
    // An array where an object is expected makes the sync fail instead of counting as empty.
    auto bad = [](const QString &, int, const std::optional<QString> &) {
        return core::Future<session::ClientSocketService::RequestResult>::ready(QJsonValue(QJsonArray{}));
    };
    EXPECT_FALSE(osvara::test::await(coordinator->syncLatestMessages(u"c"_s, {}, bad)));
}

// A sync from a cursor that finds nothing newer answers with a next cursor into the rows the client
// already holds: the older history stays as the loaded pages left it, and no older page is asked for.
TEST_F(HistoryLoadingTest, EmptySyncFromACursorLoadsNoOlderPage)
{
    // One page with a user row and no cursor: the batch is complete and the history is known to
    // its start.
    pages = {page({row(u"a1"_s, "agent", 1), row(u"u0"_s, "user", 0)}, {})};
    EXPECT_EQ(load(), OlderHistoryLoadResult::exhausted());
    auto sender = [](const QString &, int, const std::optional<QString> &) {
        return core::Future<session::ClientSocketService::RequestResult>::ready(
            QJsonValue(QJsonObject{{u"timeline"_s, QJsonArray{}}, {u"nextCursor"_s, u"b:*"_s}}));
    };
    EXPECT_TRUE(osvara::test::await(
        coordinator->syncLatestMessages(u"c"_s, u"2026-01-01T00:01:00.000Z|a1"_s, sender)));
    // The sync's "b:*" must not clear this mark or become the older cursor, as that would fetch
    // rows already held.
    EXPECT_TRUE(collections.historyExhaustedConversations.contains(u"c"_s));
    EXPECT_FALSE(collections.olderHistoryCursors.value(u"c"_s).has_value());
    EXPECT_EQ(load(true, collections.olderHistoryCursors.value(u"c"_s)), OlderHistoryLoadResult::exhausted());
    // The single request is the first load; neither the sync nor the older load added one.
    EXPECT_EQ(requests.size(), 1);
    EXPECT_EQ(storedIds(), (QStringList{u"u0"_s, u"a1"_s}));
}

// A completed tool call as the live event left it (its phase id, the words it streamed) and as the
// history serves it (its own id, no phase id, the tool's name).
QJsonObject completedCall(const QString &id, const QString &call, const QString &text, const QString &phase,
                          int minute)
{
    QJsonObject r = row(id, "agent", minute, "notify");
    QJsonObject metadata{{u"eventType"_s, u"tool.execution.completed"_s}, {u"toolName"_s, u"read_file"_s}};
    // An empty phase leaves the key out, which gives the form the history serves.
    if (!phase.isEmpty())
        metadata.insert(u"activityPhaseId"_s, phase);
    r.insert(u"content"_s, QJsonObject{{u"text"_s, text}, {u"metadata"_s, metadata}});
    r.insert(u"rowKind"_s, u"transcript.tool.completed"_s);
    r.insert(u"durability"_s, u"transcript"_s);
    // The call id is what both forms of the same call share, while their row ids differ.
    r.insert(u"toolCallId"_s, call);
    return r;
}

TEST_F(HistoryLoadingTest, AnOlderPageHoldingTheLiveToolCallsAddsNoSecondRowOfThem)
{
    // The second page overlaps the first: "h2" and "h1" are the stored calls under other ids, "u0"
    // is the same row again, and just "a0" is new. Seven rows served must leave four stored.
    pages = {page({completedCall(u"tool-completed-tool-c-call-2-p2"_s, u"call-2"_s,
                                 u"Reading fares.csv done"_s, u"p2"_s, 3),
                   completedCall(u"tool-completed-tool-c-call-1-p1"_s, u"call-1"_s, u"Reading plan.md done"_s,
                                 u"p1"_s, 2),
                   row(u"u0"_s, "user", 1)},
                  u"b:*"_s),
             page({completedCall(u"h2"_s, u"call-2"_s, u"read_file completed"_s, {}, 3),
                   completedCall(u"h1"_s, u"call-1"_s, u"read_file completed"_s, {}, 2),
                   row(u"u0"_s, "user", 1), row(u"a0"_s, "agent", 0)},
                  {})};
    EXPECT_EQ(load(), OlderHistoryLoadResult::loaded());
    EXPECT_EQ(load(true, u"b:*"_s), OlderHistoryLoadResult::exhausted());
    EXPECT_EQ(storedIds(), (QStringList{u"a0"_s, u"u0"_s, u"tool-completed-tool-c-call-1-p1"_s,
                                        u"tool-completed-tool-c-call-2-p2"_s}));
    // the live words stay
    EXPECT_EQ(collections.messagesByConversation.value(u"c"_s).at(2).content.text, u"Reading plan.md done"_s);
}

} // namespace
