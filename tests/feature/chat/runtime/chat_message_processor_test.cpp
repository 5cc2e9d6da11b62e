/*
 * Builds small lists of chat rows and checks how the message processor merges, orders and
 * classifies them. Rows come from the Row builder and go by value through a shared const
 * processor, and a test reads back ids, texts or metadata of the list that comes out. The early
 * cases settle which of two copies of a row survives, the middle ones settle the order of the
 * survivors, and the later ones settle which rows count as activity and when those rows give way
 * to the transcript. Many inputs are given in the order opposite to the expected one, so a result
 * can't come from input order alone.
 */
#include "feature/chat/runtime/chat_message_processor.h"
#include "row_builder.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <random>

using namespace Qt::StringLiterals;
using namespace osvara::chat;
using osvara::chat::test::idsOf;
using osvara::chat::test::Row;

namespace {

// Shared by the tests below. They call it through a const object and pass the held rows in as
// arguments, so no case depends on one that ran before it.
const ChatMessageProcessor sortingProcessor;

TEST(ChatMessageProcessorTest, HigherRevisionWinsWhateverArrivesFirst)
{
    const ChatMessage r3 = Row(u"m"_s).part(u"p"_s).revision(3).text(u"three"_s).time(1);
    const ChatMessage r5 = Row(u"m"_s).part(u"p"_s).revision(5).text(u"five"_s).time(1);
    // Both arrival orders are needed: a merge that simply let the later row win would pass with
    // {r3, r5} and fail with {r5, r3}.
    for (const auto &input : {QList<ChatMessage>{r3, r5}, QList<ChatMessage>{r5, r3}}) {
        const auto out = sortingProcessor.sortUniqueMessages(input);
        ASSERT_EQ(out.size(), 1);
        EXPECT_EQ(out.at(0).content.text, u"five"_s);
    }
}

// The tie-break has two levels. With both rows at revision 2, durability is compared first, so the
// transcript row survives in either position; when durability is equal too, position decides and
// the later row survives.
TEST(ChatMessageProcessorTest, EqualRevisionTranscriptBeatsActivityElseLaterWins)
{
    const ChatMessage activity = Row(u"m"_s).part(u"p"_s).revision(2).durability(u"activity"_s).text(u"a"_s);
    const ChatMessage transcript =
        Row(u"m"_s).part(u"p"_s).revision(2).durability(u"transcript"_s).text(u"t"_s);
    EXPECT_EQ(sortingProcessor.sortUniqueMessages({transcript, activity}).at(0).content.text, u"t"_s);
    EXPECT_EQ(sortingProcessor.sortUniqueMessages({activity, transcript}).at(0).content.text, u"t"_s);
    const ChatMessage again = Row(u"m"_s).part(u"p"_s).revision(2).durability(u"transcript"_s).text(u"t2"_s);
    // Same id, part, revision and durability, so nothing but position is left to choose by, and
    // "t2" replaces "t".
    EXPECT_EQ(sortingProcessor.sortUniqueMessages({transcript, again}).at(0).content.text, u"t2"_s);
}

// An incoming row that carries a part id is matched by its part. The held m1 has no part id, so
// although the message ids are equal the two rows don't meet and both stay.
TEST(ChatMessageProcessorTest, PartIdSuppressesTheSearchById)
{
    const QList<ChatMessage> held{Row(u"m1"_s).time(1)};
    const ChatMessage incoming = Row(u"m1"_s).part(u"p1"_s).time(2);
    const auto out = sortingProcessor.mergeRealtimeMessage(held, incoming);
    EXPECT_EQ(out.size(), 2);
}

// Guards the memory cost of adding one row to a long list that something else still holds. The add
// must copy the list because it is shared, and the copy should be sized for the result rather than
// by the usual doubling growth.
TEST(ChatMessageProcessorTest, ANewRowInASharedListCostsItsRowsNotTheirDouble)
{
    QList<ChatMessage> held;
    for (int i = 0; i < 1000; ++i)
        held.append(Row(u"m"_s + QString::number(i)).time(i));
    // Removes spare capacity from the building loop, so the capacity measured later comes from the
    // merge and not from this setup.
    held.squeeze();
    const QList<ChatMessage> shown = held; // the published state holds the same list
    const auto out = sortingProcessor.mergeRealtimeMessage(held, Row(u"new"_s).time(5000));
    ASSERT_EQ(out.size(), 1001);
    EXPECT_EQ(out.last().id, u"new"_s);
    // Doubling growth would leave room for about 2000 rows. The bound of 1009 leaves eight rows of
    // slack for rounding by the allocator and still catches that.
    EXPECT_LE(out.capacity(), 1001 + 8);
    // The merge worked on its own copy: the other holder of the list still sees the 1000 rows it
    // had.
    EXPECT_EQ(shown.size(), 1000);
}

// The ids temp-1 and srv-1 differ, so the client id is what links the two rows. Merging a latest
// page replaces the optimistic row without being asked, while a realtime merge does so when
// allowOptimisticReplacement is set and otherwise keeps both rows.
TEST(ChatMessageProcessorTest, ServerCopyReplacesTheOptimisticRowOnlyWhenAllowed)
{
    const ChatMessage optimistic = Row(u"temp-1"_s).user().clientId(u"temp-1"_s).text(u"hi"_s).time(1);
    const ChatMessage server = Row(u"srv-1"_s).user().clientId(u"temp-1"_s).text(u"hi"_s).time(2);
    EXPECT_EQ(idsOf(sortingProcessor.mergeLatestMessages({optimistic}, {server})), QStringList{u"srv-1"_s});
    ChatMessageProcessor::MergeOptions allow;
    allow.allowOptimisticReplacement = true;
    EXPECT_EQ(idsOf(sortingProcessor.mergeRealtimeMessage({optimistic}, server, allow)),
              QStringList{u"srv-1"_s});
    EXPECT_EQ(sortingProcessor.mergeRealtimeMessage({optimistic}, server).size(), 2);
}

// A tool's start and end share one id and fold into one row: the start gives the time and the tool
// name, the end gives the event type, and the gap between them becomes durationMs.
TEST(ChatMessageProcessorTest, ToolStartAndEndMergeWithDuration)
{
    const ChatMessage started =
        Row(u"t"_s).time(10).meta(u"eventType"_s, u"tool.execution.started"_s).meta(u"toolName"_s, u"grep"_s);
    ChatMessage completed = Row(u"t"_s).time(13).meta(u"eventType"_s, u"tool.execution.completed"_s);
    // createdAt is an optional, so time(13) has to run before this line reaches into it. The gap
    // from the start becomes 3 s plus 250,900 µs, which is 3,250,900 µs.
    completed.createdAt->microsecondsSinceEpoch += 250'900; // 3.2509 s later
    const auto out = sortingProcessor.sortUniqueMessages({started, completed});
    ASSERT_EQ(out.size(), 1);
    EXPECT_EQ(out.at(0).createdAt, started.createdAt);
    // 3,250,900 µs is 3250.9 ms. The expected value is cut down to whole milliseconds; rounding
    // would give 3251.
    EXPECT_EQ(out.at(0).content.metadata.value(u"durationMs"_s).toInteger(), 3250);
    EXPECT_EQ(out.at(0).content.metadata.value(u"toolName"_s).toString(), u"grep"_s);
    EXPECT_EQ(out.at(0).content.metadata.value(u"eventType"_s).toString(), u"tool.execution.completed"_s);

    // This end is stamped 5 s before the start. A negative gap gives no duration at all, so the
    // key must be absent rather than zero or negative.
    const ChatMessage earlyEnd = Row(u"t"_s).time(5).meta(u"eventType"_s, u"tool.execution.completed"_s);
    const auto noDuration = sortingProcessor.sortUniqueMessages({started, earlyEnd});
    EXPECT_TRUE(noDuration.at(0).content.metadata.value(u"durationMs"_s).isUndefined());
}

// Within one epoch the sequence number rules: 4 comes before 7 although its time is 5 against 1.
// Between different epochs sequence numbers can't be compared, so time rules: the row at 2 comes
// before the row at 3 although its sequence is 9 against 1.
TEST(ChatMessageProcessorTest, ProtocolOrderWithinAnEpochTimeAcrossEpochs)
{
    const ChatMessage seven = Row(u"a"_s).epoch(u"e1"_s, 7).time(1);
    const ChatMessage four = Row(u"b"_s).epoch(u"e1"_s, 4).time(5);
    EXPECT_EQ(idsOf(sortingProcessor.sortUniqueMessages({seven, four})), (QStringList{u"b"_s, u"a"_s}));
    const ChatMessage other = Row(u"c"_s).epoch(u"e2"_s, 1).time(3);
    const ChatMessage third = Row(u"d"_s).epoch(u"e3"_s, 9).time(2);
    EXPECT_EQ(idsOf(sortingProcessor.sortUniqueMessages({other, third})), (QStringList{u"d"_s, u"c"_s}));
}

// Rows whose pairwise order is cyclic under the plain rules (seq within e1, time against e2) still
// sort to one order whatever the input order, and every standard sort agrees with it.
TEST(ChatMessageProcessorTest, MixedEpochsGiveOneTotalOrder)
{
    // The cycle in numbers: b is before a by sequence (4 < 7), a is before c by time (1 < 2), and
    // c is before b by time (2 < 3). A comparator built straight from those rules is no valid
    // ordering for std::sort.
    const ChatMessage a = Row(u"a"_s).epoch(u"e1"_s, 7).time(1);
    const ChatMessage b = Row(u"b"_s).epoch(u"e1"_s, 4).time(3);
    const ChatMessage c = Row(u"c"_s).epoch(u"e2"_s, 1).time(2);
    QList<ChatMessage> rows{a, b, c};
    // std::next_permutation steps upward from its starting order and returns false on wrapping
    // round, so the loop visits all six orders only if it starts from the list sorted by the same
    // comparison.
    std::sort(rows.begin(), rows.end(),
              [](const ChatMessage &x, const ChatMessage &y) { return x.id < y.id; });
    QStringList first;
    do {
        const QStringList ids = idsOf(sortingProcessor.sortUniqueMessages(rows));
        // The first permutation sets the reference and the others are compared with it, so the
        // test demands one stable order without fixing where c lands.
        if (first.isEmpty())
            first = ids;
        EXPECT_EQ(ids, first);
    } while (std::next_permutation(rows.begin(), rows.end(),
                                   [](const ChatMessage &x, const ChatMessage &y) { return x.id < y.id; }));
    // Sequence order inside e1 holds: b before a.
    EXPECT_LT(first.indexOf(u"b"_s), first.indexOf(u"a"_s));
}

// In e1, sequence 1 has time 1 and sequence 2 has time 4, so sequence and time agree. The result
// is then plain time order: z at 1, w at 2, y at 3 and x at 4, with y taking part although it has
// no epoch.
TEST(ChatMessageProcessorTest, ConsistentInputKeepsThePairwiseOrder)
{
    // Epoch times already follow the sequence: dealing changes nothing and time rules across.
    const QList<ChatMessage> rows{Row(u"x"_s).epoch(u"e1"_s, 2).time(4), Row(u"y"_s).time(3),
                                  Row(u"z"_s).epoch(u"e1"_s, 1).time(1),
                                  Row(u"w"_s).epoch(u"e2"_s, 5).time(2)};
    EXPECT_EQ(idsOf(sortingProcessor.sortUniqueMessages(rows)),
              (QStringList{u"z"_s, u"w"_s, u"y"_s, u"x"_s}));
}

// The rows a and b have empty ids, which must not count as a match, so three rows come out. At
// equal times they keep the input order b, c, a.
TEST(ChatMessageProcessorTest, EqualTimesKeepFirstAppearanceAndInsertionOrder)
{
    const ChatMessage a = Row(QString()).text(u"one"_s).time(1);
    const ChatMessage b = Row(QString()).text(u"two"_s).time(1);
    const ChatMessage c = Row(u"c"_s).time(1);
    const auto out = sortingProcessor.sortUniqueMessages({b, c, a});
    ASSERT_EQ(out.size(), 3);
    EXPECT_EQ(out.at(0).content.text, u"two"_s);
    EXPECT_EQ(out.at(1).id, u"c"_s);
    EXPECT_EQ(out.at(2).content.text, u"one"_s);
    // With insertion numbers present, these decide at equal times instead of input order: p2 is
    // passed first but comes out second.
    const ChatMessage p2 = Row(u"p2"_s).part(u"p2"_s).insertion(2).time(1);
    const ChatMessage p1 = Row(u"p1"_s).part(u"p1"_s).insertion(1).time(1);
    EXPECT_EQ(idsOf(sortingProcessor.sortUniqueMessages({p2, p1})), (QStringList{u"p1"_s, u"p2"_s}));
}

// A missing time sorts as time zero, before the row at 1. The untimed row is passed last, so
// keeping the input order would fail.
TEST(ChatMessageProcessorTest, RowsWithoutTimeOrderAsTheEpochInstant)
{
    const ChatMessage timed = Row(u"t"_s).time(1);
    const ChatMessage untimed = Row(u"u"_s);
    EXPECT_EQ(idsOf(sortingProcessor.sortUniqueMessages({timed, untimed})), (QStringList{u"u"_s, u"t"_s}));
}

struct ActivityCase {
    // Serves twice: printed when the expectation fails, and turned into the test's name by the
    // generator below, so it must be unique within the table.
    const char *name;
    ChatMessage row;
    bool activity;
};

class IsActivityTest : public testing::TestWithParam<ActivityCase> {};

TEST_P(IsActivityTest, Classifies)
{
    EXPECT_EQ(sortingProcessor.isActivityMessage(GetParam().row), GetParam().activity) << GetParam().name;
}

// Neighbouring cases differ in little, to show what decides. Commentary without a part is activity
// even when its durability says transcript, while the same row with a part is not. A final answer
// is not activity even with activity durability, and a user's row is not activity whatever its
// phase. The padded, mixed-case kind and text show that both are compared trimmed and without
// regard to case.
INSTANTIATE_TEST_SUITE_P(
    Cases, IsActivityTest,
    testing::Values(
        ActivityCase{"commentary without part",
                     Row(u"a"_s).phase(u"commentary"_s).durability(u"transcript"_s), true},
        ActivityCase{"commentary with part and transcript",
                     Row(u"a"_s).phase(u"commentary"_s).durability(u"transcript"_s).part(u"p"_s), false},
        ActivityCase{"final answer", Row(u"a"_s).phase(u"final_answer"_s).durability(u"activity"_s), false},
        ActivityCase{"user commentary", Row(u"a"_s).user().phase(u"commentary"_s), false},
        ActivityCase{"activity kind", Row(u"a"_s).kind(u" Activity.Tool.Started "_s), true},
        ActivityCase{"streaming", Row(u"a"_s).streaming(), true},
        ActivityCase{"thinking text", Row(u"a"_s).text(u" Thinking... "_s), true},
        ActivityCase{"tool started", Row(u"a"_s).meta(u"eventType"_s, u"tool.x.started"_s), true},
        ActivityCase{"tool completed", Row(u"a"_s).meta(u"eventType"_s, u"tool.x.completed"_s), false},
        ActivityCase{"plain", Row(u"a"_s).text(u"hello"_s), false}),
    [](const testing::TestParamInfo<ActivityCase> &param) {
        // GoogleTest accepts letters, digits and underscores in a parameter name, so the spaces in
        // the readable names have to be replaced.
        std::string name = param.param.name;
        std::replace(name.begin(), name.end(), ' ', '_');
        return name;
    });

// Durability alone would admit both rows. The thinking type removes the first even though it is
// marked as activity.
TEST(ChatMessageProcessorTest, ThinkingRowsNeverStayInTheActivityList)
{
    const QList<ChatMessage> rows{Row(u"t"_s).type(MessageType::thinking).durability(u"activity"_s),
                                  Row(u"a"_s).durability(u"activity"_s).text(u"step"_s)};
    EXPECT_EQ(idsOf(sortingProcessor.sortActivityMessages(rows)), QStringList{u"a"_s});
}

// Row b repeats tool call c1 in phase B, so the phase A row of the same call goes, although their
// ids differ. Row call-2 is in phase A as well but belongs to call c2, so it stays: the old row is
// dropped for its call, not for its phase alone.
TEST(ChatMessageProcessorTest, NewToolPhaseReplacesTheOldOne)
{
    const ChatMessage a = Row(u"call-A"_s)
                              .durability(u"activity"_s)
                              .toolCall(u"c1"_s)
                              .meta(u"activityPhaseId"_s, u"A"_s)
                              .time(1);
    const ChatMessage other = Row(u"call-2"_s)
                                  .durability(u"activity"_s)
                                  .toolCall(u"c2"_s)
                                  .meta(u"activityPhaseId"_s, u"A"_s)
                                  .time(1);
    const ChatMessage b = Row(u"call-B"_s)
                              .durability(u"activity"_s)
                              .toolCall(u"c1"_s)
                              .meta(u"activityPhaseId"_s, u"B"_s)
                              .time(2);
    ChatMessageProcessor::MergeOptions activity;
    activity.collapseTranscriptVariants = false;
    EXPECT_EQ(idsOf(sortingProcessor.mergeRealtimeMessage({a, other}, b, activity)),
              (QStringList{u"call-2"_s, u"call-B"_s}));
}

// A streamed final answer may hold text that the finished row lacks. When the finished row of the
// same agent message says something else, the streamed row is turned into a transcript row so its
// text isn't lost; when the finished row contains that text, the streamed row is dropped instead.
TEST(ChatMessageProcessorTest, StreamedFinalAnswerIsPromotedUnlessRepeated)
{
    const ChatMessage streamed = Row(u"s"_s)
                                     .agentMessage(u"am"_s)
                                     .phase(u"final_answer"_s)
                                     .kind(u"activity.assistant.streaming"_s)
                                     .text(u"Partial answer"_s);
    const ChatMessage other = Row(u"f"_s).agentMessage(u"am"_s).text(u"Something else"_s);
    const auto promoted = sortingProcessor.promotableActivityMessages({streamed}, other);
    ASSERT_EQ(promoted.size(), 1);
    // Promotion rewrites both durability and row kind; the streamed row came in with an activity
    // kind.
    EXPECT_EQ(promoted.at(0).durability, u"transcript"_s);
    EXPECT_EQ(promoted.at(0).rowKind, u"transcript.assistant"_s);
    // The streamed text sits in the middle of this one, after "The ", so comparing only the
    // beginnings would miss the repeat.
    const ChatMessage repeating = Row(u"f"_s).agentMessage(u"am"_s).text(u"The Partial answer, complete"_s);
    EXPECT_TRUE(sortingProcessor.promotableActivityMessages({streamed}, repeating).isEmpty());
    EXPECT_TRUE(sortingProcessor.dropSupersededActivityMessages({streamed}, repeating).isEmpty());
}

// The finished row takes the client id of the activity row for the same message and part, which
// lets a view treat both as one row. A row that already has a client id keeps it.
TEST(ChatMessageProcessorTest, RenderIdentityTakesTheActivityClientId)
{
    const ChatMessage streaming =
        Row(u"m"_s).part(u"p"_s).clientId(u"p"_s).durability(u"activity"_s).streaming();
    const ChatMessage final = Row(u"m"_s).part(u"p"_s).durability(u"transcript"_s);
    EXPECT_EQ(sortingProcessor.withActivityRenderIdentity(final, {streaming}).clientMessageId, u"p"_s);
    const ChatMessage own = Row(u"m"_s).part(u"p"_s).clientId(u"own"_s);
    EXPECT_EQ(sortingProcessor.withActivityRenderIdentity(own, {streaming}).clientMessageId, u"own"_s);
}

TEST(ChatMessageProcessorTest, SelectedAgentsSurviveAServerCopy)
{
    const ChatMessage optimistic = Row(u"temp-1"_s)
                                       .user()
                                       .clientId(u"temp-1"_s)
                                       .meta(u"selectedMiniApps"_s, osvara::core::JsonArray{u"pack-1"_s});
    // The server copy has neither a client id nor the selection, so both expected values have to
    // come from the optimistic row.
    const ChatMessage server = Row(u"temp-1"_s).user();
    const ChatMessage merged = sortingProcessor.mergeMessageVariants(optimistic, server);
    EXPECT_EQ(merged.content.metadata.value(u"selectedMiniapps"_s).toArray(),
              osvara::core::JsonArray{u"pack-1"_s});
    EXPECT_EQ(merged.clientMessageId, u"temp-1"_s);
}

// Empty lists are valid arguments, including an empty activity list checked against a real row.
TEST(ChatMessageProcessorTest, EmptyInputsGiveEmptyLists)
{
    EXPECT_TRUE(sortingProcessor.sortUniqueMessages({}).isEmpty());
    EXPECT_TRUE(sortingProcessor.sortActivityMessages({}).isEmpty());
    EXPECT_TRUE(sortingProcessor.mergeLatestMessages({}, {}).isEmpty());
    EXPECT_TRUE(sortingProcessor.mergeOlderHistoryMessages({}, {}).isEmpty());
    EXPECT_TRUE(sortingProcessor.dropSupersededActivityMessages({}, Row(u"x"_s)).isEmpty());
}

// The page of older history adds what is missing and doesn't overwrite. Both copies of m have time
// 2 and no revision, and the held text stays; o is new and sorts in front.
TEST(ChatMessageProcessorTest, OlderPageYieldsToHeldRows)
{
    const ChatMessage heldRow = Row(u"m"_s).text(u"held"_s).time(2);
    const ChatMessage olderRow = Row(u"m"_s).text(u"older"_s).time(2);
    const ChatMessage oldest = Row(u"o"_s).time(1);
    const auto out = sortingProcessor.mergeOlderHistoryMessages({heldRow}, {oldest, olderRow});
    EXPECT_EQ(idsOf(out), (QStringList{u"o"_s, u"m"_s}));
    EXPECT_EQ(out.at(1).content.text, u"held"_s);
}

} // namespace

