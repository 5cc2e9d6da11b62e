/*
 * Follows chat messages from JSON rows to ChatMessage values and back. Rows go through
 * MessageRecordReader, which in strict mode refuses a row when certain fields have the wrong type,
 * and in lenient mode can read such a field as absent. The messages are then compared field by
 * field, written with toJson or changed with copyWith. Messages built directly show that copies
 * share their metadata and error details, yet a write to one never shows in the other. The closing
 * table runs each listed field through the same steps of setting, writing, copying and assigning.
 */
#include "chat_model_test_support.h"
#include "feature/chat/model/chat_message.h"
#include "feature/chat/model/message_normalizers.h"
#include "feature/chat/model/message_record_reader.h"

#include <functional>

using namespace osvara::chat;
using namespace osvara::chat::test;
using namespace Qt::StringLiterals;

namespace {
// Reads in strict mode and reports a refusal with the row and the error text. It then returns a
// default message so that the caller can carry on. EXPECT is used because the ASSERT macros return
// without a value and cannot be used in a function that returns one.
ChatMessage readMessage(const char *json)
{
    auto m = MessageRecordReader::read(obj(json), RecordStrictness::strict);
    EXPECT_TRUE(m.hasValue()) << json << (m.hasValue() ? "" : m.error().message.toStdString());
    return m.hasValue() ? m.value() : ChatMessage{};
}
} // namespace

TEST(ChatMessage, ReadsAStoredRow)
{
    // Several values carry outer spaces or capitals on purpose, to show which fields are cleaned
    // on reading and which are kept as sent.
    const ChatMessage m = readMessage(R"({
        "_id":"m1","conversationId":" c1 ","userId":"u1","sender":"user","type":"text","channel":"websocket",
        "content":{"text":"Hello","metadata":{"k":1}},"status":"sent","trigger":"user_message","whatsappMessageId":"w",
        "metadata":{"scheduledTaskId":"t","timestamp":"ts"},"createdAt":"2024-05-06T07:08:09.123456Z",
        "updatedAt":"2024-05-06T07:08:10Z","phase":" Final_Answer ","feedback":"GOOD","clientMessageId":" temp-1 ",
        "agentMessageId":"am","responseId":"r","agentStreamId":"s","agentStreamPartId":"sp","streamRevision":"7",
        "streamInsertionOrder":3,"agentRuntimeEpoch":5,"agentEventSeq":" 12 ","agentType":"x","__v":0,
        "errorDetails":{"type":"low_credits"}})");
    EXPECT_EQ(m.id, u"m1"_s);
    EXPECT_EQ(m.conversationId, u"c1"_s);
    EXPECT_EQ(m.userId, u"u1"_s);
    EXPECT_EQ(m.sender, MessageSender::user);
    EXPECT_EQ(m.type, MessageType::text);
    EXPECT_EQ(m.channel, MessageChannel::websocket);
    EXPECT_EQ(m.content.text, u"Hello"_s);
    EXPECT_EQ(m.status, MessageStatus::sent);
    // The row spells it user_message, while the client's own form is userMessage. Both spellings
    // lead to an enumerator.
    EXPECT_EQ(m.trigger, MessageTrigger::userMessage);
    EXPECT_EQ(m.whatsappMessageId, u"w"_s);
    ASSERT_TRUE(m.metadata.has_value());
    EXPECT_EQ(m.metadata->scheduledTaskId, u"t"_s);
    // The row's metadata is merged into the content's metadata as well.
    EXPECT_TRUE(m.content.metadata.contains(u"scheduledTaskId"_s));
    EXPECT_TRUE(m.content.metadata.contains(u"k"_s));
    EXPECT_EQ(m.createdAt->toIso8601(), u"2024-05-06T07:08:09.123456Z"_s);
    EXPECT_EQ(m.phase, u"final_answer"_s);
    EXPECT_EQ(m.feedback, u"good"_s);
    // Kept exactly as sent, spaces included, unlike the conversation id above, which is trimmed.
    EXPECT_EQ(m.clientMessageId, u" temp-1 "_s);
    // Each field has one type whatever the row used: the number 5 becomes a text here, while the
    // text "7" becomes an integer in streamRevision and " 12 " one in agentEventSeq.
    EXPECT_EQ(m.agentRuntimeEpoch, u"5"_s);
    EXPECT_EQ(m.streamRevision, 7);
    EXPECT_EQ(m.streamInsertionOrder, 3);
    EXPECT_EQ(m.agentEventSeq, 12);
    EXPECT_EQ(m.documentVersion, 0);
    ASSERT_TRUE(m.errorDetails.has_value());
    EXPECT_EQ(m.errorDetails->type, u"low_credits"_s);
    EXPECT_FALSE(m.isStreaming);
}

