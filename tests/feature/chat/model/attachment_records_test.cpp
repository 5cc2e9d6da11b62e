/*
 * Checks how the chat upload records turn server JSON into values and back. Most tests parse a
 * literal or a fixture, call a record's fromJson and compare the fields. Where writing matters,
 * they pass toJson through compact and compare the exact text, so key order counts too. Payload,
 * presigned and multipart upload records come back as plain values in which a malformed field
 * falls back to absent or a default. Constraints and inspections come back as a result that fails
 * when a list field has the wrong shape. The last test uses no JSON and covers which values
 * copyWith replaces and which it carries over.
 */
#include "chat_model_test_support.h"
#include "feature/chat/model/chat_attachment_payload_dto.h"
#include "feature/chat/model/chat_multipart_inspection_dto.h"
#include "feature/chat/model/chat_multipart_upload_dto.h"
#include "feature/chat/model/chat_presigned_upload_dto.h"
#include "feature/chat/model/chat_upload_constraints_dto.h"
#include "feature/chat/model/chat_upload_file_dto.h"
#include "feature/chat/model/pending_composer_attachment.h"

using namespace osvara::chat;
using namespace osvara::chat::test;
using namespace Qt::StringLiterals;

struct SizeCase {
    // Raw JSON spliced in behind the size key, so a text case has to bring its own quotes.
    const char *value;
    // Empty when the field must read as absent, which is not the same as zero.
    std::optional<qint64> size;
};

class AttachmentSize : public ::testing::TestWithParam<SizeCase> {};

TEST_P(AttachmentSize, ReadsIntegersAndIntegerTexts)
{
    // The case 3.5 becomes {"size":3.5}. The string is a named local because c_str() must stay
    // valid while obj parses it.
    const std::string json = std::string(R"({"size":)") + GetParam().value + "}";
    EXPECT_EQ(ChatAttachmentPayloadDto::fromJson(obj(json.c_str())).size, GetParam().size)
        << GetParam().value;
}

// Whole numbers and texts holding them are accepted, with spaces around the digits ignored. 3.0 is
// refused although its value is whole, so the way the number is written decides. The sign is not
// checked, so -5 passes through, and 1e30 would not fit a qint64 in any case.
INSTANTIATE_TEST_SUITE_P(Table, AttachmentSize,
                         ::testing::Values(SizeCase{R"(" 1024 ")", 1024}, SizeCase{"1024", 1024},
                                           SizeCase{"3.5", std::nullopt}, SizeCase{"3.0", std::nullopt},
                                           SizeCase{R"("big")", std::nullopt}, SizeCase{"null", std::nullopt},
                                           SizeCase{"-5", -5}, SizeCase{"true", std::nullopt},
                                           SizeCase{"{}", std::nullopt}, SizeCase{"1e30", std::nullopt}));

TEST(ChatAttachmentPayloadDto, ReadsLenientlyAndWritesOnlyWhatIsSet)
{
    // Good and bad fields are mixed in one object to show that a bad one does not spoil its
    // neighbours. The id is trimmed, a blank caption counts as absent, and the text "true" is not
    // taken for a boolean. A number in a text field is converted, so kind 7 reads as "7".
    const auto a =
        ChatAttachmentPayloadDto::fromJson(obj(R"({"attachmentId":" a1 ","caption":"   ","hasAudio":"true",
        "width":"wide","height":720,"kind":7,"fileName":"f.mp4","waveformPeaks":"x"})"));
    EXPECT_EQ(a.attachmentId, u"a1"_s);
    EXPECT_FALSE(a.caption.has_value());
    EXPECT_FALSE(a.hasAudio.has_value());
    EXPECT_FALSE(a.width.has_value());
    EXPECT_EQ(a.height, 720);
    EXPECT_EQ(a.kind, u"7"_s);
    EXPECT_FALSE(a.waveformPeaks.has_value());
    // Only the four fields that survived reading are written, in the record's own key order rather
    // than the input's: kind comes before height here, but after it in the input. Kind stays a
    // text and does not turn back into a number.
    EXPECT_EQ(compact(a.toJson()), uR"({"attachmentId":"a1","kind":"7","fileName":"f.mp4","height":720})"_s);
    EXPECT_EQ(ChatAttachmentPayloadDto::fromJson(obj(R"({"hasAudio":true})")).hasAudio, true);
    EXPECT_EQ(compact(ChatAttachmentPayloadDto{}.toJson()), u"{}"_s);
    // A blank caption set directly is left out as well, so the writer applies the blank rule
    // itself and does not rely on fromJson having done so.
    EXPECT_EQ(compact(ChatAttachmentPayloadDto{.caption = u"  "_s}.toJson()), u"{}"_s);
}

