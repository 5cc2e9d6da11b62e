/*
 * Checks the reader that turns JSON rows into chat messages under two levels of strictness: strict
 * for stored records and lenient for realtime rows. Realtime data first passes through
 * unwrapRealtimeEnvelope, which yields one flat row, and then through the lenient read. Small
 * helpers parse the JSON text, run the reader and report failures, so the tests mostly compare
 * finished messages. Rules shared by both levels run in a loop over the two; where they part, as
 * with dates, attachment order or mistyped fields, the expected results are given separately.
 */
#include "chat_model_test_support.h"
#include "feature/chat/model/message_record_reader.h"
#include "feature/chat/model/timeline_event_payload.h"

using namespace osvara::chat;
using namespace osvara::chat::test;
using namespace Qt::StringLiterals;

namespace {

// Loops over this list show that a rule does not depend on the strictness.
constexpr RecordStrictness bothStrictnesses[] = {RecordStrictness::strict, RecordStrictness::lenient};

// Gives a failure message the name of the level, since the same row is often read under both.
const char *nameOf(RecordStrictness strictness)
{
    return strictness == RecordStrictness::strict ? "strict" : "lenient";
}

// Reads one row and records a failure when the reader returns an error. It still hands back a
// default message, because EXPECT does not stop the test, so checks that follow a failed read
// compare against empty fields.
ChatMessage read(const osvara::core::JsonObject &row, RecordStrictness strictness = RecordStrictness::strict)
{
    auto m = MessageRecordReader::read(row, strictness);
    // The error is asked for only when there is one; the conditional keeps error() from being
    // called on a good result.
    EXPECT_TRUE(m.hasValue()) << compact(row).toStdString() << ' ' << nameOf(strictness)
                              << (m.hasValue() ? "" : m.error().message.toStdString());
    return m.hasValue() ? m.value() : ChatMessage{};
}

// Takes JSON text, parses it and passes it to the overload above, with strict as the default in
// both.
ChatMessage read(const char *json, RecordStrictness strictness = RecordStrictness::strict)
{
    return read(obj(json), strictness);
}

// Marks a row as an event, so that tables can list rows without a kind. An existing kind would be
// replaced.
osvara::core::JsonObject asEvent(const char *json)
{
    osvara::core::JsonObject row = obj(json);
    row.insert(u"kind"_s, u"event"_s);
    return row;
}

// A realtime event's data through the envelope and the lenient reader, as the connection reads it.
ChatMessage readRealtime(const osvara::core::JsonValue &data)
{
    // The unwrapped row is optional, as some data holds no row at all.
    const auto flat = MessageRecordReader::unwrapRealtimeEnvelope(data);
    // A missing row is reported here, and value_or then supplies an empty object so that the read
    // can go on without touching an empty optional.
    EXPECT_TRUE(flat);
    return read(flat.value_or(osvara::core::JsonObject()), RecordStrictness::lenient);
}

} // namespace

// Covers through the whole reader what decides that several events belong to one tool call: the
// conversation id and the call id, whatever their spelling or place in the row.
TEST(MessageRecordReader, ToolEventsOfOneCallCollapseIntoOneRow)
{
    const auto started = read(R"({"kind":"event","type":"tool.started","conversationId":"k",
        "_id":"e1","payload":{"toolCallId":"c1","toolName":"Search"}})");
    // Differs from the first event in case, in its own _id and in the payload key. The id must
    // nevertheless come out the same.
    const auto completed = read(R"({"kind":"Event","type":"TOOL.COMPLETED","conversationId":"k",
        "_id":"e2","rawPayload":{"toolCallId":"c1","toolName":"Search"}})");
    // The parts are joined as "tool-", k, "-" and c1, in place of e1 and e2. A later event can
    // therefore take the place of an earlier one under the same id.
    EXPECT_EQ(started.id, u"tool-k-c1"_s);
    EXPECT_EQ(completed.id, u"tool-k-c1"_s);
    // Row kind and durability come from the event type, as the rows bring neither: started gives
    // activity, completed gives transcript.
    EXPECT_EQ(started.rowKind, u"activity.tool.started"_s);
    EXPECT_EQ(started.durability, u"activity"_s);
    EXPECT_EQ(completed.rowKind, u"transcript.tool.completed"_s);
    EXPECT_EQ(completed.durability, u"transcript"_s);
    EXPECT_EQ(started.content.text, u"Running Search..."_s);
    EXPECT_EQ(completed.content.text, u"Search completed."_s);
    // Here the conversation is nested and the call id is padded and named callId; both are reduced
    // to the same k and c1.
    const auto progress = read(R"({"kind":"event","type":"tool.output","conversation":{"_id":"k"},
        "payload":{"callId":" c1 "}})");
    EXPECT_EQ(progress.id, u"tool-k-c1"_s);
    EXPECT_EQ(progress.rowKind, u"activity.tool.progress"_s);
}

// One JSON row and the id the message must have after reading.
struct StableIdCase {
    const char *row;
    QString id;
};

class StableIds : public ::testing::TestWithParam<StableIdCase> {};

