// The upload calls of the chat REST client at the transport seam: ordered bodies, time-outs and
// the reading of their replies into records.
#include "fake_transport.h"
#include "feature/chat/model/network/message_network_service.h"
#include "wait.h"

#include <gtest/gtest.h>

using namespace osvara;
using namespace osvara::chat;
using namespace Qt::StringLiterals;
using osvara::test::await;
using osvara::test::CannedReply;

namespace {

// Checks the upload calls by the exact request they produce and by the records they read from
// canned replies, with no network. The fake transport records each request and answers it with the
// front of its queue, or with a plain 200 envelope once the queue is empty. Replies must therefore
// be queued before the call, in the order of the calls. A table-driven fixture built on this one
// runs the presign call over several reply shapes.
class ChatRestUploads : public ::testing::Test {
protected:
    test::FakeClient fake;
    MessageNetworkService service{core::QentLogger::load(u"MessageService"_s),
                                  std::make_shared<MessageNetworkRepository>(fake.client)};
    void reply(int status, const char *body)
    {
        fake.transport->replies.push_back(CannedReply{status, QByteArray(body), {}});
    }
    // Valid only once a request has gone out, since `back()` on an empty vector is undefined. The
    // raw bytes are returned so that key order can be compared too.
    QByteArray lastRawBody() const { return fake.transport->requests.back().rawBody; }
};

TEST_F(ChatRestUploads, InitiateAddsTheKindAfterTheFilesOwnKeys)
{
    reply(201, R"({"statusCode":201,"data":{"uploadId":"u-1","partSize":8388608,"partCount":2}})");
    const ChatUploadFileDto file{u"clip.mov"_s, 9000000, u"video/quicktime"_s, u"ab12"_s};
    const auto plan = await(service.initiateMultipartUpload(file, u"video"_s));
    // Compared as bytes because a `QJsonObject` sorts its keys and would hide the order: `kind`
    // has to follow the file's own keys.
    EXPECT_EQ(
        lastRawBody(),
        QByteArray(
            R"({"file":{"fileName":"clip.mov","size":9000000,"mimeType":"video/quicktime","sha256":"ab12","kind":"video"}})"));
    EXPECT_EQ(fake.transport->lastPath(), u"/uploads/multipart"_s);
    ASSERT_TRUE(plan.hasValue());
    // The numbers fit the file: 9000000 bytes are one part of 8388608 and a second of 611392.
    EXPECT_EQ(plan.value(), (ChatMultipartUploadDto{u"u-1"_s, 8388608, 2}));
}

TEST_F(ChatRestUploads, CompleteSendsSortedPartsWithTheLongReceiveTimeout)
{
    reply(200, R"({"statusCode":200,"data":{"other":1}})");
    // Only the part number and the etag reach the body; the 10 and the 5 do not. The etag keeps
    // its own quotes, escaped in the JSON, and a missing one goes out as `null` instead of being
    // left out.
    ChatMultipartPartDto a{1, 10, {}, u"\"e1\""_s};
    ChatMultipartPartDto b{2, 5, {}, std::nullopt};
    const auto attachment = await(service.completeMultipartUpload(u"u/1"_s, u"ff00"_s, {a, b}));
    const core::HttpRequest &r = fake.transport->requests.back();
    // The slash in the id is encoded, or it would split the id into two path segments.
    EXPECT_EQ(r.path, u"/uploads/multipart/u%2F1/complete"_s);
    // Five minutes, set on this request.
    EXPECT_EQ(r.receiveTimeoutMs, 300000);
    EXPECT_EQ(r.sendTimeoutMs, 0); // the client's own
    EXPECT_EQ(
        lastRawBody(),
        QByteArray(
            R"({"sha256":"ff00","parts":[{"partNumber":1,"etag":"\"e1\""},{"partNumber":2,"etag":null}]})"));
    // No "attachment" in the reply: a record read from an empty object.
    ASSERT_TRUE(attachment.hasValue());
    EXPECT_EQ(attachment.value(), ChatAttachmentPayloadDto{});
}

TEST_F(ChatRestUploads, RecordsReadAlikeNestedOrAtTheTop)
{
    // Both replies are queued first and used in order, so the nested form answers the first call
    // and the flat one the second. The part number comes as the text "2" and is read as 2, and the
    // "junk" entry, which is no object, is dropped.
    reply(
        200,
        R"({"statusCode":200,"data":{"uploadId":"u","status":"completing","parts":[{"partNumber":"2","etag":"x"},"junk"]}})");
    reply(200, R"({"uploadId":"u","status":"completing","parts":[{"partNumber":"2","etag":"x"},"junk"]})");
    const auto nested = await(service.inspectMultipartUpload(u"u"_s));
    const auto top = await(service.inspectMultipartUpload(u"u"_s));
    ASSERT_TRUE(nested.hasValue());
    ASSERT_TRUE(top.hasValue());
    EXPECT_EQ(nested.value(), top.value());
    ASSERT_EQ(nested.value().parts.size(), 1);
    EXPECT_EQ(nested.value().parts.first().partNumber, 2);
    // An empty constraints reply reads the record's defaults.
    reply(200, "");
    const auto constraints = await(service.getUploadConstraints());
    ASSERT_TRUE(constraints.hasValue());
    EXPECT_EQ(constraints.value().maxFiles, 4);
    EXPECT_TRUE(constraints.value().allowedExtensions.isEmpty());
}