TEST(ChatAttachmentPayloadDto, WaveformPeaksAreClampedAndCapped)
{
    // The array ends up with 305 entries: four here, 300 from the loop and one at the end. The
    // closing entry also keeps the JSON valid after the loop's last comma.
    QByteArray json = R"({"waveformPeaks":["t",-1,2,0.5,)";
    for (int i = 0; i < 300; ++i)
        json += "0.25,";
    json += "1e999]}";
    const auto a = ChatAttachmentPayloadDto::fromJson(osvara::core::JsonText::parse(json).value().toMap());
    ASSERT_TRUE(a.waveformPeaks.has_value());
    // Dropping the text "t" leaves 304 numbers, which the cap cuts to 256.
    ASSERT_EQ(a.waveformPeaks->size(), 256);
    // Because "t" takes no slot, -1 lands at index 0 and is raised to 0.0, while 2 lands at index
    // 1 and is lowered to 1.0. Indexes 3 to 255 then hold 0.25.
    EXPECT_EQ(a.waveformPeaks->at(0), 0.0);
    EXPECT_EQ(a.waveformPeaks->at(1), 1.0);
    EXPECT_EQ(a.waveformPeaks->at(2), 0.5);
    EXPECT_EQ(a.waveformPeaks->at(255), 0.25);
    // 1e999 is too large for a double and becomes infinity. Both infinities give 0.0, so positive
    // infinity is not treated as a large peak that would clamp to 1.0.
    const auto inf = ChatAttachmentPayloadDto::fromJson(obj(R"({"waveformPeaks":[1e999,-1e999]})"));
    EXPECT_EQ(*inf.waveformPeaks, (QList<double>{0.0, 0.0}));
    // The integer 1 is written as 1.0, because peaks are held as doubles and keep that form in the
    // text.
    EXPECT_EQ(compact(ChatAttachmentPayloadDto::fromJson(obj(R"({"waveformPeaks":[1,0.5]})")).toJson()),
              uR"({"waveformPeaks":[1.0,0.5]})"_s);
}

TEST(ChatAttachmentPayloadDto, RoundTripsEveryField)
{
    // The attachment sits at data.uploads[0].attachment in the presign reply.
    const auto a = ChatAttachmentPayloadDto::fromJson(fixture(u"uploads_presign_ok.json"_s)
                                                          .value(u"data"_s)
                                                          .toMap()
                                                          .value(u"uploads"_s)
                                                          .toArray()
                                                          .at(0)
                                                          .toMap()
                                                          .value(u"attachment"_s)
                                                          .toMap());
    EXPECT_EQ(a.collectionSize, 3);
    EXPECT_EQ(ChatAttachmentPayloadDto::fromJson(a.toJson()), a);
    // Unset fields are not written, so the count shows that 28 fields were really filled. Without
    // it, the round trip above would also pass for a field lost in both directions.
    EXPECT_EQ(a.toJson().size(), 28);
}

TEST(ChatUploadConstraintsDto, DefaultsAndExtensions)
{
    // An empty object is a success, with limits of 4 files and 262,144,000 bytes, which is 250 ×
    // 1024 × 1024.
    const auto empty = ChatUploadConstraintsDto::fromJson(osvara::core::JsonObject()).value();
    EXPECT_EQ(empty.maxFiles, 4);
    EXPECT_EQ(empty.maxFileBytes, 262'144'000);
    EXPECT_TRUE(empty.allowedExtensions.isEmpty());
    // A bad limit does not fail the record: "6" is accepted as an integer text, while 1.5 is not
    // an integer and gives way to the default.
    const auto read = ChatUploadConstraintsDto::fromJson(obj(R"({"maxFiles":"6","maxFileBytes":1.5,
        "allowedExtensions":[" .PNG ","",null,"  ","Pdf",5]})"))
                          .value();
    EXPECT_EQ(read.maxFiles, 6);
    EXPECT_EQ(read.maxFileBytes, 262'144'000);
    // Entries are turned into text, trimmed and lower-cased, and blank ones are dropped. The
    // leading dot stays, and null and 5 become the texts "null" and "5" instead of being skipped.
    EXPECT_EQ(read.allowedExtensions, (QStringList{u".png"_s, u"null"_s, u"pdf"_s, u"5"_s}));
    // A text in place of the list fails the whole record, whereas null counts as a missing list.
    EXPECT_FALSE(ChatUploadConstraintsDto::fromJson(obj(R"({"allowedExtensions":"png"})")).hasValue());
    EXPECT_TRUE(ChatUploadConstraintsDto::fromJson(obj(R"({"allowedExtensions":null})")).hasValue());
    const auto fromFixture = ChatUploadConstraintsDto::fromJson(
        fixture(u"uploads_constraints_ok.json"_s).value(u"data"_s).toMap());
    ASSERT_TRUE(fromFixture.hasValue());
    EXPECT_EQ(fromFixture->maxFiles, 10);
}

TEST(ChatUploadFileDto, WritesTheDigestOnlyWhenComputed)
{
    EXPECT_EQ(compact(ChatUploadFileDto{u"a.png"_s, 10, u"image/png"_s, QString()}.toJson()),
              uR"({"fileName":"a.png","size":10,"mimeType":"image/png"})"_s);
    EXPECT_EQ(compact(ChatUploadFileDto{u"a.png"_s, 10, u"image/png"_s, u"ab"_s}.toJson()),
              uR"({"fileName":"a.png","size":10,"mimeType":"image/png","sha256":"ab"})"_s);
}

