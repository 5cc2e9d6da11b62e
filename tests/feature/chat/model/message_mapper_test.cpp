/*
 * Checks how loosely shaped chat rows, given as JSON text, become messages, both through whole
 * ChatMessage parsing and through single MessageMapper lookups. Tables of rows cover the lookups
 * with many cases, and each prints its row when it fails. The lookups share a few habits: fields
 * have several aliases tried in a fixed order, text is usually trimmed, and event rows draw on
 * their payload or rawPayload. Timeline event payloads are read on their own at the end, with
 * rules of their own for dates and counters.
 */
#include "chat_model_test_support.h"
#include "feature/chat/model/chat_message.h"
#include "feature/chat/model/message_mapper.h"
#include "feature/chat/model/timeline_event_payload.h"

using namespace osvara::chat;
using namespace osvara::chat::test;
using namespace Qt::StringLiterals;

TEST(MessageMapper, ToolEventsOfOneCallCollapseIntoOneRow)
{
    const auto started =
        ChatMessage::fromJson(obj(R"({"kind":"event","type":"tool.started","conversationId":"k",
        "_id":"e1","payload":{"toolCallId":"c1","toolName":"Search"}})"))
            .value();
    // The second event differs in the case of kind and type, in its own _id and in using
    // rawPayload instead of payload. None of this may keep it from landing on the same row as the
    // first.
    const auto completed =
        ChatMessage::fromJson(obj(R"({"kind":"Event","type":"TOOL.COMPLETED","conversationId":"k",
        "_id":"e2","rawPayload":{"toolCallId":"c1","toolName":"Search"}})"))
            .value();
    // The id is built as "tool-", the conversation id, "-" and the call id. With k and c1 both
    // events get "tool-k-c1", and their own ids e1 and e2 are set aside, so a list keyed by id
    // holds one row for the call.
    EXPECT_EQ(started.id, u"tool-k-c1"_s);
    EXPECT_EQ(completed.id, u"tool-k-c1"_s);
    // A running step is activity and a finished one is transcript, so the same row id changes its
    // durability when the call completes.
    EXPECT_EQ(started.rowKind, u"activity.tool.started"_s);
    EXPECT_EQ(started.durability, u"activity"_s);
    EXPECT_EQ(completed.rowKind, u"transcript.tool.completed"_s);
    EXPECT_EQ(completed.durability, u"transcript"_s);
    EXPECT_EQ(started.content.text, u"Running Search..."_s);
    EXPECT_EQ(completed.content.text, u"Search completed."_s);
    // The same id must come out when the conversation is a nested object and the call id has
    // another key and stray spaces. The type tool.output maps to the progress row kind.
    const auto progress =
        ChatMessage::fromJson(obj(R"({"kind":"event","type":"tool.output","conversation":{"_id":"k"},
        "payload":{"callId":" c1 "}})"))
            .value();
    EXPECT_EQ(progress.id, u"tool-k-c1"_s);
    EXPECT_EQ(progress.rowKind, u"activity.tool.progress"_s);
}

// One JSON row and the message id it must yield.
struct StableIdCase {
    const char *row;
    QString id;
};

class StableIds : public ::testing::TestWithParam<StableIdCase> {};

TEST_P(StableIds, FollowTheCallId)
{
    EXPECT_EQ(MessageMapper::messageIdFromJson(obj(GetParam().row)), GetParam().id) << GetParam().row;
}

// The call id wins over the row's own id, and a missing or blank conversation id is replaced by
// "noconversation". With no usable call id, as in {} or "  ", the row keeps its own _id or id.
// Types under tool.user and rows whose kind is not event also keep their own id. In the last row
// toolCallId "a" from rawPayload beats callId "b" from payload, which gives "tool-k2-a".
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

// A row without a kind, since the label is looked up from the type and payload alone.
struct LabelCase {
    const char *row;
    QString label;
};

class FallbackLabels : public ::testing::TestWithParam<LabelCase> {};

TEST_P(FallbackLabels, NameTheEvent)
{
    EXPECT_EQ(MessageMapper::fallbackTimelineEventLabel(obj(GetParam().row)), GetParam().label)
        << GetParam().row;
}