TEST(ChatMessage, ToolEventWithoutStatusOrTrigger)
{
    // A tool event carries no status, trigger or id, so the reader fills them in.
    const ChatMessage m = readMessage(R"({"kind":"event","type":"tool.started","conversationId":"k",
                                   "payload":{"toolCallId":"c1","toolName":"search"},"sender":"user"})");
    // The row says "user", but a tool event is attributed to the agent regardless.
    EXPECT_EQ(m.sender, MessageSender::agent);
    EXPECT_EQ(m.status, MessageStatus::delivered);
    EXPECT_EQ(m.trigger, MessageTrigger::agentResponse);
    // Built from the conversation id k and the tool call id c1.
    EXPECT_EQ(m.id, u"tool-k-c1"_s);
    EXPECT_EQ(m.type, MessageType::notify);
    EXPECT_EQ(m.toolCallId, u"c1"_s);
    EXPECT_EQ(m.toolName, u"search"_s);
    // The payload has no text of its own, so one is made from the tool name.
    EXPECT_EQ(m.content.text, u"Running search..."_s);
}

TEST(ChatMessage, StreamingStatusSetsTheFlagButNoStatus)
{
    // The status is matched after trimming and without regard to case. Streaming is not a
    // MessageStatus value, so it sets the flag and leaves the status absent.
    const ChatMessage m = readMessage(R"({"_id":"a","status":" Streaming "})");
    EXPECT_FALSE(m.status.has_value());
    EXPECT_TRUE(m.isStreaming);
    // Only a real boolean sets the flag, and the text "true" does not.
    EXPECT_FALSE(readMessage(R"({"_id":"a","isStreaming":"true"})").isStreaming);
    EXPECT_TRUE(readMessage(R"({"_id":"a","isStreaming":true})").isStreaming);
}

struct IntegerTextCase {
    // Raw JSON placed behind the streamRevision key, so texts need their own quotes.
    const char *value;
    std::optional<qint64> expected;
};

class StreamRevision : public ::testing::TestWithParam<IntegerTextCase> {};

TEST_P(StreamRevision, ReadsIntegerTextsOnly)
{
    // readMessage reports a refused row, so each case also shows that a bad revision leaves the
    // field absent without failing the strict row.
    const std::string json = std::string(R"({"_id":"a","streamRevision":)") + GetParam().value + "}";
    EXPECT_EQ(readMessage(json.c_str()).streamRevision, GetParam().expected) << GetParam().value;
}

// The form of the number decides, so 7.0 is refused although it is whole. Texts may also be
// hexadecimal: "0x10" gives 16.
INSTANTIATE_TEST_SUITE_P(
    Table, StreamRevision,
    ::testing::Values(IntegerTextCase{R"("7")", 7}, IntegerTextCase{"7", 7},
                      IntegerTextCase{R"("7.5")", std::nullopt}, IntegerTextCase{"7.0", std::nullopt},
                      IntegerTextCase{"true", std::nullopt}, IntegerTextCase{"null", std::nullopt},
                      IntegerTextCase{R"("0x10")", 16}, IntegerTextCase{"[7]", std::nullopt}));