TEST_P(StableIds, FollowTheCallId)
{
    // Stored and realtime rows must agree on the id, or the same tool call would show up under two
    // ids.
    for (const RecordStrictness strictness : bothStrictnesses)
        EXPECT_EQ(read(GetParam().row, strictness).id, GetParam().id) << GetParam().row << nameOf(strictness);
}

// Blank ids count as missing: a conversation of "  " becomes "noconversation", and a toolCallId of
// "  " leaves the row with its own id own2. A payload's plain id can serve as the call id, giving
// "tool-noconversation-p". User tool events and rows that are not events are never renamed. When
// both payloads carry a call id, toolCallId "a" in rawPayload is preferred to callId "b" in
// payload.
INSTANTIATE_TEST_SUITE_P(
    Table, StableIds,
    ::testing::Values(
        StableIdCase{R"({"kind":"event","type":"tool.started","payload":{"toolCallId":"c1"}})",
                     u"tool-noconversation-c1"_s},
        StableIdCase{R"({"kind":"event","type":"tool.started","conversationId":"  ","payload":{"id":"p"}})",
                     u"tool-noconversation-p"_s},
        StableIdCase{
            R"({"kind":"event","type":"tool.started","conversationId":"k","_id":"own","payload":{}})",
            u"own"_s},
        StableIdCase{R"({"kind":"event","type":"tool.started","id":"own2","payload":{"toolCallId":"  "}})",
                     u"own2"_s},
        StableIdCase{R"({"kind":"event","type":"tool.user.input","_id":"u","payload":{"toolCallId":"c"}})",
                     u"u"_s},
        StableIdCase{R"({"type":"tool.started","_id":"notevent","payload":{"toolCallId":"c"}})",
                     u"notevent"_s},
        StableIdCase{R"({"kind":"event","type":"tool.started","conversation_id":"k2",
                        "payload":{"callId":"b"},"rawPayload":{"toolCallId":"a"}})",
                     u"tool-k2-a"_s}));

// A row without its kind, which asEvent adds, and the text the message must then show.
struct LabelCase {
    const char *row;
    QString label;
};

class FallbackLabels : public ::testing::TestWithParam<LabelCase> {};

TEST_P(FallbackLabels, NameTheEvent)
{
    // An event row without a text of its own shows its label.
    EXPECT_EQ(read(asEvent(GetParam().row)).content.text, GetParam().label) << GetParam().row;
}

// Sentences depend on the trimmed, lowercased type, with the tool name filled in when either
// payload has one: "Fetch" gives "Fetch failed.", no name gives "Tool step failed.". Pairs such as
// agent.start and agent.started share a sentence. An unlisted type is shown after "Status update:
// ", and with no type at all the sentence stands alone. Both tool.user.question and a nameless
// tool.delta leave the text empty.
INSTANTIATE_TEST_SUITE_P(
    Table, FallbackLabels,
    ::testing::Values(
        LabelCase{R"({"type":"tool.user.question","payload":{"toolName":"x"}})", u""_s},
        LabelCase{R"({"type":"tool.started","payload":{"toolName":"Search"}})", u"Running Search..."_s},
        LabelCase{R"({"type":"tool.started"})", u"Running tool..."_s},
        LabelCase{R"({"type":"tool.completed","rawPayload":{"tool":"Fetch"}})", u"Fetch completed."_s},
        LabelCase{R"({"type":"tool.completed"})", u"Tool step completed."_s},
        LabelCase{R"({"type":"tool.failed","payload":{"tool":"Fetch"}})", u"Fetch failed."_s},
        LabelCase{R"({"type":"tool.failed"})", u"Tool step failed."_s},
        LabelCase{R"({"type":"tool.delta","payload":{"toolName":"T"}})", u"T"_s},
        LabelCase{R"({"type":"tool.delta"})", u""_s},
        LabelCase{R"({"type":" Approval.Requested "})", u"Your approval is needed to continue."_s},
        LabelCase{R"({"type":"approval.resolved"})", u"Approval decision received."_s},
        LabelCase{R"({"type":"agent.started"})", u"Assistant started working."_s},
        LabelCase{R"({"type":"agent.start"})", u"Assistant started working."_s},
        LabelCase{R"({"type":"agent.done"})", u"Assistant finished this step."_s},
        LabelCase{R"({"type":"agent.completed"})", u"Assistant finished this step."_s},
        LabelCase{R"({"type":"turn.start"})", u"Working on your request."_s},
        LabelCase{R"({"type":"turn.end"})", u"Update completed."_s},
        LabelCase{R"({"type":"message_start"})", u"Processing..."_s},
        LabelCase{R"({"type":"message.start"})", u"Processing..."_s},
        LabelCase{R"({"type":"Context.Compaction"})", u"Status update: context.compaction"_s},
        LabelCase{R"({})", u"Status update."_s}, LabelCase{R"({"type":"  "})", u"Status update."_s}));