// The tool name is put into the sentence when there is one, and a general wording is used
// otherwise: "Search" gives "Running Search...", no name gives "Running tool...". A tool type with
// no sentence of its own, such as tool.delta, shows just the name or nothing. Types are trimmed
// and lowercased before the match, which is why Context.Compaction appears in lower case in its
// status text. A missing and a blank type end in the same sentence.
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

TEST(MessageMapper, PayloadTextWinsOverTheLabel)
{
    // The summary is trimmed and used as the text, so the fixed approval sentence appears only
    // when the payload has no text. The payload's id serves as toolCallId here, while approvalId
    // has a key of its own.
    const auto m = ChatMessage::fromJson(obj(R"({"kind":"event","type":"approval.requested",
        "payload":{"summary":"  Approve deploy?  ","approvalId":"ap","id":"x"}})"))
                       .value();
    EXPECT_EQ(m.content.text, u"Approve deploy?"_s);
    EXPECT_EQ(m.content.metadata.value(u"eventType"_s).toString(), u"approval.requested"_s);
    EXPECT_EQ(m.content.metadata.value(u"approvalId"_s).toString(), u"ap"_s);
    EXPECT_EQ(m.content.metadata.value(u"toolCallId"_s).toString(), u"x"_s);
    EXPECT_EQ(m.type, MessageType::notify);
    // With a single id in the payload, that id fills both approvalId and toolCallId.
    const auto noTool =
        ChatMessage::fromJson(obj(R"({"kind":"event","type":"Approval.Requested","payload":{"id":"i"}})"))
            .value();
    // The label is matched without regard to case, but the metadata keeps the type as it was
    // written.
    EXPECT_EQ(noTool.content.metadata.value(u"eventType"_s).toString(), u"Approval.Requested"_s);
    EXPECT_EQ(noTool.content.metadata.value(u"approvalId"_s).toString(), u"i"_s);
    EXPECT_EQ(noTool.content.metadata.value(u"toolCallId"_s).toString(), u"i"_s);
    EXPECT_EQ(noTool.content.text, u"Your approval is needed to continue."_s);
    // An unknown tool name leaves the key out altogether, so contains() can be used to tell
    // whether there is one.
    EXPECT_FALSE(noTool.content.metadata.contains(u"toolName"_s));
}

// One JSON row and the message type that the first matching rule gives it.
struct TypeCase {
    const char *row;
    MessageType type;
};

class RowTypes : public ::testing::TestWithParam<TypeCase> {};

TEST_P(RowTypes, FirstRuleThatApplies)
{
    EXPECT_EQ(MessageMapper::typeFromJson(obj(GetParam().row)), GetParam().type) << GetParam().row;
}

// Rows are grouped by the rule they reach. Events are judged by their type and end as notify when
// it names neither thinking nor compaction. The task result marker comes next and beats a plain
// type of text, but not when role, sender or agentType shows a user row. Then agentType decides,
// trimmed and without regard to case, so notify_summary wins over audio. An exact type or kind
// follows, where "Image" fails on its capital. A role, or a content part that is an object of type
// thinking, can still decide; otherwise the row is text.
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

TEST(MessageMapper, SenderFallsBackToRole)
{
    // Sender names are matched exactly, so "USER" is not a sender and, with no role to fall back
    // on, the result is agent.
    EXPECT_EQ(MessageMapper::senderFromJson(obj(R"({"sender":"USER"})")), MessageSender::agent);
    // The unreadable sender is passed over and the role is read in its place.
    EXPECT_EQ(MessageMapper::senderFromJson(obj(R"({"sender":"USER","role":"user"})")), MessageSender::user);
    // A readable sender settles the matter, even when the role disagrees.
    EXPECT_EQ(MessageMapper::senderFromJson(obj(R"({"sender":"agent","role":"user"})")),
              MessageSender::agent);
    EXPECT_EQ(MessageMapper::senderFromJson(obj(R"({"role":"User"})")), MessageSender::agent);
}