TEST(ChatMessage, PhaseAndFeedbackNormalisers)
{
    // Outer spaces and case are ignored, and the result is the lower-case form. Anything outside
    // the known words gives nothing, so "final" is not accepted as short for final_answer.
    EXPECT_EQ(normalizePhase(osvara::core::JsonValue(u" Final_ANSWER "_s)), u"final_answer"_s);
    EXPECT_EQ(normalizePhase(osvara::core::JsonValue(u"commentary"_s)), u"commentary"_s);
    EXPECT_EQ(normalizePhase(osvara::core::JsonValue(u"PROVISIONAL"_s)), u"provisional"_s);
    EXPECT_EQ(normalizePhase(osvara::core::JsonValue(u"final"_s)), std::nullopt);
    EXPECT_EQ(normalizePhase(osvara::core::JsonValue()), std::nullopt);
    EXPECT_EQ(normalizeFeedback(osvara::core::JsonValue(u"GOOD"_s)), u"good"_s);
    EXPECT_EQ(normalizeFeedback(osvara::core::JsonValue(u" bad"_s)), u"bad"_s);
    // A number gives nothing, and no rating is derived from it.
    EXPECT_EQ(normalizeFeedback(osvara::core::JsonValue(1)), std::nullopt);
}

// One row with a single fault. Strict reading must refuse each of them, and the flag tells whether
// a lenient read survives.
struct FailingRow {
    const char *name;
    const char *json;
    bool lenientReads = true; // a realtime row reads the field as absent instead
};

class ChatMessageFailures : public ::testing::TestWithParam<FailingRow> {};

TEST_P(ChatMessageFailures, FailTheWholeStrictRow)
{
    // Both modes read the same parsed row, so a different outcome comes from the strictness alone.
    // The rows have no id, which is not an error in itself, so the named field is what fails them.
    const osvara::core::JsonObject row = obj(GetParam().json);
    EXPECT_FALSE(MessageRecordReader::read(row, RecordStrictness::strict).hasValue()) << GetParam().name;
    EXPECT_EQ(MessageRecordReader::read(row, RecordStrictness::lenient).hasValue(), GetParam().lenientReads)
        << GetParam().name;
}

// A fault in a top-level field is fatal only in strict mode. A fault inside metadata or inside the
// content's metadata fails lenient reads too, so those rows pass false. Compare "metadata":"x",
// which a lenient read survives, with a number as metadata.timestamp, which it does not. For __v
// even 1.0 is refused, since it is not written as an integer. 1e999 parses as infinity, which has
// no place on the time scale.
INSTANTIATE_TEST_SUITE_P(
    Table, ChatMessageFailures,
    ::testing::Values(FailingRow{"userId number", R"({"userId":5})"},
                      FailingRow{"channel object", R"({"channel":{}})"},
                      FailingRow{"status bool", R"({"status":true})"},
                      FailingRow{"whatsapp id list", R"({"whatsappMessageId":[]})"},
                      FailingRow{"metadata text", R"({"metadata":"x"})"},
                      FailingRow{"metadata timestamp number", R"({"metadata":{"timestamp":1}})", false},
                      FailingRow{"metadata contact text", R"({"metadata":{"whatsappContact":"x"}})", false},
                      FailingRow{"metadata contact phone number",
                                 R"({"metadata":{"whatsappContact":{"phone":1}}})", false},
                      FailingRow{"createdAt number", R"({"createdAt":1714979289000})"},
                      FailingRow{"createdAt unreadable", R"({"createdAt":"yesterday"})"},
                      FailingRow{"updatedAt bool", R"({"updatedAt":false})"},
                      FailingRow{"__v text", R"({"__v":"1"})"}, FailingRow{"__v real", R"({"__v":1.0})"},
                      FailingRow{"streamStartedAt beyond range", R"({"streamStartedAt":8640000000000001})"},
                      FailingRow{"streamStartedAt huge real", R"({"streamStartedAt":1e300})"},
                      FailingRow{"streamStartedAt infinite", R"({"streamStartedAt":1e999})"},
                      FailingRow{"content metadata text", R"({"content":{"metadata":"x"}})", false},
                      FailingRow{"content token usage real",
                                 R"({"content":{"metadata":{"tokenUsage":{"promptTokens":1.5}}}})", false}));

TEST(ChatMessage, NullsReadAsAbsent)
{
    // Null means absent even in strict mode. The text in errorDetails is the odd one out: it has
    // the wrong type, yet it also reads as absent and does not fail the row.
    const ChatMessage m =
        readMessage(R"({"_id":"a","userId":null,"channel":null,"status":null,"metadata":null,
                                   "createdAt":null,"__v":null,"errorDetails":"x","streamStartedAt":null})");
    EXPECT_FALSE(m.userId || m.channel || m.status || m.metadata || m.createdAt || m.documentVersion ||
                 m.errorDetails || m.streamStartedAt);
}