TEST(MessageRecordReader, PayloadTextWinsOverTheLabel)
{
    // The payload's own summary, once trimmed, comes before any label made from the type. The id
    // "x" becomes the toolCallId because no more exact key is present, while approvalId is read
    // from its own key.
    const auto m = read(R"({"kind":"event","type":"approval.requested",
        "payload":{"summary":"  Approve deploy?  ","approvalId":"ap","id":"x"}})");
    EXPECT_EQ(m.content.text, u"Approve deploy?"_s);
    EXPECT_EQ(m.content.metadata.value(u"eventType"_s).toString(), u"approval.requested"_s);
    EXPECT_EQ(m.content.metadata.value(u"approvalId"_s).toString(), u"ap"_s);
    EXPECT_EQ(m.content.metadata.value(u"toolCallId"_s).toString(), u"x"_s);
    EXPECT_EQ(m.type, MessageType::notify);
    // No summary this time, so the label appears, and the lone id "i" is used for the approval and
    // for the tool call.
    const auto noTool = read(R"({"kind":"event","type":"Approval.Requested","payload":{"id":"i"}})");
    // Stored as written, although the label was found without regard to case.
    EXPECT_EQ(noTool.content.metadata.value(u"eventType"_s).toString(), u"Approval.Requested"_s);
    EXPECT_EQ(noTool.content.metadata.value(u"approvalId"_s).toString(), u"i"_s);
    EXPECT_EQ(noTool.content.metadata.value(u"toolCallId"_s).toString(), u"i"_s);
    EXPECT_EQ(noTool.content.text, u"Your approval is needed to continue."_s);
    // The key is absent and not merely empty when the payload names no tool.
    EXPECT_FALSE(noTool.content.metadata.contains(u"toolName"_s));
}

// One JSON row and the type it must get under either strictness.
struct TypeCase {
    const char *row;
    MessageType type;
};

class RowTypes : public ::testing::TestWithParam<TypeCase> {};

TEST_P(RowTypes, FirstRuleThatApplies)
{
    for (const RecordStrictness strictness : bothStrictnesses)
        EXPECT_EQ(read(GetParam().row, strictness).type, GetParam().type)
            << GetParam().row << nameOf(strictness);
}

// The rules are tried in order, and the rows show which one wins. An event's type comes first,
// then the task result marker, which may stand anywhere in the text and is ignored on user rows.
// The agentType follows and beats the type field, as with notify_summary and audio. The type field
// must match exactly, with kind used when it is null. Role names and thinking parts in the content
// are tried as well; a bare string "thinking" in the list is not such a part, so that row is text.
INSTANTIATE_TEST_SUITE_P(
    Table, RowTypes,
    ::testing::Values(
        TypeCase{R"({"kind":"event","type":"Agent.Thinking.Delta"})", MessageType::thinking},
        TypeCase{R"({"kind":"event","type":"context.compaction"})", MessageType::compaction},
        TypeCase{R"({"kind":"event","type":"approval.requested"})", MessageType::notify},
        TypeCase{R"({"text":"x OSVARA_TASK_RESULT_JSON: {}","type":"text"})", MessageType::notify},
        TypeCase{R"({"content":"OSVARA_TASK_RESULT_JSON:{}"})", MessageType::notify},
        TypeCase{R"({"content":{"text":"OSVARA_TASK_RESULT_JSON:{}"}})", MessageType::notify},
        TypeCase{R"({"role":"user","content":"OSVARA_TASK_RESULT_JSON:{}"})", MessageType::text},
        TypeCase{R"({"sender":" USER ","content":"OSVARA_TASK_RESULT_JSON:{}"})", MessageType::text},
        TypeCase{R"({"agentType":"user_echo","text":"OSVARA_TASK_RESULT_JSON:"})", MessageType::text},
        TypeCase{R"({"agentType":" Assistant_Thinking "})", MessageType::thinking},
        TypeCase{R"({"agentType":"notify_summary","type":"audio"})", MessageType::notify},
        TypeCase{R"({"agentType":"tool_notify"})", MessageType::notify},
        TypeCase{R"({"agentType":"scheduled_result"})", MessageType::notify},
        TypeCase{R"({"agentType":"compaction_summary"})", MessageType::compaction},
        TypeCase{R"({"type":"image"})", MessageType::image},
        TypeCase{R"({"kind":"video"})", MessageType::video},
        TypeCase{R"({"type":null,"kind":"file"})", MessageType::file},
        TypeCase{R"({"type":"Image"})", MessageType::text},
        TypeCase{R"({"role":"compactionSummary"})", MessageType::compaction},
        TypeCase{R"({"role":"notifySummary"})", MessageType::notify},
        TypeCase{R"({"content":[{"type":"text"},{"type":"thinking"}]})", MessageType::thinking},
        TypeCase{R"({"content":["thinking"]})", MessageType::text}, TypeCase{R"({})", MessageType::text}));

TEST(MessageRecordReader, SenderFallsBackToRoleAndAgentType)
{
    for (const RecordStrictness strictness : bothStrictnesses) {
        // Upper case does not match a sender, and agent is the result when nothing else helps.
        EXPECT_EQ(read(R"({"sender":"USER"})", strictness).sender, MessageSender::agent);
        // The failed sender lets the role decide, whereas in the next check a valid sender hides
        // the role.
        EXPECT_EQ(read(R"({"sender":"USER","role":"user"})", strictness).sender, MessageSender::user);
        EXPECT_EQ(read(R"({"sender":"agent","role":"user"})", strictness).sender, MessageSender::agent);
        EXPECT_EQ(read(R"({"role":"User"})", strictness).sender, MessageSender::agent);
        // Unlike sender and role, agentType is trimmed and its case ignored before it is compared.
        EXPECT_EQ(read(R"({"agentType":" User_Text "})", strictness).sender, MessageSender::user);
        // Starting with the letters "user" is not enough: "user_text" counts as a user row and
        // "username" does not.
        EXPECT_EQ(read(R"({"agentType":"username"})", strictness).sender, MessageSender::agent);
        // An event belongs to the agent even if its role says user.
        EXPECT_EQ(read(R"({"kind":"event","role":"user"})", strictness).sender, MessageSender::agent);
    }
}