TEST(ChatPresignedUploadDto, HeadersBecomeTexts)
{
    // Every scalar kind is turned into text, and a null header is kept as "null" rather than
    // dropped. The expected value is a list of pairs, so the order of the headers is compared too.
    const auto p = ChatPresignedUploadDto::fromJson(obj(R"({"uploadUrl":" https://s/put ",
        "headers":{"content-length":1024,"x-null":null,"x-real":1.5,"x-text":"t","x-bool":true}})"));
    EXPECT_EQ(p.uploadUrl, u"https://s/put"_s);
    EXPECT_EQ(p.headers, (QList<QPair<QString, QString>>{{u"content-length"_s, u"1024"_s},
                                                         {u"x-null"_s, u"null"_s},
                                                         {u"x-real"_s, u"1.5"_s},
                                                         {u"x-text"_s, u"t"_s},
                                                         {u"x-bool"_s, u"true"_s}}));
    // A missing attachment gives a default record, so there is no optional to test first.
    EXPECT_EQ(p.attachment, ChatAttachmentPayloadDto{});
    // A list where the headers object belongs, and a null address, both read as empty without an
    // error.
    const auto none = ChatPresignedUploadDto::fromJson(obj(R"({"headers":[1],"uploadUrl":null})"));
    EXPECT_TRUE(none.headers.isEmpty());
    EXPECT_TRUE(none.uploadUrl.isEmpty());
}

TEST(ChatMultipartRecords, ReadWithDefaults)
{
    // The text "5242880" is accepted as an integer, but 2.0 is not, so partCount falls back to 0.
    EXPECT_EQ(
        ChatMultipartUploadDto::fromJson(obj(R"({"uploadId":" u ","partSize":"5242880","partCount":2.0})")),
        (ChatMultipartUploadDto{u"u"_s, 5242880, 0}));
    // The entry "x" is not an object and is skipped, which leaves two parts out of three. The etag
    // loses its outer spaces but keeps the quotes that belong to it.
    const auto inspection = ChatMultipartInspectionDto::fromJson(obj(R"({"uploadId":"u",
        "parts":["x",{"partNumber":"2","size":5,"uploadUrl":"https://p","etag":" \"e\" "},{"partNumber":1}]})"));
    ASSERT_TRUE(inspection.hasValue());
    // The input has no status, so this is the default.
    EXPECT_EQ(inspection->status, u"initiated"_s);
    ASSERT_EQ(inspection->parts.size(), 2);
    EXPECT_EQ(inspection->parts[0], (ChatMultipartPartDto{2, 5, u"https://p"_s, u"\"e\""_s}));
    EXPECT_EQ(inspection->parts[1].etag, std::nullopt);
    EXPECT_FALSE(inspection->attachment.has_value());
    EXPECT_FALSE(ChatMultipartInspectionDto::fromJson(obj(R"({"parts":{}})")).hasValue());
    const auto done = ChatMultipartInspectionDto::fromJson(
        fixture(u"uploads_multipart_get_ok.json"_s).value(u"data"_s).toMap());
    ASSERT_TRUE(done.hasValue());
    // The capital letter shows that the status is not lower-cased on reading.
    EXPECT_EQ(done->status, u"Uploaded"_s);
    ASSERT_TRUE(done->attachment.has_value());
    EXPECT_EQ(done->attachment->attachmentId, u"att-9"_s);
}

TEST(PendingComposerAttachment, CopyWithAlwaysReplacesTheThreeValues)
{
    PendingComposerAttachment p{.file = {u"/tmp/a.png"_s, u"a.png"_s},
                                .isUploading = true,
                                .uploadProgress = 0.5,
                                .error = u"Failed"_s,
                                .retryable = true,
                                .uploadStage = AttachmentUploadStage::uploading,
                                .multipartUploadId = u"m"_s};
    // The error is one of the three values that must be given on every call, so nullopt clears
    // "Failed". A caller who wants to keep an error has to pass it again. Progress and the
    // multipart id are not passed and are carried over.
    const auto cleared = p.copyWith(true, std::nullopt, true);
    EXPECT_FALSE(cleared.error.has_value());
    EXPECT_EQ(cleared.uploadProgress, 0.5);
    EXPECT_EQ(cleared.multipartUploadId, u"m"_s);
    EXPECT_EQ(cleared.file, p.file);
    // The trailing braces name the optional changes. The multipart id is not among them, so it is
    // still "m" afterwards.
    const auto done = p.copyWith(false, std::nullopt, false,
                                 {.uploadProgress = 1.0,
                                  .uploadStage = AttachmentUploadStage::ready,
                                  .uploadedAttachment = ChatAttachmentPayloadDto{.attachmentId = u"x"_s}});
    EXPECT_EQ(done.uploadStage, AttachmentUploadStage::ready);
    EXPECT_EQ(done.uploadProgress, 1.0);
    EXPECT_EQ(done.uploadedAttachment->attachmentId, u"x"_s);
    EXPECT_EQ(done.multipartUploadId, u"m"_s);
    EXPECT_FALSE(done.retryable);
}