TEST(ChatMessage, StreamStartedAtReadsMillisecondsAsLocalTimeAndTextsLeniently)
{
    // The fraction of a millisecond is cut before scaling, so 1714979289123.9 gives 1714979289123
    // ms and then 1714979289123000 µs. A number yields a local time, while a text ending in Z
    // stays UTC.
    const ChatMessage m = readMessage(R"({"_id":"a","streamStartedAt":1714979289123.9})");
    ASSERT_TRUE(m.streamStartedAt.has_value());
    EXPECT_FALSE(m.streamStartedAt->isUtc);
    EXPECT_EQ(m.streamStartedAt->microsecondsSinceEpoch, 1714979289123000);
    EXPECT_EQ(readMessage(R"({"_id":"a","streamStartedAt":"2024-05-06T07:08:09Z"})").streamStartedAt->isUtc,
              true);
    // An unreadable text or a boolean only leaves this field absent. In createdAt the same kind of
    // text fails the strict row, as do numbers out of range here.
    EXPECT_FALSE(readMessage(R"({"_id":"a","streamStartedAt":"soon"})").streamStartedAt.has_value());
    EXPECT_FALSE(readMessage(R"({"_id":"a","streamStartedAt":true})").streamStartedAt.has_value());
}

TEST(ChatMessage, UnknownEnumerationValuesGiveAbsentFields)
{
    // These values have the right type but name nothing known, so even a strict read accepts the
    // row and leaves the fields absent. Sender has no absent state and falls back to agent.
    const ChatMessage m =
        readMessage(R"({"_id":"a","channel":"sms","status":"read","trigger":"cron","sender":"bot"})");
    EXPECT_FALSE(m.channel.has_value());
    EXPECT_FALSE(m.status.has_value());
    EXPECT_FALSE(m.trigger.has_value());
    EXPECT_EQ(m.sender, MessageSender::agent);
}

TEST(ChatMessage, ErrorDetailsAreLenient)
{
    // Each value has a type other than its field's: the text "502" is read as an integer, 12.7 is
    // cut to 12 and the number 7 becomes a text.
    const ChatMessage m =
        readMessage(R"({"_id":"a","errorDetails":{"upstreamStatusCode":"502","availableCreditsAtFailure":12.7,
                                   "provider":7}})");
    ASSERT_TRUE(m.errorDetails.has_value());
    EXPECT_EQ(m.errorDetails->upstreamStatusCode, 502);
    EXPECT_EQ(m.errorDetails->availableCreditsAtFailure, 12);
    EXPECT_EQ(m.errorDetails->provider, u"7"_s);
    // These four are plain strings, so a missing one is empty rather than absent.
    EXPECT_TRUE(m.errorDetails->type.isEmpty() && m.errorDetails->title.isEmpty() &&
                m.errorDetails->message.isEmpty() && m.errorDetails->action.isEmpty());
    // Cutting goes towards zero, so -3.9 gives -3 and not -4. The two numbers follow different
    // rules: credits accept a fraction, while the status code refuses even 502.0.
    const ChatMessageErrorDetails negative =
        ChatMessageErrorDetails::fromJson(obj(R"({"availableCreditsAtFailure":-3.9,
                                                                                        "upstreamStatusCode":502.0})"));
    EXPECT_EQ(negative.availableCreditsAtFailure, -3);
    EXPECT_EQ(negative.upstreamStatusCode, std::nullopt);
    // 1e300 is beyond any integer type, and converting it would be undefined in C++, so it has to
    // be caught first and read as absent.
    EXPECT_EQ(ChatMessageErrorDetails::fromJson(obj(R"({"availableCreditsAtFailure":1e300})"))
                  .availableCreditsAtFailure,
              std::nullopt);
    // The plain strings are written as empty texts and the optional fields as null, so the object
    // has the same keys whatever is set.
    EXPECT_EQ(compact(ChatMessageErrorDetails{}.toJson()),
              uR"({"type":"","title":"","message":"","action":"","provider":null,"upstreamStatusCode":null,)"
              uR"("upstreamErrorCode":null,"code":null,"availableCreditsAtFailure":null})"_s);
}