TEST(MessageRecordReader, ConversationIdAliases)
{
    for (const RecordStrictness strictness : bothStrictnesses) {
        // A blank id is skipped and the search goes on to the nested object.
        EXPECT_EQ(read(R"({"conversationId":" ","conversation":{"_id":"c"}})", strictness).conversationId,
                  u"c"_s);
        // Null is skipped too, and the number 7 is stored as the text "7".
        EXPECT_EQ(read(R"({"conversationId":null,"conversation_id":7})", strictness).conversationId, u"7"_s);
        EXPECT_EQ(read(R"({"conversation":{"id":"a","_id":"b"}})", strictness).conversationId, u"a"_s);
        // When the last candidate is blank as well, the field stays empty instead of holding a
        // blank string.
        EXPECT_EQ(read(R"({"conversation":{"id":" "}})", strictness).conversationId, std::nullopt);
        EXPECT_EQ(read(R"({"text":"x"})", strictness).conversationId, std::nullopt);
    }
    // Only a realtime row may name its conversation by a bare id.
    EXPECT_EQ(read(R"({"conversation":" c "})", RecordStrictness::strict).conversationId, std::nullopt);
    // The lenient read also trims the bare id.
    EXPECT_EQ(read(R"({"conversation":" c "})", RecordStrictness::lenient).conversationId, u"c"_s);
}

TEST(MessageRecordReader, ToolNotifyRowsAreTranscript)
{
    // The given row kind and durability describe an ordinary activity row and both must yield to
    // agentType tool_notify.
    const auto m = read(R"({"_id":"n","agentType":"tool_notify","rowKind":"transcript.assistant",
        "durability":"activity","tool_name":" grep ","toolCallId":"tc","content":"done"})");
    EXPECT_EQ(m.rowKind, u"transcript.tool.completed"_s);
    EXPECT_EQ(m.durability, u"transcript"_s);
    // Filled in by the reader, since the row has no event type of its own.
    EXPECT_EQ(m.content.metadata.value(u"eventType"_s).toString(), u"tool.execution.completed"_s);
    EXPECT_EQ(m.content.metadata.value(u"toolName"_s).toString(), u"grep"_s);
    EXPECT_EQ(m.content.metadata.value(u"toolCallId"_s).toString(), u"tc"_s);
    // This row has no agentType; its row kind is enough, and the eventType it already carries is
    // preserved.
    const auto kept = read(R"({"_id":"n","rowKind":"transcript.tool.completed",
        "metadata":{"eventType":"custom"}})");
    EXPECT_EQ(kept.content.metadata.value(u"eventType"_s).toString(), u"custom"_s);
    // A row kind under activity is not overwritten by tool_notify, in contrast to the
    // transcript.assistant row above.
    EXPECT_EQ(read(R"({"agentType":"tool_notify","rowKind":"activity.x"})").rowKind, u"activity.x"_s);
}

TEST(MessageRecordReader, UserToolEventsGetNothingFromTheirType)
{
    // The type begins with tool.user, so the call id "c" is not used for the row id and no row
    // kind, durability or label is derived.
    const ChatMessage m =
        read(R"({"kind":"event","type":"tool.user.input","_id":"u","payload":{"toolCallId":"c"}})");
    EXPECT_EQ(m.id, u"u"_s);
    EXPECT_EQ(m.rowKind, std::nullopt);
    EXPECT_EQ(m.durability, std::nullopt);
    EXPECT_EQ(m.content.text, QString());
}

TEST(MessageRecordReader, ToolNameFromPayloadShapes)
{
    for (const RecordStrictness strictness : bothStrictnesses) {
        // An object with a name and, below, a plain string are both accepted as the tool.
        EXPECT_EQ(read(R"({"kind":"event","payload":{"tool":{"name":" web "}}})", strictness).toolName,
                  u"web"_s);
        EXPECT_EQ(read(R"({"kind":"event","rawPayload":{"tool":"raw"}})", strictness).toolName, u"raw"_s);
        // The payload counts only for events, so this row has no tool name.
        EXPECT_EQ(read(R"({"payload":{"toolName":"x"}})", strictness).toolName, std::nullopt);
        // Blank and null differ here: a blank toolName stops the search, while null in the next
        // check lets tool_name supply "b".
        EXPECT_EQ(read(R"({"toolName":"  ","tool_name":"b"})", strictness).toolName, std::nullopt);
        EXPECT_EQ(read(R"({"toolName":null,"tool_name":"b"})", strictness).toolName, u"b"_s);
        EXPECT_EQ(read(R"({"toolName":" grep "})", strictness).toolName, u"grep"_s);
    }
}