TEST(MessageMapper, ConversationIdAliases)
{
    // A blank alias does not stop the search, so the nested conversation object is still reached.
    EXPECT_EQ(
        MessageMapper::conversationIdFromJson(obj(R"({"conversationId":" ","conversation":{"_id":"c"}})")),
        u"c"_s);
    // Null is passed over as well, and a number is turned into text: 7 becomes "7".
    EXPECT_EQ(MessageMapper::conversationIdFromJson(obj(R"({"conversationId":null,"conversation_id":7})")),
              u"7"_s);
    // Inside the conversation object, id is tried before _id.
    EXPECT_EQ(MessageMapper::conversationIdFromJson(obj(R"({"conversation":{"id":"a","_id":"b"}})")), u"a"_s);
    // A bare string is not taken as a conversation here; the id must sit inside an object.
    EXPECT_EQ(MessageMapper::conversationIdFromJson(obj(R"({"conversation":"c"})")), std::nullopt);
}

TEST(MessageMapper, ToolNotifyRowsAreTranscript)
{
    // The agentType tool_notify overrides both the given transcript.assistant row kind and the
    // given activity durability, so a finished tool step is kept as transcript.
    const auto m =
        ChatMessage::fromJson(obj(R"({"_id":"n","agentType":"tool_notify","rowKind":"transcript.assistant",
        "durability":"activity","tool_name":" grep ","toolCallId":"tc","content":"done"})"))
            .value();
    EXPECT_EQ(m.rowKind, u"transcript.tool.completed"_s);
    EXPECT_EQ(m.durability, u"transcript"_s);
    // The row names no event type, so one is filled in for it, next to the trimmed tool name.
    EXPECT_EQ(m.content.metadata.value(u"eventType"_s).toString(), u"tool.execution.completed"_s);
    EXPECT_EQ(m.content.metadata.value(u"toolName"_s).toString(), u"grep"_s);
    EXPECT_EQ(m.content.metadata.value(u"toolCallId"_s).toString(), u"tc"_s);
    // The row kind alone marks this as a finished tool step, but an eventType already in the
    // metadata is kept and not replaced by the filled-in one.
    const auto kept = ChatMessage::fromJson(obj(R"({"_id":"n","rowKind":"transcript.tool.completed",
        "metadata":{"eventType":"custom"}})"))
                          .value();
    EXPECT_EQ(kept.content.metadata.value(u"eventType"_s).toString(), u"custom"_s);
    // Not every row kind gives way to tool_notify: activity.x stays as it is, unlike
    // transcript.assistant above.
    EXPECT_EQ(MessageMapper::rowKindFromJson(obj(R"({"agentType":"tool_notify","rowKind":"activity.x"})")),
              u"activity.x"_s);
}

TEST(MessageMapper, UserToolEventsGetNothingFromTheirType)
{
    // Events under tool.user are left out of the tool rules even with a call id in the payload.
    // The id and label lookups answer with an empty string, while row kind and durability answer
    // with an empty optional.
    const JsonObject row = obj(R"({"kind":"event","type":"tool.user.input","payload":{"toolCallId":"c"}})");
    EXPECT_EQ(MessageMapper::stableToolTimelineEventId(row), QString());
    EXPECT_EQ(MessageMapper::rowKindFromJson(row), std::nullopt);
    EXPECT_EQ(MessageMapper::durabilityFromJson(row), std::nullopt);
    EXPECT_EQ(MessageMapper::fallbackTimelineEventLabel(row), QString());
}

TEST(MessageMapper, ToolNameFromPayloadShapes)
{
    // The tool may be an object with a name or a plain string, and the name is trimmed in both
    // payload shapes.
    EXPECT_EQ(MessageMapper::toolNameFromJson(obj(R"({"kind":"event","payload":{"tool":{"name":" web "}}})")),
              u"web"_s);
    EXPECT_EQ(MessageMapper::toolNameFromJson(obj(R"({"kind":"event","rawPayload":{"tool":"raw"}})")),
              u"raw"_s);
    // Without kind event the payload is not searched for a tool name.
    EXPECT_EQ(MessageMapper::toolNameFromJson(obj(R"({"payload":{"toolName":"x"}})")), std::nullopt);
    // A blank toolName ends the search with no name, although tool_name holds one. Only the null
    // in the next check lets the search go on to the second key.
    EXPECT_EQ(MessageMapper::toolNameFromJson(obj(R"({"toolName":"  ","tool_name":"b"})")), std::nullopt);
    EXPECT_EQ(MessageMapper::toolNameFromJson(obj(R"({"toolName":null,"tool_name":"b"})")), u"b"_s);
}