TEST(ChatMessage, RowsWithoutIdsGetDistinctTimeIds)
{
    // The rows are read right after one another, often within the same millisecond, so the clock
    // alone could not keep their ids apart.
    const auto page = obj(R"({"rows":[{"text":"a"},{"text":"b"},{"text":"c"}]})").value(u"rows"_s).toArray();
    // A set drops duplicates, so its final size of three proves the ids differ.
    QSet<QString> ids;
    for (const osvara::core::JsonValue row : page) {
        const auto m = MessageRecordReader::read(row.toMap(), RecordStrictness::strict);
        ASSERT_TRUE(m.hasValue());
        bool ok = false;
        const qint64 ms = m->id.toLongLong(&ok);
        EXPECT_TRUE(ok) << m->id.toStdString();
        // The id must still read as the current time in milliseconds. A minute of tolerance leaves
        // room for a slow run and for ids moved slightly to stay distinct.
        EXPECT_NEAR(double(ms), double(QDateTime::currentMSecsSinceEpoch()), 60'000.0);
        ids.insert(m->id);
    }
    EXPECT_EQ(ids.size(), 3);
    // Once _id is present it is taken, and id is not consulted as a second choice.
    EXPECT_EQ(readMessage(R"({"_id":"","id":"x"})").id, u""_s);
    // Without _id the plain id is used, and a number is turned into a text.
    EXPECT_EQ(readMessage(R"({"id":42})").id, u"42"_s);
}

TEST(ChatMessage, WritesEveryKeyInOrderWithNulls)
{
    // Unset fields are written as null and not left out, in contrast to the attachment payload.
    // Sender, content and isStreaming have no absent state, so they appear with their actual
    // values. The text comparison also fixes the order of the keys.
    ChatMessage m{.id = u"a"_s, .sender = MessageSender::user};
    EXPECT_EQ(
        compact(m.toJson()),
        uR"({"_id":"a","conversationId":null,"userId":null,"sender":"user","type":null,"agentType":null,)"
        uR"("channel":null,"content":{"text":"","attachments":[],"attachmentItems":[],"metadata":{},"tokenUsage":null,)"
        uR"("finishReason":null,"modelName":null},"status":null,"trigger":null,"whatsappMessageId":null,"metadata":null,)"
        uR"("createdAt":null,"updatedAt":null,"phase":null,"feedback":null,"clientMessageId":null,"agentMessageId":null,)"
        uR"("responseId":null,"agentStreamId":null,"agentStreamPartId":null,"streamRevision":null,"streamStartedAt":null,)"
        uR"("streamInsertionOrder":null,"agentRuntimeEpoch":null,"agentEventSeq":null,"toolCallId":null,"toolName":null,)"
        uR"("rowKind":null,"durability":null,"isStreaming":false,"__v":null,"errorDetails":null})"_s);
}

TEST(ChatMessage, WritesEnumerationsDatesAndMetadata)
{
    // The trigger is given in the client's spelling here, so the reader accepts the form that
    // toJson writes.
    const ChatMessage m = readMessage(
        R"({"_id":"a","type":"audio","channel":"whatsapp","status":"failed","trigger":"agentResponse",
                                   "createdAt":"2024-05-06T07:08:09.000001Z","metadata":{"scheduledRunId":"r"},"__v":3})");
    const osvara::core::JsonObject out = m.toJson();
    EXPECT_EQ(out.value(u"type"_s).toString(), u"audio"_s);
    EXPECT_EQ(out.value(u"channel"_s).toString(), u"whatsapp"_s);
    EXPECT_EQ(out.value(u"status"_s).toString(), u"failed"_s);
    EXPECT_EQ(out.value(u"trigger"_s).toString(), u"agentResponse"_s);
    EXPECT_EQ(out.value(u"createdAt"_s).toString(), u"2024-05-06T07:08:09.000001Z"_s);
    EXPECT_EQ(out.value(u"metadata"_s).toMap().value(u"scheduledRunId"_s).toString(), u"r"_s);
    // The type matters as well as the value: a strict read refuses 1.0 for __v, so a version
    // written as a real could not be read back.
    EXPECT_TRUE(out.value(u"__v"_s).isInteger());
}