TEST(MessageRecordReader, RowAttachmentsMergeWithContentAttachments)
{
    // Five entries can be read as attachments by shape, but three of them are the same x/f and one
    // has only a kind. The number 7 is no entry at all. Two attachments remain.
    const char *row = R"({"_id":"a",
        "content":{"text":"t","attachments":[{"attachmentId":"x","fileName":"f"},{"attachmentId":"x","fileName":"f"}]},
        "attachments":[{"attachmentId":"x","fileName":"f","caption":"dup"},{"kind":"image"},{"url":"https://u"},7]})";
    for (const RecordStrictness strictness : bothStrictnesses) {
        const ChatMessage m = read(row, strictness);
        // Both levels give the same order here, because x/f is on the row as well as in the
        // content and the url is only on the row.
        EXPECT_EQ(m.content.attachments, (QStringList{u"osvara-attachment://x/f"_s, u"https://u"_s}));
        // Stops the test on a wrong size, since the checks below index into the list.
        ASSERT_EQ(m.content.attachmentItems.size(), 2);
        // The copy in the content is the one kept, so the caption on the row's copy does not
        // appear, under either level.
        EXPECT_FALSE(m.content.attachmentItems[0].caption.has_value());
        EXPECT_EQ(m.content.attachmentItems[1].url, u"https://u"_s);
    }
    // A stored record lists the content's own locators first, a realtime row its own.
    const char *both = R"({"content":{"text":"t","attachments":[{"url":"https://content"}]},
        "attachments":[{"url":"https://row"}]})";
    // Each side has a locator the other lacks, so this pair of checks shows the order plainly.
    EXPECT_EQ(read(both, RecordStrictness::strict).content.attachments,
              (QStringList{u"https://content"_s, u"https://row"_s}));
    EXPECT_EQ(read(both, RecordStrictness::lenient).content.attachments,
              (QStringList{u"https://row"_s, u"https://content"_s}));
}

TEST(MessageRecordReader, OnlyAStoredRecordMergesItsMetadataIntoTheContent)
{
    // The content and the row each carry metadata with a different key, which makes a merge
    // visible.
    const char *row = R"({"content":{"text":"t","metadata":{"k":1}},"metadata":{"scheduledTaskId":"t"}})";
    const ChatMessage stored = read(row, RecordStrictness::strict);
    const ChatMessage realtime = read(row, RecordStrictness::lenient);
    // Both levels still parse the row's metadata into its own record; they differ only in whether
    // it is also copied into the content.
    EXPECT_EQ(stored.metadata->scheduledTaskId, u"t"_s);
    EXPECT_EQ(realtime.metadata->scheduledTaskId, u"t"_s);
    EXPECT_TRUE(stored.content.metadata.contains(u"scheduledTaskId"_s));
    EXPECT_FALSE(realtime.content.metadata.contains(u"scheduledTaskId"_s));
    // What the content brought itself is kept without the merge.
    EXPECT_TRUE(realtime.content.metadata.contains(u"k"_s));
}

// One row with the instant expected from each level, in milliseconds since 1970.
struct DateCase {
    const char *row;
    std::optional<qint64> strictMs; // nothing: absent; failing rows are in the record failures
    // Empty when the lenient read finds no usable date; that read must still succeed.
    std::optional<qint64> lenientMs;
};

class RecordDates : public ::testing::TestWithParam<DateCase> {};

TEST_P(RecordDates, FollowTheStrictness)
{
    const osvara::core::JsonObject row = obj(GetParam().row);
    // Called directly and not through the helper, because for some rows a strict failure is the
    // expected outcome and the helper would report it.
    const auto strict = MessageRecordReader::read(row, RecordStrictness::strict);
    if (strict.hasValue()) {
        // One column serves both fields: createdAt is compared when set, otherwise
        // streamStartedAt. This works because no table row sets both.
        const auto &at = strict->createdAt ? strict->createdAt : strict->streamStartedAt;
        EXPECT_EQ(at ? std::optional<qint64>(at->millisecondsSinceEpoch()) : std::nullopt,
                  GetParam().strictMs)
            << GetParam().row;
    } else {
        // A strict read that fails must match an empty expectation, so a row that should give a
        // date cannot slip through as an error.
        EXPECT_FALSE(GetParam().strictMs) << GetParam().row;
    }
    // The lenient read goes through the helper, so an error here counts as a test failure.
    const ChatMessage lenient = read(row, RecordStrictness::lenient);
    const auto &at = lenient.createdAt ? lenient.createdAt : lenient.streamStartedAt;
    EXPECT_EQ(at ? std::optional<qint64>(at->millisecondsSinceEpoch()) : std::nullopt, GetParam().lenientMs)
        << GetParam().row;
}

