/*
 * Pins how raw JSON becomes conversation records, folders, list responses and one-line previews,
 * and what those records write back. Small inputs are literals parsed in place, while the list and
 * folder tests read fixture files. Parameterized tables hold the preview rules and the inputs that
 * must fail, so a new rule of those kinds is a new row. The remaining tests follow a record
 * through reading, copying and writing, and then check how the response envelope treats missing,
 * null and malformed data.
 */
#include "chat_model_test_support.h"
#include "feature/chat/model/conversation.h"
#include "feature/chat/model/conversation_folder.h"
#include "feature/chat/model/conversations_response.h"
#include "feature/chat/model/preview_text.h"

using namespace osvara::chat;
using namespace osvara::chat::test;
using namespace Qt::StringLiterals;

// One row of the preview table; a nullopt text means that no preview may be found, which is
// different from an empty string.
struct PreviewCase {
    const char *json;
    std::optional<QString> text;
};

class PreviewRule : public ::testing::TestWithParam<PreviewCase> {};

TEST_P(PreviewRule, FindsOneLineOfText)
{
    EXPECT_EQ(extractPreviewText(parseJson(GetParam().json)), GetParam().text) << GetParam().json;
}

// The rows fix both the order of keys and what counts as text. "message" is used once "text" is
// empty, "preview" beats "summary", and "summary" beats "title". A value of the wrong type is
// passed over rather than ending the search, so {"text":5,"title":"t"} gives "t". Nested content
// yields its "text" but not its "body", and arrays are searched in order, through empty objects,
// numbers and blank strings, into inner arrays.
INSTANTIATE_TEST_SUITE_P(Table, PreviewRule,
                         ::testing::Values(PreviewCase{"null", std::nullopt},
                                           PreviewCase{R"("  a  ")", u"a"_s},
                                           PreviewCase{R"("   ")", std::nullopt},
                                           PreviewCase{"5", std::nullopt}, PreviewCase{"true", std::nullopt},
                                           PreviewCase{R"({"text":" t "})", u"t"_s},
                                           PreviewCase{R"({"text":"","message":"m"})", u"m"_s},
                                           PreviewCase{R"({"preview":"p","summary":"s"})", u"p"_s},
                                           PreviewCase{R"({"title":"x","summary":"s"})", u"s"_s},
                                           PreviewCase{R"({"content":"c"})", u"c"_s},
                                           PreviewCase{R"({"content":{"text":"inner"}})", u"inner"_s},
                                           PreviewCase{R"({"content":{"body":"no"}})", std::nullopt},
                                           PreviewCase{R"([{"content":{"text":"deep"}}])", u"deep"_s},
                                           PreviewCase{R"([{}, 3, "  ", ["", {"message":"m2"}]])", u"m2"_s},
                                           PreviewCase{R"([{}, 3, "  "])", std::nullopt},
                                           PreviewCase{R"({"text":5,"title":"t"})", u"t"_s}));

// Text that exists but lies too deep counts as no text: "x" under 10000 arrays must give nullopt
// instead of exhausting the stack.
TEST(PreviewRule, StopsAtTheNestingLimit)
{
    osvara::core::JsonValue v(u"x"_s);
    // Each pass wraps the previous value in a new one-element array. The value is built in memory,
    // so the JSON parser plays no part and the limit tested belongs to extractPreviewText itself.
    for (int i = 0; i < 10000; ++i) {
        osvara::core::JsonArray a;
        a.append(v);
        v = a;
    }
    EXPECT_EQ(extractPreviewText(v), std::nullopt);
}

TEST(Conversation, ReadsAliasesAndDefaults)
{
    // The id arrives under the alias "_id" and as a number, and is kept as the text "42". With no
    // channel key at all, the channel falls back to websocket.
    const auto c = Conversation::fromJson(obj(R"({"_id":42})"));
    ASSERT_TRUE(c.hasValue());
    EXPECT_EQ(c->id, u"42"_s);
    EXPECT_EQ(c->channel, MessageChannel::websocket);
    // An empty copyWith changes nothing, and comparing whole records also proves that the fields
    // not named here stay at their defaults.
    EXPECT_EQ(c->copyWith({}), (Conversation{.id = u"42"_s, .channel = MessageChannel::websocket}));
}