TEST(ChatMessage, CopyWithKeepsWhatIsNotGiven)
{
    const ChatMessage m =
        readMessage(R"({"_id":"a","conversationId":"c","status":"sent","isStreaming":true,"toolName":"t"})");
    // Nullopt in a change means "keep", the same as not naming the field. This call therefore
    // cannot be used to clear conversationId.
    const ChatMessage kept = m.copyWith({.conversationId = std::nullopt});
    EXPECT_EQ(kept, m);
    // Designated initialisers must follow the order in which the members are declared, which is
    // why the names appear in this order.
    const ChatMessage next = m.copyWith({.agentEventSeq = 4,
                                         .conversationId = u"d"_s,
                                         .isStreaming = false,
                                         .status = MessageStatus::failed});
    EXPECT_EQ(next.conversationId, u"d"_s);
    EXPECT_FALSE(next.isStreaming);
    EXPECT_EQ(next.status, MessageStatus::failed);
    EXPECT_EQ(next.agentEventSeq, 4);
    EXPECT_EQ(next.toolName, u"t"_s);
    EXPECT_EQ(next.id, u"a"_s);
    // The source message is untouched, because copyWith returns a new one.
    EXPECT_EQ(m.conversationId, u"c"_s);
    EXPECT_NE(next, m);
}

TEST(ChatMessage, CopiesShareTheMetadataAndADifferentOneDoesNotReachTheOther)
{
    ChatMessage row;
    row.id = u"m1"_s;
    row.metadata = MessageMetadata{.scheduledTaskId = u"t1"_s};
    ChatMessageErrorDetails details;
    details.type = u"LOW_CREDITS"_s;
    row.errorDetails = details;
    const ChatMessage copy = row;
    // Compares the addresses of the held values. With a plain std::optional member each message
    // would hold its own value and the addresses would differ.
    EXPECT_EQ(&*copy.metadata, &*row.metadata); // one value, not two
    EXPECT_EQ(&*copy.errorDetails, &*row.errorDetails);

    // Assigning gives this row a new value instead of writing into the shared one, so the copy
    // still sees "t1". Writing through the shared value would change every message that holds it.
    row.metadata = MessageMetadata{.scheduledTaskId = u"t2"_s};
    // Drops only this row's hold on the details; the copy keeps them alive.
    row.errorDetails.reset();
    EXPECT_EQ(copy.metadata->scheduledTaskId, u"t1"_s);
    EXPECT_EQ(copy.errorDetails->type, u"LOW_CREDITS"_s);
    EXPECT_EQ(row.metadata->scheduledTaskId, u"t2"_s);
    EXPECT_FALSE(row.errorDetails.has_value());
    EXPECT_NE(row, copy);
}

TEST(ChatMessage, EqualityComparesTheSharedPartsByValue)
{
    ChatMessage a;
    a.id = u"m1"_s;
    // Copied before any metadata is set, so the two start equal and then diverge step by step.
    ChatMessage b = a;
    EXPECT_EQ(a, b);
    a.metadata = MessageMetadata{.scheduledRunId = u"r1"_s};
    EXPECT_NE(a, b); // present against absent
    b.metadata = MessageMetadata{.scheduledRunId = u"r1"_s};
    // The two were built separately and lie at different addresses, so the equality that follows
    // has to come from comparing contents, not pointers.
    EXPECT_NE(&*a.metadata, &*b.metadata);
    EXPECT_EQ(a, b); // two equal values
    b.metadata = MessageMetadata{.scheduledRunId = u"r2"_s};
    EXPECT_NE(a, b);
    EXPECT_EQ(a.toJson().value(u"metadata"_s).toMap().value(u"scheduledRunId"_s).toString(), u"r1"_s);
    EXPECT_TRUE(ChatMessage().toJson().value(u"metadata"_s).isNull());
}