INSTANTIATE_TEST_SUITE_P(
    Table, RecordDates,
    ::testing::Values(DateCase{R"({"createdAt":"1970-01-01T00:00:01Z"})", 1000, 1000},
                      DateCase{R"({"createdAt":" 1970-01-01T00:00:01Z "})", std::nullopt, 1000},
                      DateCase{R"({"createdAt":1000})", std::nullopt, 1000},
                      DateCase{R"({"createdAt":"not a date"})", std::nullopt, std::nullopt},
                      DateCase{R"({"createdAt":true})", std::nullopt, std::nullopt},
                      DateCase{R"({"timestamp":1000})", std::nullopt, 1000},
                      DateCase{R"({"createdAt":null,"timestamp":"1970-01-01T00:00:02Z"})", std::nullopt,
                               2000},
                      DateCase{R"({"streamStartedAt":1000})", 1000, 1000},
                      DateCase{R"({"streamStartedAt":1000.7})", 1000, 1000},
                      DateCase{R"({"streamStartedAt":" 1000 "})", 1000, 1000},
                      DateCase{R"({"streamStartedAt":8640000000000001})", std::nullopt, std::nullopt},
                      DateCase{R"({"streamStartedAt":"soon"})", std::nullopt, std::nullopt}));

TEST(MessageRecordReader, RealtimeEnvelopeRules)
{
    const osvara::core::JsonArray two{osvara::core::JsonObject{{u"_id"_s, u"first"_s}},
                                      osvara::core::JsonObject{{u"_id"_s, u"second"_s}}};
    // Of a list, the first element is used and the rest are left aside.
    EXPECT_EQ(readRealtime(two).id, u"first"_s);
    // An empty list and a plain string hold no row, so the result is empty and not an empty
    // object.
    EXPECT_FALSE(MessageRecordReader::unwrapRealtimeEnvelope(osvara::core::JsonArray()));
    EXPECT_FALSE(MessageRecordReader::unwrapRealtimeEnvelope(osvara::core::JsonValue(u"x"_s)));
    // An envelope has its row under payload and may carry routing fields beside it.
    const osvara::core::JsonObject routed{{u"conversationId"_s, u"env"_s},
                                          {u"status"_s, u"failed"_s},
                                          {u"payload"_s, osvara::core::JsonObject{{u"_id"_s, u"m"_s}}}};
    const ChatMessage fromEnvelope = readRealtime(routed);
    // The inner row names no conversation, so the envelope's id is carried over to it.
    EXPECT_EQ(fromEnvelope.conversationId, u"env"_s);
    EXPECT_FALSE(fromEnvelope.status); // read from the inner map only
    // The inner row has conversationId set to null and the real id under the underscore key.
    const osvara::core::JsonObject nullKept{
        {u"conversationId"_s, u"env"_s},
        {u"payload"_s, osvara::core::JsonObject{{u"_id"_s, u"m"_s},
                                                {u"conversationId"_s, osvara::core::JsonValue(nullptr)},
                                                {u"conversation_id"_s, u"snake"_s}}}};
    // The envelope's "env" must not fill the null. The reader passes over the null and finds
    // "snake" in the inner row.
    EXPECT_EQ(readRealtime(nullKept).conversationId, u"snake"_s);
    // A payload that is text is not an inner row, so the object is taken as the row itself and
    // comes back unchanged.
    const osvara::core::JsonObject flat{{u"_id"_s, u"m"_s}, {u"payload"_s, u"text"_s}};
    EXPECT_EQ(MessageRecordReader::unwrapRealtimeEnvelope(flat), flat);
}

TEST(MessageRecordReader, IdlessRowsGetDistinctIdsAndNoInventedTime)
{
    for (const RecordStrictness strictness : bothStrictnesses) {
        // Two reads of identical text, to show that the made-up id does not depend on the row's
        // content.
        const ChatMessage a = read(R"({"text":"a"})", strictness);
        const ChatMessage b = read(R"({"text":"a"})", strictness);
        EXPECT_NE(a.id, b.id);
        EXPECT_FALSE(a.id.isEmpty());
        // A missing date stays missing; the reader does not put in the current time.
        EXPECT_FALSE(a.createdAt.has_value());
        EXPECT_FALSE(a.updatedAt.has_value());
    }
}

TEST(MessageRecordReader, RealtimePhaseFeedbackStatus)
{
    // Padding and upper case are removed from phase and feedback before they are matched.
    const ChatMessage row = readRealtime(osvara::core::JsonObject{
        {u"phase"_s, u"  FINAL_ANSWER "_s}, {u"feedback"_s, u"GOOD"_s}, {u"status"_s, u"streaming"_s}});
    EXPECT_EQ(row.phase, u"final_answer"_s);
    EXPECT_EQ(row.feedback, u"good"_s);
    // The word "streaming" is not a message status. It sets the flag and leaves the status empty,
    // whereas "delivered" below does the opposite.
    EXPECT_TRUE(row.isStreaming);
    EXPECT_FALSE(row.status);
    // An unknown phase is dropped and not passed on as text.
    EXPECT_FALSE(readRealtime(osvara::core::JsonObject{{u"phase"_s, u"draft"_s}}).phase);
    const ChatMessage delivered = readRealtime(osvara::core::JsonObject{{u"status"_s, u"delivered"_s}});
    EXPECT_EQ(delivered.status, MessageStatus::delivered);
    EXPECT_FALSE(delivered.isStreaming);
}

