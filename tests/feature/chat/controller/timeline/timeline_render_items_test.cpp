// Rows to render items: the grouping of each assistant turn, its final answer, turn keys, keys and
// anchor matching.
#include "../../runtime/row_builder.h"
#include "feature/chat/controller/timeline/timeline_render_items.h"
#include "feature/chat/runtime/timeline_row_rules.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace osvara::chat {
namespace {

using test::Row;

// "u1" for a message item, "[c1 c2]" for an ended group, "*[c1]" for an active one, with
// "@turn" when the group has a turn key.
QStringList describe(const QList<ChatRenderItem> &items)
{
    QStringList out;
    for (const ChatRenderItem &item : items) {
        // A message item shows the id of its row and not its render key, so the expected lists can
        // be read against the rows of each case.
        if (!item.isWorkGroup()) {
            out.append(item.message().id);
            continue;
        }
        QStringList ids;
        for (const ChatMessage &row : item.messages())
            ids.append(row.id);
        // A running group of c1 and t1 in the turn of u1 reads "*[c1 t1]@u1". The turn key is
        // optional and is read only when it is set, so a group outside a turn ends at the bracket.
        QString text = (item.isActive() ? u"*["_s : u"["_s) % ids.join(u' ') % u']';
        if (item.turnKey())
            text += u'@' % *item.turnKey();
        out.append(text);
    }
    return out;
}

Row user(const QString &id)
{
    // These small makers return a Row and not a finished message, so a case can still add to it or
    // replace a part, such as the text, the time or the streaming flag, before it turns into a
    // ChatMessage.
    return Row(id).user().type(MessageType::text).text(u"question "_s % id);
}
Row commentary(const QString &id)
{
    return Row(id).type(MessageType::text).phase(u"commentary"_s).text(u"looking "_s % id);
}
Row answer(const QString &id)
{
    return Row(id).type(MessageType::text).phase(u"final_answer"_s).text(u"answer "_s % id);
}
Row tool(const QString &id)
{
    // The row has neither a type nor a phase: its kind alone marks it as work.
    return Row(id).kind(u"activity.tool.completed"_s).text(u"Read file"_s);
}
Row plainText(const QString &id)
{
    // Without a phase the row does not say whether it is an answer. The walk decides by the state
    // of the turn, which is why the same rows appear below once ended and once running.
    return Row(id).type(MessageType::text).text(u"text "_s % id);
}
Row notice(const QString &id)
{
    // A settled notice normally stands as an item of its own behind the group. It becomes part of
    // the group when it is still streaming or when it belongs to work inside a turn that has an
    // answer.
    return Row(id).type(MessageType::notify).text(u"notice "_s % id);
}
// A row of a background run: it names its own work.
Row ofWork(Row row, const QString &work)
{
    return row.meta(u"workId"_s, core::JsonValue(work));
}
Row scheduled(const QString &id)
{
    Row r(id);
    // The agent type alone marks a scheduled result here; the text is ordinary.
    r.m.agentType = u"scheduled_result"_s;
    r.text(u"result"_s);
    return r;
}
Row ask(const QString &id)
{
    Row r(id);
    r.m.agentType = u"tool_ask"_s;
    // An empty request is enough for the cases below, which depend on the row being an ask and not
    // on what it asks.
    r.m.metadata = MessageMetadata{.interactiveRequest = InteractiveRequestData{}};
    r.text(u"pick one"_s);
    return r;
}

// One history with the items it should give. The rows are listed in the order the walk reads them.
struct WalkCase {
    // The name becomes part of the test's name, so it must be unique within the suite and hold
    // only letters, digits and underscores.
    const char *name;
    QList<ChatMessage> rows;
    // The flag speaks for the end of the list only. With u1 t1 u2 t2 and the flag set, the group
    // of t1 is still shown as ended and only the group of t2 as running.
    bool turnActive;
    // Written in the notation of describe, one string for each item and in display order, which
    // may differ from row order: u1 n1 t1 gives u1, then the group of t1, then n1.
    QStringList expected;
};

// A user message gives its key to the groups behind it. An ask takes over as the turn's opening
// while the turn runs: u1 t1 k1 t2 gives "[t1]@u1" and "*[t2]@k1". When idle it leaves no turn,
// and t2 stands in a group without a key. A scheduled result also ends the turn, and a group
// behind it has no key and does not count as running even with the flag set, until the next user
// message opens a turn again.
class RenderItemWalk : public ::testing::TestWithParam<WalkCase> {};

TEST_P(RenderItemWalk, GroupsEachTurn)
{
    const WalkCase &c = GetParam();
    // Comparing the described strings checks grouping, order, activity and turn key at once, and a
    // failure prints both lists in readable form.
    EXPECT_EQ(describe(renderItemsFromMessages(c.rows, c.turnActive)), c.expected);
}

// Some cases share rows and differ in one point. The rows u1 t1 x1 give "[t1]" and then x1 in an
// ended turn, but "*[t1 x1]" in a running one, as text without a phase is not yet final there. A
// phased answer stands alone even while the turn runs, until work follows it: then a1 joins the
// group. Work with an id first seen after the answer gets a group without a turn key, while work
// already known before the answer stays in the turn, so n1 of w1 goes back into the group ahead of
// a1.
INSTANTIATE_TEST_SUITE_P(
    Cases, RenderItemWalk,
    ::testing::Values(
        WalkCase{"noRows", {}, false, {}},
        WalkCase{"endedTurn",
                 {user(u"u1"_s), commentary(u"c1"_s), commentary(u"c2"_s), answer(u"a1"_s)},
                 false,
                 {u"u1"_s, u"[c1 c2]@u1"_s, u"a1"_s}},
        WalkCase{"runningTurnEndingInAnswer",
                 {user(u"u1"_s), commentary(u"c1"_s), commentary(u"c2"_s), answer(u"a1"_s)},
                 true,
                 {u"u1"_s, u"[c1 c2]@u1"_s, u"a1"_s}},
        WalkCase{"runningTurnWithWorkAfterAnswer",
                 {user(u"u1"_s), commentary(u"c1"_s), commentary(u"c2"_s), answer(u"a1"_s), tool(u"t1"_s)},
                 true,
                 {u"u1"_s, u"*[c1 c2 a1 t1]@u1"_s}},
        WalkCase{"unphasedTextEndsAnEndedTurn",
                 {user(u"u1"_s), tool(u"t1"_s), plainText(u"x1"_s)},
                 false,
                 {u"u1"_s, u"[t1]@u1"_s, u"x1"_s}},
        WalkCase{"unphasedTextIsNotFinalWhileRunning",
                 {user(u"u1"_s), tool(u"t1"_s), plainText(u"x1"_s)},
                 true,
                 {u"u1"_s, u"*[t1 x1]@u1"_s}},
        WalkCase{"emptyFinalAnswerIsNeverFinal",
                 {user(u"u1"_s), commentary(u"c1"_s), answer(u"a1"_s).text(u"  "_s)},
                 false,
                 {u"u1"_s, u"[c1]@u1"_s, u"a1"_s}},
        WalkCase{"noticeAfterItsGroupWhateverTheOrder",
                 {user(u"u1"_s), notice(u"n1"_s), tool(u"t1"_s)},
                 false,
                 {u"u1"_s, u"[t1]@u1"_s, u"n1"_s}},
        WalkCase{"scheduledResultLeavesNoTurn",
                 {user(u"u1"_s), answer(u"a1"_s), scheduled(u"s1"_s), commentary(u"c1"_s), tool(u"t1"_s)},
                 true,
                 {u"u1"_s, u"a1"_s, u"s1"_s, u"[c1 t1]"_s}},
        WalkCase{"nextUserMessageOpensATurnAgain",
                 {scheduled(u"s1"_s), commentary(u"c1"_s), user(u"u2"_s), tool(u"t2"_s)},
                 true,
                 {u"s1"_s, u"[c1]"_s, u"u2"_s, u"*[t2]@u2"_s}},
        WalkCase{"askWhileRunningOpensATurn",
                 {user(u"u1"_s), tool(u"t1"_s), ask(u"k1"_s), tool(u"t2"_s)},
                 true,
                 {u"u1"_s, u"[t1]@u1"_s, u"k1"_s, u"*[t2]@k1"_s}},
        WalkCase{"askWhileIdleLeavesNoTurn",
                 {user(u"u1"_s), tool(u"t1"_s), ask(u"k1"_s), tool(u"t2"_s)},
                 false,
                 {u"u1"_s, u"[t1]@u1"_s, u"k1"_s, u"[t2]"_s}},
        WalkCase{
            "rowsBeforeAnyUserHaveNoTurnKey", {tool(u"t0"_s), answer(u"a0"_s)}, true, {u"[t0]"_s, u"a0"_s}},
        WalkCase{"onlyTheLastTurnRuns",
                 {user(u"u1"_s), tool(u"t1"_s), user(u"u2"_s), tool(u"t2"_s)},
                 true,
                 {u"u1"_s, u"[t1]@u1"_s, u"u2"_s, u"*[t2]@u2"_s}},
        WalkCase{"thinkingAndCompactionJoinTheGroupBeforeAnAnswer",
                 {user(u"u1"_s), Row(u"h1"_s).type(MessageType::thinking).text(u"hmm"_s),
                  Row(u"z1"_s).type(MessageType::compaction).text(u"summary"_s), answer(u"a1"_s)},
                 false,
                 {u"u1"_s, u"[h1 z1]@u1"_s, u"a1"_s}},
        WalkCase{"thinkingStandsAloneWithoutAnAnswer",
                 {user(u"u1"_s), Row(u"h1"_s).type(MessageType::thinking).text(u"hmm"_s), tool(u"t1"_s)},
                 false,
                 {u"u1"_s, u"[t1]@u1"_s, u"h1"_s}},
        WalkCase{"transcriptAnswerWithoutTypeIsFinal",
                 {user(u"u1"_s), tool(u"t1"_s), Row(u"r1"_s).kind(u"transcript.assistant"_s).text(u"done"_s)},
                 false,
                 {u"u1"_s, u"[t1]@u1"_s, u"r1"_s}},
        WalkCase{"lastOfSeveralAnswersWinsInAnEndedTurn",
                 {user(u"u1"_s), answer(u"a1"_s), answer(u"a2"_s)},
                 false,
                 {u"u1"_s, u"[a1]@u1"_s, u"a2"_s}},
        WalkCase{"streamingTextIsTheAnswerOfAnEndedTurn",
                 {user(u"u1"_s), tool(u"t1"_s),
                  Row(u"s1"_s).type(MessageType::text).text(u"partial"_s).streaming()},
                 false,
                 {u"u1"_s, u"[t1]@u1"_s, u"s1"_s}},
        WalkCase{"laterWorksNoticeStandsAfterTheAnswer",
                 {user(u"u1"_s), tool(u"t1"_s), answer(u"a1"_s), ofWork(tool(u"t2"_s), u"w2"_s),
                  ofWork(notice(u"n2"_s), u"w2"_s)},
                 false,
                 {u"u1"_s, u"[t1]@u1"_s, u"a1"_s, u"[t2]"_s, u"n2"_s}},
        WalkCase{"laterWorkRunsOnItsOwnAfterTheAnswer",
                 {user(u"u1"_s), tool(u"t1"_s), answer(u"a1"_s), ofWork(tool(u"t2"_s), u"w2"_s)},
                 true,
                 {u"u1"_s, u"[t1]@u1"_s, u"a1"_s, u"*[t2]"_s}},
        WalkCase{"theTurnsOwnWorkAfterItsAnswerStaysInIt",
                 {user(u"u1"_s), ofWork(tool(u"t1"_s), u"w1"_s), answer(u"a1"_s),
                  ofWork(notice(u"n1"_s), u"w1"_s)},
                 false,
                 {u"u1"_s, u"[t1 n1]@u1"_s, u"a1"_s}},
        WalkCase{"otherWorkBeforeTheAnswerStaysInTheTurn",
                 {user(u"u1"_s), tool(u"t1"_s), ofWork(notice(u"n2"_s), u"w2"_s), answer(u"a1"_s)},
                 false,
                 {u"u1"_s, u"[t1 n2]@u1"_s, u"a1"_s}},
        WalkCase{"streamingNoticeIsWork",
                 {user(u"u1"_s), notice(u"n1"_s).streaming(), answer(u"a1"_s)},
                 false,
                 {u"u1"_s, u"[n1]@u1"_s, u"a1"_s}}),
    [](const ::testing::TestParamInfo<WalkCase> &p) { return p.param.name; });

// One row with the verdicts of the three rules on it. No row here is both final and work, but
// several are neither, such as a user message, a settled notice, a compaction or an unknown phase.
struct FinalCase {
    const char *name;
    ChatMessage row;
    // The verdict without the second argument, which also accepts agent text that has no phase.
    bool defaultRule;
    // The stricter verdict, which wants the answer phase itself. The unphased text is the one case
    // where it differs from the default: true there, false here.
    bool explicitRule;
    // Work is judged by more than the phase: the row kind, the event type and the durability can
    // each make a row count as work.
    bool work;
};

class FinalAnswerRules : public ::testing::TestWithParam<FinalCase> {};

TEST_P(FinalAnswerRules, ClassifyTheRow)
{
    const FinalCase &c = GetParam();
    // The three calls are checked independently and without stopping, so one failing row shows
    // which of its verdicts moved.
    EXPECT_EQ(isFinalAssistantResult(c.row), c.defaultRule);
    EXPECT_EQ(isFinalAssistantResult(c.row, true), c.explicitRule);
    EXPECT_EQ(isAssistantWorkMessage(c.row), c.work);
}

// The order of the checks matters where marks disagree. The row with the answer phase and the
// event " Tool.Completed " is work and not final, so the event outranks the phase, and it is
// matched without regard to case or outer spaces. A notice likewise turns into work through the
// event "work.step" or the durability "Activity". An answer with empty text still counts as final
// when it has an attachment.
INSTANTIATE_TEST_SUITE_P(
    Cases, FinalAnswerRules,
    ::testing::Values(
        FinalCase{"userRow", user(u"u"_s), false, false, false},
        FinalCase{"explicitAnswer", answer(u"a"_s), true, true, false},
        FinalCase{"answerWithOnlyAnAttachment",
                  [] {
                      ChatMessage m = answer(u"a"_s).text(QString());
                      m.content.attachments = {u"files/a.png"_s};
                      return m;
                  }(),
                  true, true, false},
        FinalCase{"commentary", commentary(u"c"_s), false, false, true},
        FinalCase{"provisional", Row(u"p"_s).type(MessageType::text).phase(u"provisional"_s).text(u"x"_s),
                  false, false, true},
        FinalCase{"unphasedText", plainText(u"x"_s), true, false, false},
        FinalCase{"toolCompletedTranscript", Row(u"t"_s).kind(u"transcript.tool.completed"_s).text(u"x"_s),
                  false, false, true},
        FinalCase{"toolEventWithAnswerPhase", answer(u"a"_s).meta(u"eventType"_s, u" Tool.Completed "_s),
                  false, false, true},
        FinalCase{"activityRow",
                  Row(u"r"_s).type(MessageType::text).kind(u"activity.agent.note"_s).text(u"x"_s), false,
                  false, true},
        FinalCase{"otherPhase", Row(u"o"_s).type(MessageType::text).phase(u"analysis"_s).text(u"x"_s), false,
                  false, false},
        FinalCase{"notice", notice(u"n"_s), false, false, false},
        FinalCase{"compaction", Row(u"z"_s).type(MessageType::compaction).text(u"x"_s), false, false, false},
        FinalCase{"noType", Row(u"q"_s).text(u"x"_s), false, false, false},
        FinalCase{"workEventNotice", notice(u"w"_s).meta(u"eventType"_s, u"work.step"_s), false, false, true},
        FinalCase{"activityDurability", notice(u"d"_s).durability(u"Activity"_s), false, false, true}),
    [](const ::testing::TestParamInfo<FinalCase> &p) { return p.param.name; });

// A notice of later work, minutes after a finished turn, neither joins nor stretches that turn's group.
TEST(RenderItemWalk, LaterWorkLeavesTheTurnsDuration)
{
    const QList<ChatMessage> rows = {user(u"u1"_s).time(0), tool(u"t1"_s).time(2), answer(u"a1"_s).time(5),
                                     ofWork(notice(u"n2"_s), u"w2"_s).time(164)};
    const QList<ChatRenderItem> items = renderItemsFromMessages(rows, false);
    // This has to hold before the items are indexed below, as index 1 is the work group only if
    // the grouping came out as expected.
    ASSERT_EQ(describe(items), (QStringList{u"u1"_s, u"[t1]@u1"_s, u"a1"_s, u"n2"_s}));
    // The group holds t1 alone, so it starts and ends at 2. Had the notice joined, the end would
    // have moved to 164 and the turn would seem to have taken minutes.
    EXPECT_EQ(items.at(1).startedAt(), test::at(2));
    EXPECT_EQ(items.at(1).endedAt(), test::at(2));
}

TEST(RenderKey, FirstNonEmptyIdentityElseAStableFallback)
{
    // The part id comes first, then the client id, then the row id. Each is trimmed before it is
    // tested, so a part of two spaces counts as missing and the key falls to "c", and with an
    // empty client id it falls to "id".
    EXPECT_EQ(messageRenderKey(Row(u" id "_s).clientId(u" c "_s).part(u" p "_s)), u"p"_s);
    EXPECT_EQ(messageRenderKey(Row(u" id "_s).clientId(u" c "_s).part(u"  "_s)), u"c"_s);
    EXPECT_EQ(messageRenderKey(Row(u" id "_s).clientId(u""_s)), u"id"_s);

    // Neither row has an identity, as a null id and a blank one count the same. The fallback is
    // built from the author, the type, the time and the trimmed text, so equal rows get equal keys
    // on each walk and another text gives another key. Missing parts have fixed words: a user row
    // without type or time starts with "user-unknown-no-time-".
    const ChatMessage a = Row(QString()).type(MessageType::text).time(5).text(u" same "_s);
    const ChatMessage b = Row(u"  "_s).type(MessageType::text).time(5).text(u"same"_s);
    EXPECT_EQ(messageRenderKey(a), messageRenderKey(b));
    EXPECT_TRUE(messageRenderKey(a).startsWith(u"agent-text-"_s % test::at(5).toIso8601() % u'-'));
    EXPECT_NE(messageRenderKey(a),
              messageRenderKey(Row(QString()).type(MessageType::text).time(5).text(u"other"_s)));
    EXPECT_TRUE(messageRenderKey(Row(QString()).user()).startsWith(u"user-unknown-no-time-"_s));
}

TEST(WorkGroupItem, KeysAndTimes)
{
    // The key follows the turn when there is one and the first row otherwise, giving work-group-u1
    // or work-group-c1. The anchor always follows the first row, so it stays work-group-anchor-c1
    // when a group gains or loses its turn key. An empty group has no row to ask and uses the word
    // "empty" in both.
    const QList<ChatMessage> rows = {Row(u"c1"_s).time(10), Row(u"c2"_s).time(30)};
    const ChatRenderItem withTurn = ChatRenderItem::workGroup(rows, false, u" u1 "_s);
    EXPECT_EQ(withTurn.key(), u"work-group-u1"_s);
    EXPECT_EQ(withTurn.anchorKey(), u"work-group-anchor-c1"_s);
    const ChatRenderItem withoutTurn = ChatRenderItem::workGroup(rows, false, std::nullopt);
    EXPECT_EQ(withoutTurn.key(), u"work-group-c1"_s);
    EXPECT_EQ(withoutTurn.anchorKey(), withTurn.anchorKey());
    EXPECT_EQ(ChatRenderItem::workGroup({}, false, std::nullopt).key(), u"work-group-empty"_s);
    EXPECT_EQ(ChatRenderItem::workGroup({}, false, std::nullopt).anchorKey(), u"work-group-anchor-empty"_s);

    // A row without a creation time counts with its update time, and the other way round.
    ChatMessage updatedOnly = Row(u"c3"_s);
    updatedOnly.updatedAt = test::at(2);
    // This row has both times: 40 is a candidate for the start and 50 for the end.
    ChatMessage late = Row(u"c4"_s).time(40);
    late.updatedAt = test::at(50);
    const ChatRenderItem group =
        ChatRenderItem::workGroup({rows.at(0), updatedOnly, late, rows.at(1)}, true, {});
    // The limits are taken over all rows and not from the ends of the list. The starts are 10, 2,
    // 40 and 30, which gives 2, and the ends are 10, 2, 50 and 30, which gives 50. The first and
    // last rows alone would have given 10 and 30.
    EXPECT_EQ(group.startedAt(), test::at(2));
    EXPECT_EQ(group.endedAt(), test::at(50));

    // With no time on any row the limits stay unset, so a caller has to test them before use.
    const ChatRenderItem timeless = ChatRenderItem::workGroup({Row(u"x"_s), Row(u"y"_s)}, false, {});
    EXPECT_FALSE(timeless.startedAt().has_value());
    EXPECT_FALSE(timeless.endedAt().has_value());
}

TEST(RenderItemKeys, ContainAndMatchTheirRowsIdentities)
{
    // A group answers to its own key, its anchor, its turn key and the identities of its rows, so
    // a remembered message can still be found after it has been folded into a group. The key asked
    // for is trimmed first, and a blank one matches nothing.
    const ChatRenderItem group = ChatRenderItem::workGroup(
        {Row(u"c1"_s).clientId(u"cc1"_s), Row(u"c2"_s).agentMessage(u"am2"_s)}, false, u"u1"_s);
    for (const QString &key :
         {u"work-group-u1"_s, u"work-group-anchor-cc1"_s, u" u1 "_s, u"cc1"_s, u"c1"_s, u"c2"_s, u"am2"_s})
        EXPECT_TRUE(group.containsMessageKey(key)) << key.toStdString();
    EXPECT_FALSE(group.containsMessageKey(u"  "_s));
    EXPECT_FALSE(group.containsMessageKey(u"u2"_s));
    EXPECT_TRUE(group.matchesAnchorKey(u"work-group-anchor-cc1"_s));

    const ChatRenderItem item =
        ChatRenderItem::messageItem(Row(u"m1"_s).clientId(u"temp-1"_s).agentMessage(u"am"_s));
    // The client id outranks the row id as the key, yet the item is still found by the row id m1
    // and by the agent message id.
    EXPECT_EQ(item.key(), u"temp-1"_s);
    EXPECT_TRUE(item.containsMessageKey(u"m1"_s));
    EXPECT_TRUE(item.containsMessageKey(u" am "_s));
    EXPECT_TRUE(item.matchesAnchorKey(u"temp-1"_s));
    EXPECT_FALSE(item.matchesAnchorKey(QString()));
    // A message item's anchor is its plain key. The prefix belongs to groups, so the two kinds
    // cannot be mistaken for each other.
    EXPECT_FALSE(item.matchesAnchorKey(u"work-group-temp-1"_s));
}

} // namespace
} // namespace osvara::chat