TEST(Conversation, ReadsTheListFixture)
{
    const auto r = ConversationsResponse::fromJson(fixture(u"conversations_get_ok.json"_s));
    ASSERT_TRUE(r.hasValue()) << r.error().message.toStdString();
    // Fatal on a mismatch, because the indexing below needs three entries.
    ASSERT_EQ(r->data.size(), 3);
    const Conversation &first = r->data[0];
    EXPECT_EQ(first.conversationName, u"Trip planning"_s);
    EXPECT_EQ(first.firstMessage, u"Plan a trip to Lisbon"_s);
    EXPECT_EQ(first.lastMessage, u"Here is your itinerary"_s);
    EXPECT_EQ(first.journeyGoalId, u"g1"_s);
    EXPECT_EQ(first.messageCount, 12);
    // The fraction keeps all six digits, so reading a timestamp must not round it to milliseconds.
    EXPECT_EQ(first.lastActivityAt->toIso8601(), u"2024-05-06T07:08:09.123456Z"_s);
    EXPECT_EQ(r->data[1].id, u"42"_s);
    EXPECT_EQ(r->data[1].conversationName, u"Fallback title"_s);
    EXPECT_EQ(r->data[1].channel, MessageChannel::whatsapp);
    EXPECT_EQ(r->data[2].conversationName, std::nullopt);
    // Having no channel is a separate outcome from the websocket default that {"_id":42} gets; the
    // alias test below shows an unrecognized channel name giving nullopt.
    EXPECT_EQ(r->data[2].channel, std::nullopt);
    EXPECT_EQ(r->statusCode, 200);
}

// journeyGoalId is read but not written, so a round trip loses exactly that field. The fixture's
// first entry has it set to "g1", which makes the loss visible here.
TEST(Conversation, RoundTripsWithoutTheJourneyGoal)
{
    const auto r = ConversationsResponse::fromJson(fixture(u"conversations_get_ok.json"_s)).value();
    const Conversation &c = r.data[0];
    const osvara::core::JsonObject json = c.toJson();
    EXPECT_FALSE(json.contains(u"journeyGoalId"_s));
    // The exact key count makes this fail when a field is added to or dropped from the written
    // form, so update it together with toJson.
    EXPECT_EQ(json.size(), 13);
    Conversation expected = c;
    // Cleared in the expectation so that the comparison below still covers the remaining fields.
    expected.journeyGoalId.reset();
    EXPECT_EQ(Conversation::fromJson(json).value(), expected);
    EXPECT_EQ(ConversationsResponse::fromJson(r.toJson()).value().data.size(), 3);
}

struct FailingConversation {
    const char *json;
};

// Each row holds one wrongly typed or unreadable field, which must fail the whole conversation
// rather than leave that field empty.
class ConversationFailures : public ::testing::TestWithParam<FailingConversation> {};

TEST_P(ConversationFailures, FailTheEntry)
{
    EXPECT_FALSE(Conversation::fromJson(obj(GetParam().json)).hasValue()) << GetParam().json;
}

// The number 3.0 is refused as a count although its value is whole, and dates must be readable
// text, so a bare number fails as much as "later" does. In the channelType row the valid "channel"
// does not rescue the entry: the first alias that is not null is chosen, and its wrong type is
// then an error.
INSTANTIATE_TEST_SUITE_P(Table, ConversationFailures,
                         ::testing::Values(FailingConversation{R"({"messageCount":"3"})"},
                                           FailingConversation{R"({"messageCount":3.0})"},
                                           FailingConversation{R"({"userId":1})"},
                                           FailingConversation{R"({"status":[]})"},
                                           FailingConversation{R"({"channelType":1,"channel":"websocket"})"},
                                           FailingConversation{R"({"createdAt":1714979289000})"},
                                           FailingConversation{R"({"updatedAt":"later"})"},
                                           FailingConversation{R"({"lastMessageAt":"soon"})"},
                                           FailingConversation{R"({"lastActivityAt":1714979289000})"},
                                           FailingConversation{R"({"__v":"0"})"}));

// Null moves the search on to the next alias, but an empty string does not. Here conversationName
// "" is chosen over title "t" and then becomes nullopt, while lastMessageAt null lets
// lastActivityAt supply the date.
TEST(Conversation, FirstNonNullAliasWins)
{
    const auto c = Conversation::fromJson(obj(R"({"conversationName":"","title":"t","lastMessageAt":null,
        "lastActivityAt":"2024-05-06T07:08:09Z","channelType":"whatsapp","channel":"websocket","name":null})"))
                       .value();
    EXPECT_EQ(c.conversationName, std::nullopt);
    EXPECT_EQ(c.lastActivityAt->isUtc, true);
    EXPECT_EQ(c.channel, MessageChannel::whatsapp);
    EXPECT_EQ(Conversation::fromJson(obj(R"({"name":null,"title":"t"})"))->conversationName, u"t"_s);
    // Channel names match by exact case: "whatsapp" is known, "WhatsApp" is not, and an unknown
    // name gives no channel without failing the record.
    EXPECT_EQ(Conversation::fromJson(obj(R"({"channel":"WhatsApp"})"))->channel, std::nullopt);
}