// One row pairs a reply body with the number of uploads to be read from it. `name` appears only in
// failure messages.
struct PresignCase {
    const char *name;
    const char *reply;
    int count; // -1: the call fails
};

// Joins the fixture with the parameter interface, so a test body can use the reply queue and
// `GetParam()` together.
class PresignReplies : public ChatRestUploads, public ::testing::WithParamInterface<PresignCase> {};

TEST_P(PresignReplies, ReadsTheUploadsList)
{
    reply(200, GetParam().reply);
    const auto uploads =
        await(service.presignUploads({ChatUploadFileDto{u"a.png"_s, 1, u"image/png"_s, {}}}));
    // Checked before the result is looked at, so it holds for the failing row too. A file without
    // a digest sends no `sha256` key at all.
    EXPECT_EQ(lastRawBody(),
              QByteArray(R"({"files":[{"fileName":"a.png","size":1,"mimeType":"image/png"}]})"));
    // Returns here because a failed result has no list to count.
    if (GetParam().count < 0) {
        EXPECT_FALSE(uploads.hasValue()) << GetParam().name;
        return;
    }
    ASSERT_TRUE(uploads.hasValue()) << GetParam().name;
    EXPECT_EQ(uploads.value().size(), GetParam().count) << GetParam().name;
}

// A missing list counts as empty, but a list of the wrong type fails the call. Of the four mixed
// entries the two objects are kept. Tests are named by index because the row names contain spaces,
// which GoogleTest does not accept in test names.
INSTANTIATE_TEST_SUITE_P(
    Table, PresignReplies,
    ::testing::Values(PresignCase{"no body", "", 0},
                      PresignCase{"no uploads", R"({"statusCode":200,"data":{}})", 0},
                      PresignCase{"top level", R"({"uploads":[{"uploadUrl":"http://s/1"}]})", 1},
                      PresignCase{"mixed entries",
                                  R"({"data":{"uploads":[{"uploadUrl":"a"},3,"x",{"uploadUrl":"b"}]}})", 2},
                      PresignCase{"not a list", R"({"data":{"uploads":"nope"}})", -1}),
    [](const auto &p) { return std::to_string(p.index); });

TEST_F(ChatRestUploads, PresignFailureCarriesTheServersMessageAsAnUploadFailure)
{
    fake.transport->replies.push_back(
        CannedReply::json(413, {{u"statusCode"_s, 413}, {u"message"_s, u"Too big"_s}}));
    const auto failed = await(service.presignUploads({ChatUploadFileDto{u"a.png"_s, 1, u"image/png"_s, {}}}));
    ASSERT_FALSE(failed.hasValue());
    // The refusal is turned into an upload failure, so callers find the server's text and the 413
    // under `other` and no HTTP error beside it.
    EXPECT_FALSE(failed.error().httpError.has_value());
    EXPECT_EQ(failed.error().other.message, u"Too big"_s);
    EXPECT_EQ(failed.error().other.category, u"upload"_s);
    EXPECT_EQ(failed.error().other.operation, u"attachment.presign"_s);
    EXPECT_EQ(failed.error().other.statusCode, std::optional<int>(413));
    // The multipart calls hand transport failures on unchanged.
    fake.transport->replies.push_back(CannedReply{409, "Conflict", {}});
    const auto sign = await(service.signMultipartPart(u"u"_s, 3));
    ASSERT_FALSE(sign.hasValue());
    ASSERT_TRUE(sign.error().httpError.has_value());
    EXPECT_EQ(sign.error().httpError->response->statusCode, 409);
    EXPECT_EQ(fake.transport->lastPath(), u"/uploads/multipart/u/parts/3"_s);
}

TEST_F(ChatRestUploads, SendMessageBuildsTheWireBodyFromTheRequest)
{
    SendMessageRequest request;
    request.conversationId = u"c-1"_s;
    request.clientMessageId = u"temp-5"_s;
    request.content.text = u"  hi  "_s;
    ChatAttachmentPayloadDto attachment;
    attachment.attachmentId = u"att-1"_s;
    request.attachments = {attachment};
    (void)await(service.sendMessage(request));
    // No reply was queued, so the transport's default 200 answered; only the request matters here.
    const QJsonObject body = fake.transport->lastBody();
    EXPECT_EQ(body.value(u"text"_s).toString(), u"hi"_s);
    EXPECT_EQ(body.value(u"conversationId"_s).toString(), u"c-1"_s);
    EXPECT_EQ(body.value(u"attachments"_s).toArray().first()[u"attachmentId"_s].toString(), u"att-1"_s);
    // The nested content is flattened: its trimmed text sits at the top level as `text`, and no
    // `content` key goes out with it.
    EXPECT_FALSE(body.contains(u"content"_s));
    EXPECT_FALSE(body.contains(u"meta"_s));
}

} // namespace
