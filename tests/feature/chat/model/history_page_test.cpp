/*
 * Checks that a page of chat history is read from JSON as a whole: a good page yields its messages
 * as a list, while one malformed row turns the entire result into a failure that names the row.
 * The first test takes a fixture, looks at its rows by index and sends the page through toJson and
 * the parser again. The second feeds small inline objects through the same fromJson. The last
 * reads a timeline event, whose result is an optional and so carries no error text.
 */
#include "chat_model_test_support.h"
#include "feature/chat/model/messages_response.h"
#include "feature/chat/model/timeline_event_payload.h"

using namespace osvara::chat;
using namespace osvara::chat::test;
using namespace Qt::StringLiterals;

TEST(MessagesResponse, ReadsAHistoryPage)
{
    const auto page = MessagesResponse::fromJson(fixture(u"conversations_history_ok.json"_s));
    // The error is streamed only when the assertion fails, so error() is not called on a page that
    // holds a value.
    ASSERT_TRUE(page.hasValue()) << page.error().message.toStdString();
    // A wrong size must stop the test here, because the lines below index rows 0 to 5 directly.
    ASSERT_EQ(page->data.size(), 6);
    const ChatMessage &user = page->data[0];
    EXPECT_EQ(user.sender, MessageSender::user);
    EXPECT_EQ(user.content.attachments, QStringList{u"osvara-attachment://a1/My%20File.pdf"_s});
    EXPECT_TRUE(user.content.metadata.value(u"selectedMiniapps"_s).isArray());
    EXPECT_EQ(page->data[1].id, u"tool-k-c1"_s);
    // Neighbouring rows may share an id; the reader keeps both and does not merge them.
    EXPECT_EQ(page->data[2].id, u"tool-k-c1"_s);
    EXPECT_EQ(page->data[2].content.text, u"flight_search completed."_s);
    EXPECT_EQ(page->data[3].type, MessageType::thinking);
    EXPECT_EQ(page->data[3].content.text, u"Comparing fares"_s);
    const ChatMessage &answer = page->data[4];
    EXPECT_EQ(answer.content.tokenUsage->totalTokens, 15);
    EXPECT_EQ(answer.content.modelName, u"large"_s);
    ASSERT_TRUE(answer.metadata->interactiveRequest.has_value());
    EXPECT_TRUE(answer.metadata->interactiveRequest->isSupported());
    EXPECT_EQ(answer.streamRevision, 3);
    EXPECT_EQ(answer.agentEventSeq, 9);
    EXPECT_EQ(answer.streamStartedAt->millisecondsSinceEpoch(), 1714979290000);
    EXPECT_EQ(page->data[5].content.metadata.value(u"approvalId"_s).toString(), u"ap1"_s);
    // The written page reads back as a page of the same size.
    const auto again = osvara::core::JsonText::parse(osvara::core::JsonText::serialize(page->toJson()));
    ASSERT_TRUE(again.hasValue());
    EXPECT_EQ(again->toMap().value(u"data"_s).toArray().size(), 6);
}

TEST(MessagesResponse, OneBadRowFailsThePage)
{
    // Row "a" is good, but the text "1" is not accepted as the integer __v of row "b", so no part
    // of the page is returned.
    EXPECT_FALSE(
        MessagesResponse::fromJson(obj(R"({"data":[{"_id":"a"},{"_id":"b","__v":"1"}]})")).hasValue());
    EXPECT_FALSE(MessagesResponse::fromJson(obj(R"({"data":[{"_id":"a"},"b"]})")).hasValue());
    // The failure names the row.
    EXPECT_EQ(MessagesResponse::fromJson(obj(R"({"data":[{"_id":"a"},{"__v":"1"}]})")).error().message,
              u"row 1: \"__v\" is not an integer"_s);
    EXPECT_EQ(MessagesResponse::fromJson(obj(R"({"data":[{"_id":"a"},"b"]})")).error().message,
              u"row 1 is not an object"_s);
    // An object in place of the list is a failure, whereas the null further down reads as an empty
    // page.
    EXPECT_FALSE(MessagesResponse::fromJson(obj(R"({"data":{"_id":"a"}})")).hasValue());
    EXPECT_FALSE(MessagesResponse::fromJson(obj(R"({"statusCode":200.5})")).hasValue());
    EXPECT_FALSE(MessagesResponse::fromJson(obj(R"({"message":false})")).hasValue());
    EXPECT_TRUE(MessagesResponse::fromJson(obj(R"({"data":null})"))->data.isEmpty());
    EXPECT_EQ(compact(MessagesResponse{}.toJson()),
              uR"({"statusCode":null,"message":null,"data":[],"error":null})"_s);
}

TEST(TimelineEventPayload, ReadsTheEventFixture)
{
    const auto e = TimelineEventPayload::fromDynamic(fixture(u"timeline_event_created.json"_s));
    ASSERT_TRUE(e.has_value());
    EXPECT_EQ(e->type, u"tool.progress"_s);
    EXPECT_EQ(e->agentEventSeq, 17);
    EXPECT_EQ(e->createdAt->toIso8601(), u"2024-05-06T07:08:12.500Z"_s);
    EXPECT_EQ(e->payload.value(u"toolCallId"_s).toString(), u"c1"_s);
}