// In a copyWith argument nullopt means "keep the old value", so it cannot express clearing. The
// folder has the separate clearFolderId flag for that, and the flag wins even when a new folderId
// is passed with it.
TEST(Conversation, CopyWithCannotClearExceptTheFolder)
{
    const Conversation c{.id = u"c"_s, .folderId = u"f"_s, .userId = u"u"_s, .messageCount = 3};
    EXPECT_EQ(c.copyWith({.folderId = std::nullopt}).folderId, u"f"_s);
    EXPECT_EQ(c.copyWith({.folderId = u"g"_s, .clearFolderId = true}).folderId, std::nullopt);
    const Conversation moved = c.copyWith({.folderId = u"g"_s, .lastMessage = u"l"_s});
    EXPECT_EQ(moved.folderId, u"g"_s);
    EXPECT_EQ(moved.lastMessage, u"l"_s);
    EXPECT_EQ(moved.userId, u"u"_s);
    EXPECT_EQ(moved.messageCount, 3);
}

TEST(ConversationFolder, ReadsAndRenames)
{
    const osvara::core::JsonArray folders =
        fixture(u"conversation_folders_get_ok.json"_s).value(u"data"_s).toArray();
    const auto work = ConversationFolder::fromJson(folders.at(0).toMap());
    ASSERT_TRUE(work.hasValue());
    EXPECT_EQ(work->id, u"f1"_s);
    EXPECT_EQ(work->name, u"Work"_s);
    EXPECT_EQ(work->updatedAt->toIso8601(), u"2024-05-02T10:00:00.000Z"_s);
    // The second folder is read successfully although it ends up without a name, so a name is not
    // required.
    const auto blank = ConversationFolder::fromJson(folders.at(1).toMap());
    EXPECT_EQ(blank->id, u"f2"_s);
    EXPECT_EQ(blank->name, std::nullopt);
    // Renaming must carry over the id and the creation time.
    const ConversationFolder renamed = work->copyWith(u"Home"_s);
    EXPECT_EQ(renamed.name, u"Home"_s);
    EXPECT_EQ(renamed.id, work->id);
    EXPECT_EQ(renamed.createdAt, work->createdAt);
    EXPECT_FALSE(ConversationFolder::fromJson(obj(R"({"createdAt":"nope"})")).hasValue());
}

TEST(ConversationsResponse, EnvelopeRules)
{
    // A missing list and a null list both read as empty, but a value of another type, such as {},
    // is an error.
    EXPECT_TRUE(ConversationsResponse::fromJson(obj(R"({"statusCode":200})"))->data.isEmpty());
    EXPECT_TRUE(ConversationsResponse::fromJson(obj(R"({"data":null})"))->data.isEmpty());
    EXPECT_FALSE(ConversationsResponse::fromJson(obj(R"({"data":{}})")).hasValue());
    // The message gives the zero-based position of the bad entry.
    EXPECT_EQ(ConversationsResponse::fromJson(obj(R"({"data":[1]})")).error().message,
              u"entry 0 is not an object"_s);
    // One bad conversation fails the whole response; it is not dropped from the list.
    EXPECT_FALSE(ConversationsResponse::fromJson(obj(R"({"data":[{"messageCount":"x"}]})")).hasValue());
    EXPECT_FALSE(ConversationsResponse::fromJson(obj(R"({"statusCode":"200"})")).hasValue());
    EXPECT_FALSE(ConversationsResponse::fromJson(obj(R"({"message":1})")).hasValue());
    const auto withError = ConversationsResponse::fromJson(obj(R"({"error":{"code":7}})")).value();
    // The error object passes through unchanged, absent fields are written as explicit nulls and
    // the list as []. Comparing the whole text pins the key order as well.
    EXPECT_EQ(compact(withError.toJson()),
              uR"({"statusCode":null,"message":null,"data":[],"error":{"code":7}})"_s);
}
