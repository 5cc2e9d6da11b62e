// The fuzz seeds are valid inputs: each decodes to the record it was written for, and what a
// record writes reads back as the same record.
#include "chat_model_test_support.h"
#include "feature/chat/model/chat_attachment_payload_dto.h"
#include "feature/chat/model/chat_route_args.h"
#include "feature/chat/model/chat_upload_constraints_dto.h"
#include "feature/chat/model/conversations_response.h"
#include "feature/chat/model/interactive_request_data.h"
#include "feature/chat/model/message_record_reader.h"
#include "feature/chat/model/messages_response.h"
#include "feature/chat/model/timeline_event_payload.h"
#include "fuzz/read_all_records.h"

#include <QDir>
#include <cmath>
#include <functional>

using namespace osvara::chat;
using namespace Qt::StringLiterals;

namespace {

// A seed that cannot be opened is recorded as a failure without stopping the function, which then
// returns empty bytes.
QByteArray seedText(const char *name)
{
    QFile file(QDir(QStringLiteral(OSVARA_CHAT_FUZZ_CORPUS)).filePath(QString::fromLatin1(name)));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name;
    return file.readAll();
}

// Uses EXPECT because ASSERT cannot return from a function that has a result; after a failure the
// caller goes on with a default value. The message is cut to 200 bytes so that a large seed does
// not flood the log.
osvara::core::JsonValue parsed(const QByteArray &text)
{
    auto value = osvara::core::JsonText::parse(text);
    EXPECT_TRUE(value.hasValue()) << text.left(200).toStdString();
    return value ? value.value() : osvara::core::JsonValue();
}

// What the record writes, as the reader sees it after a trip through JSON text.
osvara::core::JsonObject written(const osvara::core::JsonObject &record)
{
    return parsed(osvara::core::JsonText::serialize(record)).toMap();
}

// Pairs a corpus file name with the checks on its parsed value. An ASSERT inside check leaves only
// that lambda, so the test body carries on afterwards.
struct SeedCase {
    const char *seed;
    std::function<void(const osvara::core::JsonValue &)> check;
};

// GoogleTest finds this by argument-dependent lookup and prints the seed name in its messages;
// without it the parameter would appear as raw bytes.
void PrintTo(const SeedCase &c, std::ostream *os)
{
    *os << c.seed;
}

// The names must match files in the corpus directory, and the corpus test below compares the two
// sets. Adding a seed therefore means adding a file and a row here.
const SeedCase kSeeds[] = {
    {"message_row.json",
     [](const osvara::core::JsonValue &v) {
         const auto m = MessageRecordReader::read(v.toMap(), RecordStrictness::strict);
         ASSERT_TRUE(m.hasValue());
         EXPECT_EQ(m->id, u"m1"_s);
         EXPECT_EQ(m->conversationId, u"k"_s);
         EXPECT_EQ(m->content.text, u"hi"_s);
         ASSERT_EQ(m->content.attachmentItems.size(), 1);
         EXPECT_EQ(m->content.attachmentItems.at(0).fileName, u"f f"_s);
         ASSERT_TRUE(m->createdAt.has_value());
         ASSERT_TRUE(m->streamStartedAt.has_value());
         // The written form is read in strict mode again, so the writer may not rely on the
         // lenient reader to accept its output.
         const auto again = MessageRecordReader::read(written(m->toJson()), RecordStrictness::strict);
         ASSERT_TRUE(again.hasValue());
         EXPECT_EQ(*again, *m);
     }},
    {"conversations.json",
     [](const osvara::core::JsonValue &v) {
         const auto r = ConversationsResponse::fromJson(v.toMap());
         ASSERT_TRUE(r.hasValue());
         ASSERT_EQ(r->data.size(), 1);
         EXPECT_EQ(r->data.at(0).id, u"42"_s);
         ASSERT_TRUE(r->data.at(0).conversationName.has_value());
         // Compared after trimming, so this row does not decide whether the reader keeps the
         // spaces around a name.
         EXPECT_EQ(r->data.at(0).conversationName->trimmed(), u"t"_s);
         ASSERT_TRUE(r->data.at(0).lastActivityAt.has_value());
         const auto again = ConversationsResponse::fromJson(written(r->toJson()));
         ASSERT_TRUE(again.hasValue());
         // An absent envelope error is written as null; the records read back the same.
         EXPECT_EQ(again->data, r->data);
         // Writing, reading and writing again must give the same text, which shows that the null
         // written for an absent error is stable from then on.
         EXPECT_EQ(osvara::core::JsonText::serialize(again->toJson()),
                   osvara::core::JsonText::serialize(r->toJson()));
     }},
    {"history_page.json",
     [](const osvara::core::JsonValue &v) {
         const auto r = MessagesResponse::fromJson(v.toMap());
         ASSERT_TRUE(r.hasValue());
         EXPECT_EQ(r->statusCode, 200);
         ASSERT_EQ(r->data.size(), 2);
         EXPECT_EQ(r->data.at(0).id, u"a"_s);
         const auto again = MessagesResponse::fromJson(written(r->toJson()));
         ASSERT_TRUE(again.hasValue());
         EXPECT_EQ(again->data, r->data);
         EXPECT_EQ(osvara::core::JsonText::serialize(again->toJson()),
                   osvara::core::JsonText::serialize(r->toJson()));
     }},
    {"long_history_page.json",
     [](const osvara::core::JsonValue &v) {
         const auto r = MessagesResponse::fromJson(v.toMap());
         ASSERT_TRUE(r.hasValue());
         // Checking the count with the first and last ids shows that a long page is neither cut
         // short nor reversed.
         ASSERT_EQ(r->data.size(), 160);
         EXPECT_EQ(r->data.at(0).id, u"m0"_s);
         EXPECT_EQ(r->data.at(159).id, u"m159"_s);
         const auto again = MessagesResponse::fromJson(written(r->toJson()));
         ASSERT_TRUE(again.hasValue());
         EXPECT_EQ(again->data, r->data);
     }},
    {"interactive_request.json",
     [](const osvara::core::JsonValue &v) {
         const InteractiveRequestData r = InteractiveRequestData::fromJson(v.toMap());
         EXPECT_EQ(r.version, 1);
         EXPECT_EQ(r.requestId, u"r"_s);
         EXPECT_EQ(r.catalogId, InteractiveRequestData::supportedCatalogId());
         EXPECT_EQ(r.a2uiMessages.size(), 3);
         // Comparing whole records covers the fields that have no check of their own above.
         EXPECT_EQ(InteractiveRequestData::fromJson(written(r.toJson())), r);
     }},
    {"route_args.json",
     [](const osvara::core::JsonValue &v) {
         const auto r = ChatRouteArgs::fromObject(v);
         ASSERT_TRUE(r.has_value());
         EXPECT_EQ(r->conversationId, u"c"_s);
         ASSERT_TRUE(r->replyContext.has_value());
         EXPECT_EQ(r->replyContext->scheduledTaskId, u"t"_s);
         EXPECT_EQ(r->replyContext->scheduledRunId, u"r"_s);
         EXPECT_EQ(r->replyContext->blockerKind, u"b"_s);
     }},
    {"tool_event.json",
     [](const osvara::core::JsonValue &v) {
         const auto e = TimelineEventPayload::fromDynamic(v);
         ASSERT_TRUE(e.has_value());
         EXPECT_EQ(e->conversationId, u"k"_s);
         EXPECT_EQ(e->type, u"tool.completed"_s);
         // The tool call id is looked up in payload and the event id in rawPayload, so both maps
         // have to be filled.
         EXPECT_EQ(e->payload.value(u"toolCallId"_s).toString(), u"c1"_s);
         EXPECT_EQ(e->rawPayload.value(u"id"_s).toString(), u"r"_s);
     }},
    {"upload_records.json",
     [](const osvara::core::JsonValue &v) {
         // One object feeds two unrelated readers, and each has to find its own fields among keys
         // meant for the other.
         const ChatAttachmentPayloadDto a = ChatAttachmentPayloadDto::fromJson(v.toMap());
         EXPECT_EQ(a.attachmentId, u"a"_s);
         EXPECT_EQ(a.hasAudio, true);
         EXPECT_EQ(ChatAttachmentPayloadDto::fromJson(written(a.toJson())), a);
         const auto constraints = ChatUploadConstraintsDto::fromJson(v.toMap());
         ASSERT_TRUE(constraints.hasValue());
         EXPECT_EQ(constraints->allowedExtensions, QStringList{u".png"_s}); // trimmed, lower-cased
     }},
    {"content_blocks.json",
     [](const osvara::core::JsonValue &v) {
         ASSERT_TRUE(v.isArray());
         const QString text = MessageContent::extractTextFromBlocks(v.toArray());
         // The start, an inner character and the end are checked instead of the full text, so the
         // exact joining of the blocks is not pinned here.
         EXPECT_TRUE(text.startsWith(u"Hello"_s)) << text.toStdString();
         EXPECT_TRUE(text.contains(u"("_s)) << text.toStdString();
         EXPECT_TRUE(text.endsWith(u"x\uFFFD"_s)) << text.toStdString(); // the lone surrogate
     }},
    {"edge_values.json",
     [](const osvara::core::JsonValue &v) {
         const osvara::core::JsonObject o = v.toMap();
         EXPECT_EQ(o.value(u"a"_s).toString(), u"\uFFFD"_s); // a repeated key keeps its first value
         EXPECT_EQ(o.value(u"b"_s).toDouble(), 3.0);
         // A number beyond the range of a double is kept as infinity rather than failing the
         // parse.
         EXPECT_TRUE(std::isinf(o.value(u"c"_s).toDouble()));
         // Texts are compared, not values: one more trip through the parser must not change the
         // output, and that includes the infinite number.
         EXPECT_EQ(osvara::core::JsonText::serialize(parsed(osvara::core::JsonText::serialize(v))),
                   osvara::core::JsonText::serialize(v));
     }},
};

class ChatModelFuzzSeed : public testing::TestWithParam<SeedCase> {};

// Runs the seed's own checks first and then the general pass used by the fuzzer, so a seed has to
// satisfy both.
TEST_P(ChatModelFuzzSeed, DecodesToItsRecordAndReadsBackTheSame)
{
    const QByteArray text = seedText(GetParam().seed);
    const osvara::core::JsonValue value = parsed(text);
    GetParam().check(value);
    // Takes the raw bytes, not the value above, because readAllRecords does its own parsing.
    EXPECT_TRUE(fuzz::readAllRecords(text));
}

// GoogleTest allows only letters, digits and underscores in these names, so the part before the
// first dot is used: "message_row.json" becomes "message_row". Two seeds that differ only after
// that dot would clash.
INSTANTIATE_TEST_SUITE_P(Seeds, ChatModelFuzzSeed, testing::ValuesIn(kSeeds), [](const auto &p) {
    return QString::fromLatin1(p.param.seed).section(u'.', 0, 0).toStdString();
});

// The loop catches a file without a row, and the size check catches a row without a file or one
// listed twice.
TEST(ChatModelFuzzCorpus, EverySeedHasItsExpectation)
{
    const QStringList seeds = QDir(QStringLiteral(OSVARA_CHAT_FUZZ_CORPUS)).entryList(QDir::Files);
    QStringList covered;
    for (const SeedCase &c : kSeeds)
        covered.append(QString::fromLatin1(c.seed));
    for (const QString &name : seeds)
        EXPECT_TRUE(covered.contains(name)) << name.toStdString() << " has no expectation";
    EXPECT_EQ(seeds.size(), covered.size());
}

// The inputs need not parse. True means that the call returned and that whatever was written could
// be read back.
TEST(ChatModelFuzzCorpus, HostileInputsNeverCrash)
{
    // 100000 opening brackets with none closed: the parser has to refuse this without running out
    // of stack.
    const QByteArray deep = QByteArray(100000, '[');
    QByteArray wide = "{";
    // Each pass leaves a trailing comma, which is valid only because the "_id" pair appended next
    // closes the object, giving 20001 keys.
    for (int i = 0; i < 20000; ++i)
        wide += "\"k" + QByteArray::number(i) + "\":" + QByteArray::number(i) + ",";
    wide += "\"_id\":\"x\"}";
    // 8 << 20 is 8388608 bytes of id and 1 << 20 is 1048576 bytes of content, so single strings
    // are stressed here rather than the number of keys.
    const QByteArray huge =
        "{\"_id\":\"" + QByteArray(8 << 20, 'a') + "\",\"content\":\"" + QByteArray(1 << 20, 'b') + "\"}";
    // The short inputs cover a byte that is not valid UTF-8, negative sizes and part numbers, a
    // number too large for a double, and two surrogate escapes in the wrong order, which do not
    // form a pair.
    for (const QByteArray &text :
         {deep, wide, huge, QByteArray("{\"content\":[{\"type\":\"text\",\"text\":\"\xff\"}]}"),
          QByteArray("{\"size\":-1,\"partNumber\":-5,\"waveformPeaks\":[-1e308]}"),
          QByteArray("{\"streamStartedAt\":-1e999}"), QByteArray("\"\\udfff\\ud800\"")})
        EXPECT_TRUE(fuzz::readAllRecords(text));
}

} // namespace