namespace {

// The failure event type alone doesn't make a row activity when its kind and durability place it
// in the transcript.
TEST(ChatMessageProcessorTest, NoticeOfAFailedTurnStaysInTheTranscript)
{
    const ChatMessage notice = Row(u"x"_s)
                                   .kind(u"transcript.assistant"_s)
                                   .durability(u"transcript"_s)
                                   .meta(u"eventType"_s, u"agent.failed"_s);
    EXPECT_FALSE(sortingProcessor.isActivityMessage(notice));
}

} // namespace

namespace {

// A row whose whole text reads "thinking" (any case, padded) is a thinking row; a longer text that
// merely begins so, such as a streamed answer, is not.
struct ThinkingText {
    const char *text;
    bool thinking;
};

class ChatMessageProcessorThinkingText : public ::testing::TestWithParam<ThinkingText> {};

TEST_P(ChatMessageProcessorThinkingText, OnlyTheWholeTextCounts)
{
    // Built without the Row helper, and typed as text, so a true result has to come from the
    // wording and not from the thinking type.
    ChatMessage row;
    row.sender = MessageSender::agent;
    row.type = MessageType::text;
    row.content.text = QString::fromUtf8(GetParam().text);
    EXPECT_EQ(ChatMessageProcessor::isThinkingLike(row), GetParam().thinking) << GetParam().text;
}

// No dots or three dots are accepted, two are not. The case with a long run of spaces before the x
// checks that the end of the text is read too, and empty text is not thinking.
INSTANTIATE_TEST_SUITE_P(
    Texts, ChatMessageProcessorThinkingText,
    ::testing::Values(ThinkingText{"thinking", true}, ThinkingText{"  Thinking...\n", true},
                      ThinkingText{"THINKING...", true}, ThinkingText{"thinking..", false},
                      ThinkingText{"thinking about the build paths", false},
                      ThinkingText{"Thinking...                    x", false}, ThinkingText{"", false}));

} // namespace
