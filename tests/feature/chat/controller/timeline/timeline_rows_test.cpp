// Which rows the timeline shows, their order, and the empty conversation's greeting.
#include "../../runtime/row_builder.h"
#include "feature/chat/controller/timeline/timeline_rows.h"
#include "feature/chat/runtime/chat_state.h"
#include "feature/chat/runtime/timeline_row_rules.h"

#include <gtest/gtest.h>
#include <random>

using namespace Qt::StringLiterals;

namespace osvara::chat {
namespace {

using test::idsOf;
using test::Row;

// One row and whether the timeline leaves it out. The name is also the test's name, so it must be
// unique and made of letters, digits and underscores.
struct HiddenCase {
    const char *name;
    ChatMessage row;
    bool hidden;
};

class HiddenRuntimeRows : public ::testing::TestWithParam<HiddenCase> {};

TEST_P(HiddenRuntimeRows, HideOnlyBookkeeping)
{
    EXPECT_EQ(isHiddenRuntimeMessage(GetParam().row), GetParam().hidden);
}

ChatMessage withInteractiveRequest(Row r)
{
    // The empty request is set last, on a row that already has its other fields, so the ask case
    // can be built as one that other rules would hide.
    r.m.metadata = MessageMetadata{.interactiveRequest = InteractiveRequestData{}};
    return r;
}

// The ask has the thinking type and the text "processing", either of which would hide another
// agent row, so it shows that asks are let through first. The waiting phrases hide agent rows
// only, and only when they are the whole text: spacing is collapsed and closing punctuation
// dropped, so 200 spaces and 300 dots make no difference, while one more letter keeps the row. An
// interactive response hides a user row only if it is an object, not a string. A generic status
// row is hidden without an event or with "turn.started", but not with "agent.waiting".
INSTANTIATE_TEST_SUITE_P(
    Cases, HiddenRuntimeRows,
    ::testing::Values(
        HiddenCase{"answer", Row(u"a"_s).type(MessageType::text).text(u"Here it is"_s), false},
        HiddenCase{"askIsNeverHidden",
                   [] {
                       Row r(u"k"_s);
                       r.m.agentType = u" TOOL_ASK "_s;
                       r.type(MessageType::thinking).text(u"processing"_s);
                       return withInteractiveRequest(r);
                   }(),
                   false},
        HiddenCase{"interactiveResponseInMetadata",
                   [] {
                       ChatMessage m = Row(u"r"_s).user().text(u"Blue"_s);
                       m.metadata = MessageMetadata{.interactiveResponse = osvara::core::JsonObject{}};
                       return m;
                   }(),
                   true},
        HiddenCase{"interactiveResponseInContent",
                   Row(u"r"_s).user().meta(u"interactiveResponse"_s, osvara::core::JsonObject{}), true},
        HiddenCase{"interactiveResponseNotAMap", Row(u"r"_s).user().meta(u"interactiveResponse"_s, u"x"_s),
                   false},
        HiddenCase{"agentCompletedStatus",
                   Row(u"s"_s).clientId(u" Status:Agent.Completed:42"_s).text(u"Done"_s), true},
        HiddenCase{"turnCompletedStatus", Row(u"s"_s).clientId(u"status:turn.completed:7"_s), true},
        HiddenCase{"thinkingType", Row(u"h"_s).type(MessageType::thinking).text(u"Let me see"_s), true},
        HiddenCase{"thinkingRowKind", Row(u"h"_s).kind(u"activity.Thinking.delta"_s), true},
        HiddenCase{"userAskEvent", Row(u"e"_s).meta(u"eventType"_s, u"tool.user.ask"_s), true},
        HiddenCase{"thinkingEvent", Row(u"e"_s).meta(u"eventType"_s, u"agent.thinking.started"_s), true},
        HiddenCase{"genericStatusWithoutEvent",
                   Row(u"g"_s).kind(u"activity.agent.status"_s).text(u"Started"_s), true},
        HiddenCase{"genericStatusTurnStarted",
                   Row(u"g"_s).kind(u"activity.agent.status"_s).meta(u"eventType"_s, u"turn.started"_s),
                   true},
        HiddenCase{"statusRowOfAnotherEvent",
                   Row(u"g"_s)
                       .kind(u"activity.agent.status"_s)
                       .meta(u"eventType"_s, u"agent.waiting"_s)
                       .text(u"Wait"_s),
                   false},
        HiddenCase{"agentSaysThinkingDots", Row(u"t"_s).text(u"  Thinking... "_s), true},
        HiddenCase{"agentSaysWorkingOnIt", Row(u"t"_s).text(u"Working   on it!!"_s), true},
        HiddenCase{"agentSaysProcessing", Row(u"t"_s).text(u"Processing?"_s), true},
        HiddenCase{"agentFinishedWorking", Row(u"t"_s).text(u"Finished working on your request."_s), true},
        HiddenCase{"agentLongerSentence", Row(u"t"_s).text(u"Processing the files now"_s), false},
        HiddenCase{"agentLongestPhraseSpreadOut",
                   Row(u"t"_s).text(u"\n Finished   working on\tyour "_s + QString(200, u' ') + u"request"_s +
                                    QString(300, u'.') + u"!?"_s),
                   true},
        HiddenCase{"agentLongestPhraseAndOneLetter", Row(u"t"_s).text(u"Finished working on your requests"_s),
                   false},
        HiddenCase{
            "agentLongAnswerOpeningWithAPhrase",
            Row(u"t"_s).text(u"Processing. "_s + u"Here is the build log, line by line. "_s.repeated(500)),
            false},
        HiddenCase{"userSaysProcessing", Row(u"u"_s).user().text(u"processing"_s), false},
        HiddenCase{"userSaysThinking", Row(u"u"_s).user().text(u"Thinking..."_s), false},
        HiddenCase{"userSaysWorkingOnIt", Row(u"u"_s).user().text(u"working on it"_s), false}),
    [](const ::testing::TestParamInfo<HiddenCase> &p) { return p.param.name; });

TEST(TimelineSort, EpochSequenceThenTimeThenInsertionThenKey)
{
    // One epoch orders by sequence even against time; rows of no epoch by time.
    const QList<ChatMessage> epoch = {Row(u"b"_s).epoch(u"e1"_s, 2).time(1),
                                      Row(u"a"_s).epoch(u" e1 "_s, 1).time(5)};
    // The epoch is trimmed before it is compared, so " e1 " and "e1" are one epoch and sequence 1
    // goes before 2 although its time is 5 against 1.
    EXPECT_EQ(idsOf(sortTimelineRows(epoch)), (QStringList{u"a"_s, u"b"_s}));

    // A row without a time sorts before the timed ones.
    const QList<ChatMessage> timed = {Row(u"late"_s).time(9), Row(u"early"_s).time(3), Row(u"none"_s)};
    EXPECT_EQ(idsOf(sortTimelineRows(timed)), (QStringList{u"none"_s, u"early"_s, u"late"_s}));

    ChatMessage streamed = Row(u"streamed"_s).time(50);
    // The start of the stream takes the place of the creation time: the row sorts at 1 and not at
    // 50, so it stays where it began when the stored row of time 2 arrives.
    streamed.streamStartedAt = test::at(1);
    EXPECT_EQ(idsOf(sortTimelineRows({Row(u"stored"_s).time(2), streamed})),
              (QStringList{u"streamed"_s, u"stored"_s}));

    // All four times are equal. The insertion number decides first, so z with 1 goes before y with
    // 2 against their keys. Rows without a number follow, and only they fall back to the key order
    // a, b.
    const QList<ChatMessage> tied = {Row(u"z"_s).time(4).insertion(1), Row(u"y"_s).time(4).insertion(2),
                                     Row(u"b"_s).time(4), Row(u"a"_s).time(4)};
    EXPECT_EQ(idsOf(sortTimelineRows(tied)), (QStringList{u"z"_s, u"y"_s, u"a"_s, u"b"_s}));

    // Different epochs and rows of an epoch without a sequence go by time.
    const QList<ChatMessage> mixed = {Row(u"x2"_s).epoch(u"e2"_s, 1).time(8),
                                      Row(u"x1"_s).epoch(u"e1"_s, 9).time(2), Row(u"n"_s).time(5)};
    // The sequences 9 and 1 are not compared, since they belong to different epochs: x1 leads with
    // time 2, n follows with 5 and x2 with 8.
    EXPECT_EQ(idsOf(sortTimelineRows(mixed)), (QStringList{u"x1"_s, u"n"_s, u"x2"_s}));
}

TEST(TimelineSort, AnEpochWhoseTimesFallBackStaysTogetherAroundOtherRows)
{
    // Sequence 2 was stamped before sequence 1: it takes sequence 1's time, so the row of no
    // epoch between their times cannot sit between them and the order has no cycle.
    const QList<ChatMessage> rows = {Row(u"s1"_s).epoch(u"e"_s, 1).time(5),
                                     Row(u"s2"_s).epoch(u"e"_s, 2).time(1), Row(u"mid"_s).time(3),
                                     Row(u"after"_s).time(6)};
    // With the raw times s2 (1) would go before mid (3) and mid before s1 (5), while the sequence
    // puts s1 before s2. Raised to 5, s2 leaves mid in front of both and the row of time 6 behind
    // them.
    EXPECT_EQ(idsOf(sortTimelineRows(rows)), (QStringList{u"mid"_s, u"s1"_s, u"s2"_s, u"after"_s}));
}

ChatMessage randomMixedRow(std::mt19937 &rng, int serial)
{
    // Gives 0 to n - 1. The ranges are kept small so that rows often tie or clash, which is where
    // an ordering breaks.
    auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); };
    // A quarter of the rows have no id and the others share six, so even the last tie-break can
    // come out equal.
    Row r(pick(4) == 0 ? QString() : u"id"_s + QString::number(pick(6)));
    if (pick(3) != 0)
        r.time(pick(5));
    if (pick(2) == 0) {
        // The third value is the first one with a space and the last is blank, so rows meet whose
        // epochs match only after trimming and rows whose epoch is set but counts as none.
        r.m.agentRuntimeEpoch = QStringList{u"e1"_s, u"e2"_s, u" e1"_s, u""_s}.at(pick(4));
        // Some rows keep an epoch without a sequence and must be placed by time among rows that
        // have one.
        if (pick(4) != 0)
            r.m.agentEventSeq = pick(6);
    }
    if (pick(2) == 0)
        r.insertion(pick(4));
    if (pick(5) == 0) {
        r.m.streamStartedAt = test::at(pick(5));
    }
    r.text(u"t"_s + QString::number(serial % 3));
    return r;
}

