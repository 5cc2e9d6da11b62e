/*
 * Checks how message metadata and token usage are read from JSON and written back. Both readers
 * return a result that may be an error, and a wrongly typed strict field fails the whole record,
 * while some other metadata fields are converted or ignored instead.
 */
#include "chat_model_test_support.h"
#include "feature/chat/model/message_metadata.h"
#include "feature/chat/model/token_usage.h"
#include "feature/chat/model/whatsapp_contact.h"

using namespace osvara::chat;
using namespace osvara::chat::test;
using namespace Qt::StringLiterals;

TEST(MessageMetadata, EmptyRecordWritesSixNulls)
{
    // The basic keys are written even when empty, but the two interactive parts are left out.
    EXPECT_EQ(compact(MessageMetadata{}.toJson()),
              uR"({"timestamp":null,"whatsappMessageId":null,"whatsappContact":null,"scheduledTaskId":null,)"
              uR"("scheduledRunId":null,"scheduledBlockerKind":null})"_s);
}

TEST(MessageMetadata, ReadsEveryPart)
{
    const auto m = MessageMetadata::fromJson(obj(R"({"timestamp":"ts","whatsappMessageId":"w",
        "whatsappContact":{"phone":"+1","name":null},"scheduledTaskId":12,"scheduledRunId":"r","scheduledBlockerKind":"input_required",
        "interactiveRequest":{"requestId":"q"},"interactiveResponse":{"values":{"a":"b"}}})"));
    ASSERT_TRUE(m.hasValue());
    EXPECT_EQ(m->whatsappContact, (WhatsappContact{u"+1"_s, std::nullopt}));
    // This id is given as the number 12 and is stored as text.
    EXPECT_EQ(m->scheduledTaskId, u"12"_s);
    EXPECT_EQ(m->interactiveRequest->requestId, u"q"_s);
    EXPECT_TRUE(m->interactiveResponse.has_value());
    // Writing and reading again must lose nothing, nested parts included.
    EXPECT_EQ(MessageMetadata::fromJson(m->toJson()).value(), *m);
    // Interactive parts of the wrong shape are treated as absent, and so is a null contact.
    const auto ignored = MessageMetadata::fromJson(
        obj(R"({"interactiveRequest":"x","interactiveResponse":[1],"whatsappContact":null})"));
    ASSERT_TRUE(ignored.hasValue());
    EXPECT_FALSE(ignored->interactiveRequest || ignored->interactiveResponse || ignored->whatsappContact);
}

TEST(MessageMetadata, StrictFieldsFail)
{
    // In contrast, a contact that is neither an object nor null is an error, and so is a wrong
    // type inside it.
    for (const char *json : {R"({"timestamp":5})", R"({"whatsappMessageId":true})",
                             R"({"whatsappContact":"x"})", R"({"whatsappContact":{"name":3}})"})
        EXPECT_FALSE(MessageMetadata::fromJson(obj(json)).hasValue()) << json;
}

TEST(TokenUsage, CountsMustBeIntegers)
{
    EXPECT_EQ(TokenUsage::fromJson(obj(R"({"promptTokens":1,"completionTokens":null})")).value(),
              (TokenUsage{1, {}, {}}));
    // A whole value written as 12.0 is still refused, as is a count given as text; null above
    // merely leaves the count empty.
    EXPECT_FALSE(TokenUsage::fromJson(obj(R"({"totalTokens":12.0})")).hasValue());
    EXPECT_FALSE(TokenUsage::fromJson(obj(R"({"completionTokens":"1"})")).hasValue());
    EXPECT_EQ(compact(TokenUsage{1, 2, 3}.toJson()),
              uR"({"promptTokens":1,"completionTokens":2,"totalTokens":3})"_s);
}