TEST(MessageMapper, RowAttachmentsMergeWithContentAttachments)
{
    // The same attachment x/f occurs three times, twice in the content and once on the row. The
    // entry with only a kind has nothing to locate it by, and 7 is not an object, so neither adds
    // anything.
    const auto m = ChatMessage::fromJson(obj(R"({"_id":"a",
        "content":{"text":"t","attachments":[{"attachmentId":"x","fileName":"f"},{"attachmentId":"x","fileName":"f"}]},
        "attachments":[{"attachmentId":"x","fileName":"f","caption":"dup"},{"kind":"image"},{"url":"https://u"},7]})"))
                       .value();
    // An attachment with an id gets a locator made from its id and file name; one with a url is
    // listed by that url.
    EXPECT_EQ(m.content.attachments, (QStringList{u"osvara-attachment://x/f"_s, u"https://u"_s}));
    // The second check indexes into the list, so a wrong size must stop the test here.
    ASSERT_EQ(m.content.attachmentItems.size(), 2);
    // The first of the equal entries is kept whole. The caption "dup" on the row's copy is not
    // merged into it.
    EXPECT_FALSE(m.content.attachmentItems[0].caption.has_value());
    EXPECT_EQ(m.content.attachmentItems[1].url, u"https://u"_s);
}

TEST(TimelineEventPayload, ReadsRealtimeEvents)
{
    // An event needs a conversation id: a value that is not an object, a blank id and a missing id
    // all give no event.
    EXPECT_FALSE(TimelineEventPayload::fromDynamic(JsonValue(u"x"_s)).has_value());
    EXPECT_FALSE(TimelineEventPayload::fromDynamic(parseJson(R"({"conversationId":"   "})")).has_value());
    EXPECT_FALSE(TimelineEventPayload::fromDynamic(parseJson(R"({"id":"e"})")).has_value());
    // One event holds most of the edge cases: padded text, a blank messageId, a counter given as
    // text, a rawPayload of the wrong shape and dates in two forms.
    const auto e = TimelineEventPayload::fromDynamic(
        parseJson(R"({"conversationId":" c ","id":" e ","type":" Tool.Started ",
        "messageId":"  ","agentRuntimeEpoch":" 3 ","agentEventSeq":"12","payload":{"a":1},"rawPayload":[1],
        "createdAt":"2024-05-06T07:08:09Z","updatedAt":1714979289000})"));
    ASSERT_TRUE(e.has_value());
    EXPECT_EQ(e->conversationId, u"c"_s);
    EXPECT_EQ(e->id, u"e"_s);
    // Trimmed but not lowercased, so code that compares types must deal with the case itself.
    EXPECT_EQ(e->type, u"Tool.Started"_s);
    EXPECT_EQ(e->messageId, std::nullopt);
    EXPECT_EQ(e->agentRuntimeEpoch, u"3"_s);
    EXPECT_EQ(e->agentEventSeq, 12);
    EXPECT_EQ(e->payload.value(u"a"_s).toInteger(), 1);
    // An array is not usable as a payload and becomes an empty object, without failing the event.
    EXPECT_TRUE(e->rawPayload.isEmpty());
    ASSERT_TRUE(e->createdAt.has_value());
    EXPECT_EQ(e->createdAt->toIso8601(), u"2024-05-06T07:08:09.000Z"_s);
    // The number is the same instant as createdAt, in milliseconds, yet a date is read here only
    // from text.
    EXPECT_FALSE(e->updatedAt.has_value());
    // A numeric conversation id is accepted too; without it there would be no event to read the
    // counter from.
    EXPECT_EQ(TimelineEventPayload::fromDynamic(parseJson(R"({"conversationId":1,"agentEventSeq":5})"))
                  ->agentEventSeq,
              5);
    // A fraction is not rounded. The counter is dropped and the rest of the event survives.
    EXPECT_EQ(TimelineEventPayload::fromDynamic(parseJson(R"({"conversationId":1,"agentEventSeq":5.5})"))
                  ->agentEventSeq,
              std::nullopt);
}