TEST(TimelineSort, IsAStrictWeakOrderOverRandomMixedRows)
{
    std::mt19937 rng(102);
    for (int round = 0; round < 200; ++round) {
        QList<ChatMessage> rows;
        for (int i = 0; i < 14; ++i)
            rows.append(randomMixedRow(rng, i));
        // The keys are made for the whole list together, because the time in a key can depend on
        // other rows of the same epoch. A key made from a row alone could not take over an earlier
        // sequence's time.
        const QList<TimelineSortKey> k = TimelineSortKey::keysOf(rows);
        const auto n = k.size();
        // Two keys are equivalent when neither goes before the other. Sorting needs this to carry
        // over from pair to pair as well, or the result would depend on the input order or be
        // undefined.
        auto equivalent = [&](qsizetype a, qsizetype b) {
            return !(k.at(a) < k.at(b)) && !(k.at(b) < k.at(a));
        };
        for (qsizetype a = 0; a < n; ++a) {
            ASSERT_FALSE(k.at(a) < k.at(a)) << "irreflexive, round " << round;
            for (qsizetype b = 0; b < n; ++b) {
                // The 14 rows give 2744 triples in each round, few enough to try them all instead
                // of sampling.
                for (qsizetype c = 0; c < n; ++c) {
                    if (k.at(a) < k.at(b) && k.at(b) < k.at(c)) {
                        ASSERT_TRUE(k.at(a) < k.at(c)) << "transitive, round " << round;
                    }
                    if (equivalent(a, b) && equivalent(b, c)) {
                        ASSERT_TRUE(equivalent(a, c)) << "equivalence transitive, round " << round;
                    }
                }
            }
        }
        // Rule 1 always holds: rows of one epoch follow their sequence.
        const QList<ChatMessage> sorted = sortTimelineRows(rows);
        // Each pair is checked and not just neighbours, since rows of other epochs or of none may
        // stand between two rows of the same one.
        for (qsizetype i = 0; i < sorted.size(); ++i) {
            for (qsizetype j = i + 1; j < sorted.size(); ++j) {
                const ChatMessage &x = sorted.at(i);
                const ChatMessage &y = sorted.at(j);
                const QString ex = x.agentRuntimeEpoch.value_or(QString()).trimmed();
                if (!ex.isEmpty() && x.agentEventSeq && y.agentEventSeq &&
                    ex == y.agentRuntimeEpoch.value_or(QString()).trimmed()) {
                    // Equal sequences are allowed because the random rows draw from six values and
                    // may repeat one.
                    ASSERT_LE(*x.agentEventSeq, *y.agentEventSeq) << "round " << round;
                }
            }
        }
    }
}

