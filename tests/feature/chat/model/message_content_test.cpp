/*
 * Covers how message content is assembled from the shapes it can arrive in, and how attachments
 * are turned into locator strings. Text may come from a plain value, a list of typed blocks or the
 * surrounding row, while the object form also brings metadata, token usage and attachments. Most
 * odd input is tolerated, but malformed metadata or token counts fail the whole content. The
 * locator tests then check the string form that the content's attachments list also uses,
 * including its encoding, its fallbacks and the choice between playback and original media.
 */
#include "chat_model_test_support.h"
#include "feature/chat/model/attachment_locator.h"
#include "feature/chat/model/message_content.h"

using namespace osvara::chat;
using namespace osvara::chat::test;
using namespace Qt::StringLiterals;

struct BlocksCase {
    const char *blocks;
    QString text;
};

class TextFromBlocks : public ::testing::TestWithParam<BlocksCase> {};

TEST_P(TextFromBlocks, JoinsWithSpacesOnlyWhereNeeded)
{
    EXPECT_EQ(MessageContent::extractTextFromBlocks(parseJson(GetParam().blocks).toArray()), GetParam().text);
}

// Pieces are trimmed, blank ones dropped, and a space goes between two unless the punctuation at
// the seam forbids it. No space comes before a comma, "%" or "?", nor after "(" or "-": a-, b, c
// and ? give "a-b c?". Text and thinking blocks count; an image block is skipped even if it has a
// text, as are null texts and loose values. The number 7 is read as "7".
INSTANTIATE_TEST_SUITE_P(
    Table, TextFromBlocks,
    ::testing::Values(
        BlocksCase{R"([{"type":"text","text":"Hello"},{"type":"text","text":"world"}])", u"Hello world"_s},
        BlocksCase{R"([{"type":"text","text":"Hello"},{"type":"text","text":", world"}])", u"Hello, world"_s},
        BlocksCase{R"([{"type":"text","text":"("},{"type":"text","text":"x"}])", u"(x"_s},
        BlocksCase{R"([{"type":"text","text":"50"},{"type":"text","text":"%"}])", u"50%"_s},
        BlocksCase{R"([{"type":"thinking","thinking":"Let me check"},{"type":"text","text":"Done."}])",
                   u"Let me check Done."_s},
        BlocksCase{
            R"([{"type":"text","text":null},{"type":"image","text":"no"},"loose",5,{"type":"text","text":" a "}])",
            u"a"_s},
        BlocksCase{R"([])", u""_s},
        BlocksCase{R"([{"type":"text","text":"\u201cquote"},{"type":"text","text":"end\u201d"}])",
                   u"\u201cquote end\u201d"_s},
        BlocksCase{
            R"([{"type":"text","text":"a-"},{"type":"text","text":"b"},{"type":"text","text":"c"},{"type":"text","text":"?"}])",
            u"a-b c?"_s},
        BlocksCase{R"([{"type":"text","text":"   "},{"type":"text","text":"x"},{"type":"text","text":7}])",
                   u"x 7"_s}));

TEST(MessageContent, FromAnyKeepsTextsAndFallsBackToTheRow)
{
    // This row has both a message and a summary, and the message is the one that wins.
    const osvara::core::JsonObject row = obj(R"({"message":"from message","summary":"s"})");
    // A text given directly is kept with its spaces, unlike text joined from blocks.
    EXPECT_EQ(MessageContent::fromAny(osvara::core::JsonValue(u"  spaced  "_s), row).value().text,
              u"  spaced  "_s);
    // A bare number is not taken as content, so the row's message is used.
    EXPECT_EQ(MessageContent::fromAny(osvara::core::JsonValue(5), row).value().text, u"from message"_s);
    // The row's text comes before its message, and the real 3.0 keeps its decimal when turned into
    // text.
    EXPECT_EQ(
        MessageContent::fromAny(osvara::core::JsonValue(), obj(R"({"text":3.0,"message":"m"})")).value().text,
        u"3.0"_s);
    EXPECT_EQ(
        MessageContent::fromAny(osvara::core::JsonValue(nullptr), osvara::core::JsonObject()).value().text,
        QString());
    const auto fromList = MessageContent::fromAny(parseJson(R"([{"type":"text","text":"hi"}])"), row).value();
    EXPECT_EQ(fromList.text, u"hi"_s);
    EXPECT_TRUE(fromList.metadata.isEmpty());
    EXPECT_FALSE(fromList.tokenUsage.has_value());
}

TEST(MessageContent, ReadsTheBackendForm)
{
    // The repeated attachment, the loose "x" and the padded address are there to tell the two
    // attachment lists apart in the checks below.
    const auto c = MessageContent::fromJson(obj(R"({
        "text":"hi",
        "finish_reason":"top-level is ignored",
        "attachments":[{"attachmentId":"a1","fileName":"My File.pdf"},{"attachmentId":"a1","fileName":"My File.pdf"},"x",
                       {"url":" https://h/x.png "}],
        "metadata":{"tokenUsage":{"promptTokens":10},"finish_reason":"stop","model_name":"m1","extra":[1]}})"));
    ASSERT_TRUE(c.hasValue());
    EXPECT_EQ(c->text, u"hi"_s);
    // Four entries come in and only the loose "x" is dropped; the duplicate record stays in this
    // list.
    EXPECT_EQ(c->attachmentItems.size(), 3);
    // Locators are deduplicated, so the three records leave two strings, in order of first
    // appearance.
    EXPECT_EQ(c->attachments, (QStringList{u"osvara-attachment://a1/My%20File.pdf"_s, u"https://h/x.png"_s}));
    ASSERT_TRUE(c->tokenUsage.has_value());
    EXPECT_EQ(c->tokenUsage->promptTokens, 10);
    EXPECT_FALSE(c->tokenUsage->completionTokens.has_value());
    // The value comes from metadata; the finish_reason beside the text is not read.
    EXPECT_EQ(c->finishReason, u"stop"_s);
    EXPECT_EQ(c->modelName, u"m1"_s);
    EXPECT_TRUE(c->metadata.contains(u"extra"_s));
}

struct BadContent {
    const char *json;
};

class ContentFailures : public ::testing::TestWithParam<BadContent> {};

TEST_P(ContentFailures, FailTheWholeContent)
{
    EXPECT_FALSE(MessageContent::fromJson(obj(GetParam().json)).hasValue()) << GetParam().json;
}

// Metadata must be an object and token usage inside it too. Counts must be JSON integers: neither
// the real 12.0 nor the text "12" is converted, unlike the version and file counts of an
// interactive request.
INSTANTIATE_TEST_SUITE_P(
    Table, ContentFailures,
    ::testing::Values(BadContent{R"({"metadata":"x"})"}, BadContent{R"({"metadata":[]})"},
                      BadContent{R"({"metadata":{"tokenUsage":5}})"},
                      BadContent{R"({"metadata":{"tokenUsage":{"totalTokens":12.0}}})"},
                      BadContent{R"({"metadata":{"tokenUsage":{"promptTokens":"12"}}})"}));

TEST(MessageContent, NullMetadataAndTokenUsageAreAbsent)
{
    // Null means absent and is no failure. Attachments that are not a list are also forgiven and
    // give an empty one, where a wrong metadata type would fail.
    const auto c = MessageContent::fromJson(obj(R"({"metadata":null,"attachments":"x"})"));
    ASSERT_TRUE(c.hasValue());
    EXPECT_TRUE(c->metadata.isEmpty());
    EXPECT_TRUE(c->attachmentItems.isEmpty());
    EXPECT_TRUE(MessageContent::fromJson(obj(R"({"metadata":{"tokenUsage":null}})")).hasValue());
}

TEST(MessageContent, WritesTheClientForm)
{
    MessageContent c;
    c.text = u"t"_s;
    c.attachments = {u"osvara-attachment://a/b"_s};
    c.attachmentItems = {ChatAttachmentPayloadDto{.attachmentId = u"a"_s, .fileName = u"b"_s}};
    c.tokenUsage = TokenUsage{.promptTokens = 1};
    // The client form differs from the backend form: attachments holds locator strings, the
    // records move to attachmentItems, and token usage stands beside metadata. Missing counts,
    // finish reason and model name are written as null.
    EXPECT_EQ(
        compact(c.toJson()),
        uR"({"text":"t","attachments":["osvara-attachment://a/b"],"attachmentItems":[{"attachmentId":"a","fileName":"b"}],)"
        uR"("metadata":{},"tokenUsage":{"promptTokens":1,"completionTokens":null,"totalTokens":null},)"
        uR"("finishReason":null,"modelName":null})"_s);
}

TEST(MessageContent, ReadsBackWhatItWrites)
{
    MessageContent c;
    c.text = u"t"_s;
    c.attachments = {u"osvara-attachment://a/b"_s};
    c.attachmentItems = {ChatAttachmentPayloadDto{.attachmentId = u"a"_s, .fileName = u"b"_s}};
    // In the written form the records sit under attachmentItems, so the reader must accept that
    // key as well as records under attachments.
    const auto back = MessageContent::fromJson(c.toJson());
    ASSERT_TRUE(back.hasValue());
    ASSERT_EQ(back->attachmentItems.size(), 1);
    EXPECT_EQ(back->attachmentItems[0].attachmentId, u"a"_s);
    EXPECT_EQ(back->attachmentItems[0].fileName, u"b"_s);
    EXPECT_EQ(back->attachments, c.attachments);
}

TEST(MessageContent, CopyWithReplacesMetadataAndKeepsListsUnlessGiven)
{
    MessageContent c;
    c.text = u"t"_s;
    c.attachments = {u"x"_s};
    c.metadata.insert(u"a"_s, 1);
    // The list is not given here, so the copy keeps the old one; the empty list passed below is a
    // given value and does replace it.
    const MessageContent next = c.copyWith(osvara::core::JsonObject());
    EXPECT_TRUE(next.metadata.isEmpty());
    EXPECT_EQ(next.attachments, QStringList{u"x"_s});
    EXPECT_EQ(c.copyWith(c.metadata, QStringList()).attachments, QStringList());
    // The source still has its entry, so copying left it unchanged.
    EXPECT_EQ(c.metadata.value(u"a"_s).toInteger(), 1);
}

struct LocatorCase {
    ChatAttachmentPayloadDto dto;
    QString locator;
};

class Locators : public ::testing::TestWithParam<LocatorCase> {};

TEST_P(Locators, NameTheAttachment)
{
    EXPECT_EQ(attachmentLocator(GetParam().dto), GetParam().locator);
}

// The first non-blank source wins, in the order id, url, path, file name, and it is trimmed. With
// an id, the file name is appended percent-encoded as UTF-8, or "attachment" if it is missing or
// blank. Slash, "?", "#" and "%" are encoded so that a name cannot split the locator, while ( ) !
// ~ * ' stay. A lone surrogate becomes the replacement character, %EF%BF%BD, and an emoji its four
// bytes.
INSTANTIATE_TEST_SUITE_P(
    Table, Locators,
    ::testing::Values(
        LocatorCase{{.attachmentId = u"a1"_s, .fileName = u"My File.pdf"_s},
                    u"osvara-attachment://a1/My%20File.pdf"_s},
        LocatorCase{{.attachmentId = u" a1 "_s}, u"osvara-attachment://a1/attachment"_s},
        LocatorCase{{.attachmentId = u"a1"_s, .fileName = u"   "_s}, u"osvara-attachment://a1/attachment"_s},
        LocatorCase{{.attachmentId = u"a"_s, .fileName = u"résumé (1)!~*'.txt"_s},
                    u"osvara-attachment://a/r%C3%A9sum%C3%A9%20(1)!~*'.txt"_s},
        LocatorCase{{.attachmentId = u"a"_s, .fileName = u"a/b?c#d&e=f+g%h"_s},
                    u"osvara-attachment://a/a%2Fb%3Fc%23d%26e%3Df%2Bg%25h"_s},
        LocatorCase{{.attachmentId = u"a"_s, .fileName = u"x"_s + QChar(0xD800) + u"y"_s},
                    u"osvara-attachment://a/x%EF%BF%BDy"_s},
        LocatorCase{{.attachmentId = u"a"_s, .fileName = QString::fromUtf8("\xF0\x9F\x98\x80")},
                    u"osvara-attachment://a/%F0%9F%98%80"_s},
        LocatorCase{{.attachmentId = u" "_s, .url = u" https://u "_s, .path = u"/p"_s}, u"https://u"_s},
        LocatorCase{{.path = u" /p "_s, .fileName = u"f"_s}, u"/p"_s},
        LocatorCase{{.fileName = u" f "_s}, u"f"_s}, LocatorCase{{}, u""_s}));

TEST(AttachmentLocators, DedupeTrimsDropsBlanksAndKeepsFirstOccurrence)
{
    // Comparison happens after trimming and respects case, so "  x " repeats "x" but "X" is a
    // separate entry.
    EXPECT_EQ(dedupeAttachmentLocators({u"x"_s, u"  x "_s, u""_s, u"y"_s, u"x"_s, u"X"_s}),
              (QStringList{u"x"_s, u"y"_s, u"X"_s}));
}

TEST(AttachmentLocators, MediaPlaybackAndOriginal)
{
    // With no processing status the attachment plays from its own id and file name.
    ChatAttachmentPayloadDto dto{.attachmentId = u"a"_s, .fileName = u"v.mp4"_s};
    EXPECT_TRUE(isPlayableMedia(dto));
    EXPECT_EQ(mediaPlaybackLocator(dto), u"osvara-attachment://a/v.mp4"_s);
    dto.processingStatus = u"processing"_s;
    EXPECT_FALSE(isPlayableMedia(dto));
    // Being ready is not enough: without a playback id there is still nothing to play.
    dto.processingStatus = u"ready"_s;
    EXPECT_FALSE(isPlayableMedia(dto));
    dto.playbackAttachmentId = u"p"_s;
    dto.originalAttachmentId = u"o"_s;
    EXPECT_TRUE(isPlayableMedia(dto));
    // Once a playback id is set it replaces the attachment's own id, and the fixed name "playback"
    // replaces v.mp4.
    EXPECT_EQ(mediaPlaybackLocator(dto), u"osvara-attachment://p/playback"_s);
    EXPECT_EQ(originalMediaLocator(dto), u"osvara-attachment://o/original"_s);
    // The scheme decides, after leading space is ignored; a web address is not a stored
    // attachment.
    EXPECT_TRUE(isStoredAttachmentLocator(u" osvara-attachment://o/original"_s));
    EXPECT_FALSE(isStoredAttachmentLocator(u"https://x"_s));
}