TEST(MessageRecordReader, RealtimeAttachmentsGetStableLocators)
{
    // The four entries cover an id with a name, an id without a name, a name without an id, and a
    // repeat of the first.
    const osvara::core::JsonArray attachments{
        osvara::core::JsonObject{{u"attachmentId"_s, u"a1"_s}, {u"fileName"_s, u"my plan.pdf"_s}},
        osvara::core::JsonObject{{u"attachmentId"_s, u"a2"_s}},
        osvara::core::JsonObject{{u"fileName"_s, u"  loose.txt "_s}},
        osvara::core::JsonObject{{u"attachmentId"_s, u"a1"_s}, {u"fileName"_s, u"my plan.pdf"_s}}};
    const ChatMessage row = readRealtime(osvara::core::JsonObject{{u"attachments"_s, attachments}});
    // The space in "my plan.pdf" is encoded as %20 within the locator. A missing name becomes
    // "attachment", and without an id the trimmed file name is itself the locator.
    EXPECT_EQ(row.content.attachments, (QStringList{u"osvara-attachment://a1/my%20plan.pdf"_s,
                                                    u"osvara-attachment://a2/attachment"_s, u"loose.txt"_s}));
    // Four entries give three, since the repeat has the same locator as the first.
    EXPECT_EQ(row.content.attachmentItems.size(), 3);
}

TEST(MessageRecordReader, RealtimeToolNotifyAndScheduledResults)
{
    // Only the agentType and tool name are given, so row kind, durability, type and event type
    // must all be derived.
    const ChatMessage tool = readRealtime(
        osvara::core::JsonObject{{u"agentType"_s, u"tool_notify"_s}, {u"toolName"_s, u" grep "_s}});
    EXPECT_EQ(tool.rowKind, u"transcript.tool.completed"_s);
    EXPECT_EQ(tool.durability, u"transcript"_s);
    EXPECT_EQ(tool.type, MessageType::notify);
    EXPECT_EQ(tool.content.metadata.value(u"eventType"_s).toString(), u"tool.execution.completed"_s);
    EXPECT_EQ(tool.content.metadata.value(u"toolName"_s).toString(), u"grep"_s);
    // The marker stands in the middle of the text, as it would when somebody quotes a result.
    const QString quote = u"see OSVARA_TASK_RESULT_JSON: {}"_s;
    // A user's quote stays ordinary text; the same words without a user role are a notification,
    // as the next check shows.
    EXPECT_EQ(readRealtime(osvara::core::JsonObject{{u"role"_s, u"user"_s}, {u"text"_s, quote}}).type,
              MessageType::text);
    EXPECT_EQ(readRealtime(osvara::core::JsonObject{{u"text"_s, quote}}).type, MessageType::notify);
    EXPECT_EQ(readRealtime(osvara::core::JsonObject{{u"role"_s, u"user"_s}}).sender, MessageSender::user);
}

TEST(MessageRecordReader, AMistypedFieldFailsOnlyAStoredRecord)
{
    // Apart from _id and channel, each field has a type or text the strict read may refuse.
    const osvara::core::JsonObject row =
        obj(R"({"_id":"m","userId":5,"status":true,"channel":"whatsapp","__v":"2",
        "metadata":"x","createdAt":"yesterday"})");
    // One error ends the whole strict read; no partly filled message is returned.
    EXPECT_FALSE(MessageRecordReader::read(row, RecordStrictness::strict).hasValue());
    const ChatMessage m = read(row, RecordStrictness::lenient);
    EXPECT_EQ(m.id, u"m"_s);
    // Converted from the number 5, while the status, version, metadata and date below cannot be
    // used and are left empty.
    EXPECT_EQ(m.userId, u"5"_s);
    EXPECT_FALSE(m.status);
    // A good field is still read among the bad ones.
    EXPECT_EQ(m.channel, MessageChannel::whatsapp);
    EXPECT_FALSE(m.documentVersion);
    EXPECT_FALSE(m.metadata);
    EXPECT_FALSE(m.createdAt);
    // An unreadable nested record ends the realtime row too.
    const osvara::core::JsonObject bad{{u"_id"_s, u"m"_s},
                                       {u"metadata"_s, osvara::core::JsonObject{{u"timestamp"_s, 5}}}};
    // Metadata that is text was simply ignored above, but here it is an object, so it is parsed,
    // and its numeric timestamp is an error that the lenient level passes on.
    EXPECT_FALSE(MessageRecordReader::read(bad, RecordStrictness::lenient).hasValue());
}

TEST(MessageRecordReader, InsertionOrderIsReadFromStoredRecordsOnly)
{
    const char *row = R"({"_id":"a","streamInsertionOrder":3})";
    // The same row is read twice: the stored read takes the 3, the realtime read leaves the field
    // empty even though the key is present.
    EXPECT_EQ(read(row, RecordStrictness::strict).streamInsertionOrder, 3);
    EXPECT_EQ(read(row, RecordStrictness::lenient).streamInsertionOrder, std::nullopt);
}