TEST(RenderableMessages, JoinsMessagesAndActivityRowsWithoutHiddenOnes)
{
    ChatState::Changes changes;
    // The user's "processing" stays, while the agent's "Working on it" below is dropped: the same
    // kind of phrase is judged by who says it.
    changes.messages = QList<ChatMessage>{Row(u"a"_s).time(3).type(MessageType::text).text(u"answer"_s),
                                          Row(u"u"_s).user().time(1).text(u"processing"_s)};
    changes.activityMessages =
        QList<ChatMessage>{Row(u"t"_s).time(2).kind(u"activity.tool.started"_s).text(u"Read"_s),
                           Row(u"h"_s).time(2).text(u"Working on it"_s)};
    const ChatState state = ChatState::initial(true, false).copyWith(changes);
    // The two lists are joined before sorting, so the activity row of time 2 lands between the
    // messages of times 1 and 3.
    EXPECT_EQ(idsOf(renderableMessages(state)), (QStringList{u"u"_s, u"t"_s, u"a"_s}));
}

TEST(RenderableMessages, TurnActiveFollowsTheStateFlagsAndProcessingIds)
{
    // Builds a fresh set of changes for each call, so each state below differs from the idle one
    // in a single field and the flags cannot add up.
    auto with = [](auto set) {
        ChatState::Changes c;
        set(c);
        return c;
    };
    const ChatState idle = ChatState::initial(true, false).copyWith(with([](ChatState::Changes &c) {
        c.conversationId = std::optional<QString>(u"c1"_s);
    }));
    EXPECT_FALSE(isChatTurnActive(idle));
    EXPECT_TRUE(isChatTurnActive(idle.copyWith(with([](ChatState::Changes &c) { c.isTyping = true; }))));
    EXPECT_TRUE(isChatTurnActive(idle.copyWith(with([](ChatState::Changes &c) { c.isThinking = true; }))));
    EXPECT_TRUE(
        isChatTurnActive(idle.copyWith(with([](ChatState::Changes &c) { c.isAgentProcessing = true; }))));
    // The list counts only if it names the open conversation: c1 is among the two ids here,
    // whereas c2 alone, below, leaves the turn idle.
    EXPECT_TRUE(isChatTurnActive(idle.copyWith(with([](ChatState::Changes &c) {
        c.processingConversationIds = QStringList{u"c0"_s, u" c1"_s.trimmed()};
    }))));
    EXPECT_FALSE(isChatTurnActive(idle.copyWith(
        with([](ChatState::Changes &c) { c.processingConversationIds = QStringList{u"c2"_s}; }))));
}