namespace {
// One field of the message together with what toJson must give for it when set and when unset.
struct FieldCase {
    const char *name;
    const char *key; // the field's key in the client's form
    // Changes this one field and nothing else, since the test puts any difference between the two
    // messages down to it.
    std::function<void(ChatMessage &)> set;
    const char *json; // the field's value in the client's form, as JSON text
    // Null suits the optional fields. Sender, isStreaming and content always have a value, so
    // their rows state the default instead.
    const char *unsetJson = "null";
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// FieldCase. Without it, a failing case would be shown as raw bytes instead of its name.
void PrintTo(const FieldCase &c, std::ostream *os)
{
    *os << c.name;
}

// Dereferences the parse result without a check, so pass only literals that are known to parse. An
// empty result here would be undefined behaviour.
ChatDateTime at(const char *iso)
{
    return *ChatDateTime::parse(QString::fromLatin1(iso));
}

class ChatMessageField : public ::testing::TestWithParam<FieldCase> {};

// Each field set alone: its copy holds it, equality tells it from the row without it, the client's
// form writes it (null when unset), and copies, moves and changed copies keep it.
TEST_P(ChatMessageField, RoundTripsSetAndUnset)
{
    const FieldCase &c = GetParam();
    ChatMessage unset;
    unset.id = u"m1"_s;
    // Starts as a copy of the unset row, so the setter's field is the only difference between
    // them.
    ChatMessage set = unset;
    c.set(set);
    const ChatMessage copy = set;
    EXPECT_EQ(copy, set);
    EXPECT_NE(set, unset);
    // Takes the one key out of the whole written message, so a case does not depend on the other
    // fields.
    const auto written = [&c](const ChatMessage &m) {
        return compact(osvara::core::JsonObject{
            {QString::fromLatin1(c.key), m.toJson().value(QString::fromLatin1(c.key))}});
    };
    // Parses the case's text and writes it again with compact, so both sides share the same
    // formatting. For streamRevision the value "7" becomes {"streamRevision":7}. The temporary
    // string lives until the whole expression ends, so c_str() is valid during the parse.
    const auto expected = [&c](const char *value) {
        return compact(obj((std::string("{\"") + c.key + "\":" + value + "}").c_str()));
    };
    EXPECT_EQ(written(set), expected(c.json));
    EXPECT_EQ(written(unset), expected(c.unsetJson));
    // With no changes named, copyWith must return an equal message. A field it forgets to carry
    // over shows up here for the set row.
    EXPECT_EQ(set.copyWith({}), set);
    EXPECT_EQ(unset.copyWith({}), unset);
    ChatMessage moved = ChatMessage(set);
    EXPECT_EQ(moved, set);
    // Starts out equal to the copy and is then overwritten with the unset row. The copy must keep
    // its field, even where the two share storage.
    ChatMessage changed = copy;
    changed = unset;
    EXPECT_EQ(changed, unset);
    EXPECT_EQ(copy, set) << "a copy keeps its value when the other is written";
}

// The name usually equals the key but need not: documentVersion is written as __v.
// "clientMessageId empty" shows that a field set to an empty text is present and written as "",
// not null. Times come out in normal form, so 09.5Z is expected as 09.500Z. Every new field needs
// its own row, because nothing here finds fields by itself.
INSTANTIATE_TEST_SUITE_P(
    EveryField, ChatMessageField,
    ::testing::Values(
        FieldCase{"conversationId", "conversationId", [](ChatMessage &m) { m.conversationId = u"c1"_s; },
                  R"("c1")"},
        FieldCase{"userId", "userId", [](ChatMessage &m) { m.userId = u"u1"_s; }, R"("u1")"},
        FieldCase{"type", "type", [](ChatMessage &m) { m.type = MessageType::text; }, R"("text")"},
        FieldCase{"channel", "channel", [](ChatMessage &m) { m.channel = MessageChannel::websocket; },
                  R"("websocket")"},
        FieldCase{"status", "status", [](ChatMessage &m) { m.status = MessageStatus::sent; }, R"("sent")"},
        FieldCase{"trigger", "trigger", [](ChatMessage &m) { m.trigger = MessageTrigger::userMessage; },
                  R"("userMessage")"},
        FieldCase{"whatsappMessageId", "whatsappMessageId",
                  [](ChatMessage &m) { m.whatsappMessageId = u"w"_s; }, R"("w")"},
        FieldCase{"createdAt", "createdAt",
                  [](ChatMessage &m) { m.createdAt = at("2024-05-06T07:08:09.123456Z"); },
                  R"("2024-05-06T07:08:09.123456Z")"},
        FieldCase{"updatedAt", "updatedAt", [](ChatMessage &m) { m.updatedAt = at("2024-05-06T07:08:10Z"); },
                  R"("2024-05-06T07:08:10.000Z")"},
        FieldCase{"phase", "phase", [](ChatMessage &m) { m.phase = u"commentary"_s; }, R"("commentary")"},
        FieldCase{"feedback", "feedback", [](ChatMessage &m) { m.feedback = u"bad"_s; }, R"("bad")"},
        FieldCase{"clientMessageId", "clientMessageId",
                  [](ChatMessage &m) { m.clientMessageId = u"temp-1"_s; }, R"("temp-1")"},
        FieldCase{"clientMessageId empty", "clientMessageId",
                  [](ChatMessage &m) { m.clientMessageId = QString(); }, R"("")"},
        FieldCase{"agentMessageId", "agentMessageId", [](ChatMessage &m) { m.agentMessageId = u"am"_s; },
                  R"("am")"},
        FieldCase{"responseId", "responseId", [](ChatMessage &m) { m.responseId = u"r"_s; }, R"("r")"},
        FieldCase{"agentStreamId", "agentStreamId", [](ChatMessage &m) { m.agentStreamId = u"s"_s; },
                  R"("s")"},
        FieldCase{"agentStreamPartId", "agentStreamPartId",
                  [](ChatMessage &m) { m.agentStreamPartId = u"sp"_s; }, R"("sp")"},
        FieldCase{"streamRevision", "streamRevision", [](ChatMessage &m) { m.streamRevision = 7; }, "7"},
        FieldCase{"streamInsertionOrder", "streamInsertionOrder",
                  [](ChatMessage &m) { m.streamInsertionOrder = 3; }, "3"},
        FieldCase{"agentRuntimeEpoch", "agentRuntimeEpoch",
                  [](ChatMessage &m) { m.agentRuntimeEpoch = u"5"_s; }, R"("5")"},
        FieldCase{"agentEventSeq", "agentEventSeq", [](ChatMessage &m) { m.agentEventSeq = 12; }, "12"},
        FieldCase{"agentType", "agentType", [](ChatMessage &m) { m.agentType = u"assistant_thinking"_s; },
                  R"("assistant_thinking")"},
        FieldCase{"toolCallId", "toolCallId", [](ChatMessage &m) { m.toolCallId = u"call-1"_s; },
                  R"("call-1")"},
        FieldCase{"toolName", "toolName", [](ChatMessage &m) { m.toolName = u"read_file"_s; },
                  R"("read_file")"},
        FieldCase{"rowKind", "rowKind", [](ChatMessage &m) { m.rowKind = u"transcript.assistant"_s; },
                  R"("transcript.assistant")"},
        FieldCase{"durability", "durability", [](ChatMessage &m) { m.durability = u"activity"_s; },
                  R"("activity")"},
        FieldCase{"streamStartedAt", "streamStartedAt",
                  [](ChatMessage &m) { m.streamStartedAt = at("2024-05-06T07:08:09.5Z"); },
                  R"("2024-05-06T07:08:09.500Z")"},
        FieldCase{"sender", "sender", [](ChatMessage &m) { m.sender = MessageSender::user; }, R"("user")",
                  R"("agent")"},
        FieldCase{"isStreaming", "isStreaming", [](ChatMessage &m) { m.isStreaming = true; }, "true",
                  "false"},
        FieldCase{
            "content", "content", [](ChatMessage &m) { m.content.text = u"Hello"_s; },
            R"({"text":"Hello","attachments":[],"attachmentItems":[],"metadata":{},"tokenUsage":null,"finishReason":null,"modelName":null})",
            R"({"text":"","attachments":[],"attachmentItems":[],"metadata":{},"tokenUsage":null,"finishReason":null,"modelName":null})"},
        FieldCase{"documentVersion", "__v", [](ChatMessage &m) { m.documentVersion = 4; }, "4"}));

} // namespace