TEST(MessageRecordReader, RowsShareTheShortTextsTheyRepeat)
{
    // The two rows differ only in _id, so each shared field has the same text in both but is
    // parsed from separate JSON.
    const char *first = R"({"_id":"a","conversationId":"conv-4b1f","userId":"user-9","phase":"commentary",
        "agentRuntimeEpoch":"epoch-3","agentType":"assistant_thinking","toolName":"read_file",
        "rowKind":"activity.tool","durability":"activity","toolCallId":"call-1",
        "clientMessageId":"client-1","content":{"text":"Reading a"}})";
    const char *second = R"({"_id":"b","conversationId":"conv-4b1f","userId":"user-9","phase":"commentary",
        "agentRuntimeEpoch":"epoch-3","agentType":"assistant_thinking","toolName":"read_file",
        "rowKind":"activity.tool","durability":"activity","toolCallId":"call-1",
        "clientMessageId":"client-1","content":{"text":"Reading a"}})";
    for (RecordStrictness strictness : bothStrictnesses) {
        // Both messages stay alive through the comparison. Otherwise a freed buffer could be
        // reused, and equal addresses would prove nothing.
        const ChatMessage a = read(first, strictness);
        const ChatMessage b = read(second, strictness);
        // Pointers to members let one loop check all the shared fields. They must have the same
        // optional string type to fit in this list.
        for (const auto field : {&ChatMessage::conversationId, &ChatMessage::userId, &ChatMessage::phase,
                                 &ChatMessage::agentRuntimeEpoch, &ChatMessage::agentType,
                                 &ChatMessage::toolName, &ChatMessage::rowKind, &ChatMessage::durability}) {
            // Both optionals are dereferenced next, so an absent field has to stop the test.
            ASSERT_TRUE(a.*field && b.*field) << nameOf(strictness);
            EXPECT_EQ(*(a.*field), *(b.*field));
            // Equal text is not enough: constData gives the address of the characters, and equal
            // addresses mean both strings use one buffer, which QString's implicit sharing allows.
            // It also does not detach, so the check itself makes no copy.
            EXPECT_EQ((a.*field)->constData(), (b.*field)->constData())
                << (a.*field)->toStdString() << " is held twice";
        }
        // Sharing must not change what a field says, so a few values are compared with the text in
        // the rows.
        EXPECT_EQ(a.conversationId, u"conv-4b1f"_s);
        EXPECT_EQ(a.rowKind, u"activity.tool"_s);
        EXPECT_EQ(a.toolName, u"read_file"_s);
        // Ids and texts are the rows' own.
        EXPECT_NE(a.clientMessageId->constData(), b.clientMessageId->constData());
        // Equal in value; whether the two buffers are shared is not checked for this id.
        EXPECT_EQ(a.toolCallId, b.toolCallId);
    }
}

TEST(TimelineEventPayload, ReadsRealtimeEvents)
{
    // No event comes from a value that is not an object, nor from one whose conversation id is
    // blank or missing.
    EXPECT_FALSE(TimelineEventPayload::fromDynamic(osvara::core::JsonValue(u"x"_s)).has_value());
    EXPECT_FALSE(TimelineEventPayload::fromDynamic(parseJson(R"({"conversationId":"   "})")).has_value());
    EXPECT_FALSE(TimelineEventPayload::fromDynamic(parseJson(R"({"id":"e"})")).has_value());
    // Text fields are trimmed, "12" is read as a number, and a blank messageId becomes absent.
    const auto e = TimelineEventPayload::fromDynamic(
        parseJson(R"({"conversationId":" c ","id":" e ","type":" Tool.Started ",
        "messageId":"  ","agentRuntimeEpoch":" 3 ","agentEventSeq":"12","payload":{"a":1},"rawPayload":[1],
        "createdAt":"2024-05-06T07:08:09Z","updatedAt":1714979289000})"));
    ASSERT_TRUE(e.has_value());
    EXPECT_EQ(e->conversationId, u"c"_s);
    EXPECT_EQ(e->id, u"e"_s);
    // The spaces go but the capitals stay.
    EXPECT_EQ(e->type, u"Tool.Started"_s);
    EXPECT_EQ(e->messageId, std::nullopt);
    EXPECT_EQ(e->agentRuntimeEpoch, u"3"_s);
    EXPECT_EQ(e->agentEventSeq, 12);
    EXPECT_EQ(e->payload.value(u"a"_s).toInteger(), 1);
    // The list [1] does not count as a payload object and leaves rawPayload empty.
    EXPECT_TRUE(e->rawPayload.isEmpty());
    ASSERT_TRUE(e->createdAt.has_value());
    EXPECT_EQ(e->createdAt->toIso8601(), u"2024-05-06T07:08:09.000Z"_s);
    // Milliseconds are not accepted as a date here, unlike createdAt in a lenient message row, so
    // this field is empty while the text date above is read.
    EXPECT_FALSE(e->updatedAt.has_value());
    // The number 1 is good enough as a conversation id, and the counter may be a number as well as
    // text.
    EXPECT_EQ(TimelineEventPayload::fromDynamic(parseJson(R"({"conversationId":1,"agentEventSeq":5})"))
                  ->agentEventSeq,
              5);
    // The counter must be whole: 5.5 leaves it empty, but the event itself is still returned.
    EXPECT_EQ(TimelineEventPayload::fromDynamic(parseJson(R"({"conversationId":1,"agentEventSeq":5.5})"))
                  ->agentEventSeq,
              std::nullopt);
}