// A full name as stored and the whole greeting it should lead to.
struct GreetingCase {
    const char *name;
    QString fullName;
    QString greeting;
};

class EmptyChatGreeting : public ::testing::TestWithParam<GreetingCase> {};

TEST_P(EmptyChatGreeting, GreetsTheFirstName)
{
    // The two functions are checked as a chain: the first reduces the full name to a first name or
    // to nothing, and the second words the greeting for either result.
    EXPECT_EQ(emptyChatGreeting(greetingFirstName(GetParam().fullName)), GetParam().greeting);
}

// Spaces, tabs and newlines all separate words, and leading ones are skipped, so the first word is
// found in each spelling. The default name is treated as no name, whatever its case or spacing,
// and like a blank name it gives the greeting without one.
INSTANTIATE_TEST_SUITE_P(
    Cases, EmptyChatGreeting,
    ::testing::Values(
        GreetingCase{"fullName", u"Dana Whitfield"_s, u"What should we work on, Dana?"_s},
        GreetingCase{"severalSpaces", u"  Dana    Whitfield "_s, u"What should we work on, Dana?"_s},
        GreetingCase{"tabsAndNewlines", u"Dana\t\nWhitfield"_s, u"What should we work on, Dana?"_s},
        GreetingCase{"defaultName", u"Osvara User"_s, u"What should we work on?"_s},
        GreetingCase{"defaultNameAnyCase", u" osvara   USER "_s, u"What should we work on?"_s},
        GreetingCase{"empty", u"   "_s, u"What should we work on?"_s}),
    [](const ::testing::TestParamInfo<GreetingCase> &p) { return p.param.name; });

} // namespace
} // namespace osvara::chat
