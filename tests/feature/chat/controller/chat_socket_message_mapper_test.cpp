/*
 * Checks how socket JSON becomes a ChatMessage and how approval words become decisions. Mapping
 * takes two steps: extractPayload unwraps the envelope into a flat object, then fromInbound builds
 * the row, and either step may yield nothing. Cases that expect a refusal call the step directly,
 * because the map helper treats an empty result as a test failure.
 */
#include "feature/chat/controller/approval_decision.h"
#include "feature/chat/controller/chat_socket_message_mapper.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace osvara::chat;

namespace {

// Uses EXPECT because the fatal ASSERT macros cannot be used in a function that returns a value.
// The value_or defaults let a failed mapping carry on with an empty row instead of reading an
// empty optional.
ChatMessage map(const JsonValue &data)
{
    const auto flat = ChatSocketMessageMapper::extractPayload(data);
    EXPECT_TRUE(flat);
    const auto row = ChatSocketMessageMapper::fromInbound(flat.value_or(JsonObject()));
    EXPECT_TRUE(row);
    return row.value_or(ChatMessage());
}

TEST(ChatSocketMessageMapperTest, EnvelopeRules)
{
    const JsonArray two{JsonObject{{u"_id"_s, u"first"_s}}, JsonObject{{u"_id"_s, u"second"_s}}};
    // Of an array, the first element is taken; an empty array yields no payload.
    EXPECT_EQ(map(two).id, u"first"_s);
    EXPECT_FALSE(ChatSocketMessageMapper::extractPayload(JsonArray()));
    const JsonObject routed{{u"conversationId"_s, u"env"_s}, {u"payload"_s, JsonObject{{u"_id"_s, u"m"_s}}}};
    // The payload has no conversation id, so the envelope's "env" is filled in.
    EXPECT_EQ(map(routed).conversationId, u"env"_s);
    const JsonObject nullKept{{u"conversationId"_s, u"env"_s},
                              {u"payload"_s, JsonObject{{u"_id"_s, u"m"_s},
                                                        {u"conversationId"_s, JsonValue(nullptr)},
                                                        {u"conversation_id"_s, u"snake"_s}}}};
    // The explicit null counts as present, so "env" is not copied over it. The reader then passes
    // over the null and finds "snake" under the other spelling.
    EXPECT_EQ(map(nullKept).conversationId, u"snake"_s);
}

TEST(ChatSocketMessageMapperTest, IdlessRowsGetDistinctIdsAndNoInventedTime)
{
    const ChatMessage a = map(JsonObject{{u"text"_s, u"a"_s}});
    const ChatMessage b = map(JsonObject{{u"text"_s, u"a"_s}});
    // The inputs are identical, so the ids must be generated per row; deriving them from content
    // would make two equal messages collide.
    EXPECT_NE(a.id, b.id);
    EXPECT_FALSE(a.id.isEmpty());
    EXPECT_FALSE(a.createdAt.has_value());
    EXPECT_FALSE(a.updatedAt.has_value());
    EXPECT_FALSE(map(JsonObject{{u"createdAt"_s, u"not a date"_s}}).createdAt.has_value());
    // A numeric timestamp is read as milliseconds and serves as the creation time.
    EXPECT_EQ(map(JsonObject{{u"timestamp"_s, qint64(1000)}}).createdAt->millisecondsSinceEpoch(), 1000);
}

TEST(ChatSocketMessageMapperTest, PhaseFeedbackStatus)
{
    const ChatMessage row = map(JsonObject{
        {u"phase"_s, u"  FINAL_ANSWER "_s}, {u"feedback"_s, u"GOOD"_s}, {u"status"_s, u"streaming"_s}});
    EXPECT_EQ(row.phase, u"final_answer"_s);
    EXPECT_EQ(row.feedback, u"good"_s);
    // "streaming" sets the flag and leaves the delivery status empty, while "delivered", below,
    // does the reverse.
    EXPECT_TRUE(row.isStreaming);
    EXPECT_FALSE(row.status);
    // A phase outside the recognised words is dropped rather than passed through.
    EXPECT_FALSE(map(JsonObject{{u"phase"_s, u"draft"_s}}).phase);
    const ChatMessage delivered = map(JsonObject{{u"status"_s, u"delivered"_s}});
    EXPECT_EQ(delivered.status, MessageStatus::delivered);
    EXPECT_FALSE(delivered.isStreaming);
}

TEST(ChatSocketMessageMapperTest, AttachmentsGetStableLocators)
{
    const JsonArray attachments{JsonObject{{u"attachmentId"_s, u"a1"_s}, {u"fileName"_s, u"my plan.pdf"_s}},
                                JsonObject{{u"attachmentId"_s, u"a2"_s}},
                                JsonObject{{u"fileName"_s, u"  loose.txt "_s}},
                                JsonObject{{u"attachmentId"_s, u"a1"_s}, {u"fileName"_s, u"my plan.pdf"_s}}};
    const ChatMessage row = map(JsonObject{{u"attachments"_s, attachments}});
    // The space becomes %20, a missing name becomes "attachment", and an entry without an id is
    // reduced to its trimmed file name. The fourth entry repeats the first, so four inputs leave
    // three.
    EXPECT_EQ(row.content.attachments, (QStringList{u"osvara-attachment://a1/my%20plan.pdf"_s,
                                                    u"osvara-attachment://a2/attachment"_s, u"loose.txt"_s}));
    EXPECT_EQ(row.content.attachmentItems.size(), 3);
}

TEST(ChatSocketMessageMapperTest, ToolNotifyAndScheduledResults)
{
    const ChatMessage tool =
        map(JsonObject{{u"agentType"_s, u"tool_notify"_s}, {u"toolName"_s, u" grep "_s}});
    EXPECT_EQ(tool.rowKind, u"transcript.tool.completed"_s);
    EXPECT_EQ(tool.durability, u"transcript"_s);
    EXPECT_EQ(tool.type, MessageType::notify);
    EXPECT_EQ(tool.content.metadata.value(u"eventType"_s).toString(), u"tool.execution.completed"_s);
    EXPECT_EQ(tool.content.metadata.value(u"toolName"_s).toString(), u"grep"_s);
    const QString quote = u"see OSVARA_TASK_RESULT_JSON: {}"_s;
    // A user may quote the marker, so the row stays plain text; the same text without the user
    // role becomes a notification.
    EXPECT_EQ(map(JsonObject{{u"role"_s, u"user"_s}, {u"text"_s, quote}}).type, MessageType::text);
    EXPECT_EQ(map(JsonObject{{u"text"_s, quote}}).type, MessageType::notify);
    EXPECT_EQ(map(JsonObject{{u"role"_s, u"user"_s}}).sender, MessageSender::user);
}

TEST(ChatSocketMessageMapperTest, UnreadableNestedRecordKeepsNoRow)
{
    // The id is usable, but the number in the nested metadata timestamp makes the whole row be
    // refused instead of being kept in part.
    const JsonObject bad{{u"_id"_s, u"m"_s}, {u"metadata"_s, JsonObject{{u"timestamp"_s, 5}}}};
    EXPECT_FALSE(ChatSocketMessageMapper::fromInbound(bad));
}

TEST(ApprovalDecisionTest, UnknownWordsAreRefused)
{
    EXPECT_EQ(approvalDecisionFromText(u"  Allow-Always "_s), ApprovalDecision::allowAlways);
    EXPECT_EQ(approvalDecisionFromText(u"deny"_s), ApprovalDecision::deny);
    EXPECT_EQ(approvalDecisionFromText(u"allow-once"_s), ApprovalDecision::allowOnce);
    // An unknown or empty word gives no decision at all, so it cannot pass for an approval.
    EXPECT_FALSE(approvalDecisionFromText(u"yes"_s));
    EXPECT_FALSE(approvalDecisionFromText(QString()));
    EXPECT_EQ(approvalDecisionText(ApprovalDecision::allowAlways), u"allow-always"_s);
}

} // namespace
