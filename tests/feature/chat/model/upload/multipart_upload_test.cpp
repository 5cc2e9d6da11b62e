// The resumable multipart upload against the stand-in backend: a 300 MB file within a bounded
// memory budget, resuming from the parts already held, and the failures of parts and plans.
#include "feature/chat/model/network/fake_transport.h"
#include "upload_test_support.h"

using namespace osvara;
using namespace osvara::chat;
using namespace Qt::StringLiterals;
using osvara::test::makeFile;

namespace {

// The part size of the backend's plans, 8388608 bytes. The tests size their files in this unit so
// that the number of parts is known beforehand.
constexpr qint64 part = 8LL * 1024 * 1024;

class MultipartUpload : public test::UploadFixture {
protected:
    // Lists the part numbers of the PUTs the backend has recorded, in recorded order. Attempts
    // that were answered with a failure are included, so this shows what was sent and not what was
    // stored.
    QStringList partsSent()
    {
        QStringList out;
        for (const auto &[method, path] : seen(u"/__storage/part/"_s))
            if (method == u"PUT"_s)
                out << path.section(u'/', 3, 3);
        return out;
    }
    // The reference points into the result, so the result must outlive it and must not be
    // reassigned while it is in use.
    const ChatUploadException &uploadError(const ChatUploadService::Result &r)
    {
        // Returned when the upload succeeded or failed with another kind of error, so the caller's
        // comparisons fail instead of reading through a null pointer.
        static const ChatUploadException none;
        EXPECT_FALSE(r.hasValue());
        if (r.hasValue() || !r.error().upload())
            return none;
        return *r.error().upload();
    }
};

TEST_F(MultipartUpload, ThreeHundredMegabytesStreamWithinTheMemoryBudget)
{
    // The backend's limit for this account is above the default 250 MB.
    server->post(u"/__control/uploads/constraints"_s, {{u"maxFiles"_s, 4},
                                                       {u"maxFileBytes"_s, 400LL * 1024 * 1024},
                                                       {u"allowedExtensions"_s, QJsonArray{u"mp4"_s}}});
    const QString path = makeFile(dir, u"long.mp4"_s, 300LL * 1024 * 1024);
    // Measured after the file is made, so the work of making it is not counted as growth.
    const qint64 baseline = test::residentBytes();
    qint64 peak = baseline;
    // The peak is sampled every 20 ms while the event loop runs and again at each state report,
    // which catches moments the timer would miss.
    QTimer sampler;
    QObject::connect(&sampler, &QTimer::timeout, &sampler,
                     [&peak] { peak = std::max(peak, test::residentBytes()); });
    sampler.start(20);
    onState = [&peak](const test::StateEvent &) { peak = std::max(peak, test::residentBytes()); };
    const auto result = upload({path}, {}, {}, 280000);
    sampler.stop();
    ASSERT_TRUE(result.hasValue()) << result.error().message().toStdString();
    EXPECT_EQ(result.value().first().size, std::optional<qint64>(300LL * 1024 * 1024));
    EXPECT_EQ(result.value().first().kind, std::optional<QString>(u"video"_s));
    // The backend checked the assembled file against the digest before answering.
    EXPECT_TRUE(result.value().first().attachmentId.has_value());
    // 300 MiB over 8 MiB is 37.5, so 37 full parts and one half part. Exactly 38 PUTs also means
    // that no part was sent twice.
    EXPECT_EQ(partsSent().size(), 38);
    const qint64 growth = peak - baseline;
    std::printf("multipart 300 MB: baseline %lld KiB, peak %lld KiB, growth %lld KiB\n", baseline / 1024,
                peak / 1024, growth / 1024);
#if defined(__SANITIZE_ADDRESS__)
    // AddressSanitizer keeps freed memory in quarantine, so resident size says nothing of the budget.
    (void)growth;
#else
    // The budget equals eight parts, far less than the file, so holding the whole file in memory
    // would fail here.
    EXPECT_LT(growth, 64LL * 1024 * 1024);
#endif
    // State reports while sending: the start, the plan, then once per whole percent at most.
    int uploading = 0;
    for (const auto &s : states)
        uploading += s.phase == ChatUploadPhase::uploading;
    EXPECT_LE(uploading, 2 + 101);
    // Reports made only at the start, the plan and the end of each part would come to about 40, so
    // this bound asks for progress within the parts too.
    EXPECT_GE(uploading, 50);
    EXPECT_EQ(states.last().phase, ChatUploadPhase::finalizing);
}

TEST_F(MultipartUpload, AResumeSendsOnlyTheMissingParts)
{
    // 4 * 8388608 + 1000 is 33555432 bytes, which leaves a last part of 1000 bytes.
    const qint64 size = 4 * part + 1000; // five parts
    const QString path = makeFile(dir, u"talk.m4a"_s, size);
    // The second part fails; the first and third of its group arrive; the next group never starts.
    fail({{u"method"_s, u"PUT"_s},
          {u"path"_s, u"/__storage/part/2/*"_s},
          {u"status"_s, 503},
          {u"text"_s, u"SlowDown"_s}});
    const auto first = upload({path});
    const ChatUploadException &e = uploadError(first);
    EXPECT_TRUE(e.retryable);
    // The id has to come back with the failure, because the resume below is addressed by it.
    ASSERT_TRUE(e.multipartUploadId.has_value());
    EXPECT_EQ(e.message, u"The server could not finish the upload. Try again."_s);
    QStringList sent = partsSent();
    // Sorted because parts of one group can reach the backend in any order. Part 2 is in the list
    // although it was refused.
    sent.sort();
    EXPECT_EQ(sent, (QStringList{u"1"_s, u"2"_s, u"3"_s}));

    // Clears the recorded requests but not the parts already held, so the next list shows only
    // what the resume sends.
    server->post(u"/__control/reset"_s);
    // The second argument maps a file's path to the upload id to continue.
    const auto resumed = upload({path}, {{path, *e.multipartUploadId}});
    ASSERT_TRUE(resumed.hasValue()) << resumed.error().message().toStdString();
    sent = partsSent();
    sent.sort();
    EXPECT_EQ(sent, (QStringList{u"2"_s, u"4"_s, u"5"_s}));
    // The first report already shows the share held: parts 1 and 3.
    std::optional<double> firstShare;
    // Reports without a share, or with a share of 0, come before the held parts are known and are
    // skipped.
    for (const auto &s : states)
        if (s.phase == ChatUploadPhase::uploading && s.fraction && *s.fraction > 0) {
            firstShare = s.fraction;
            break;
        }
    ASSERT_TRUE(firstShare.has_value());
    // 16777216 of 33555432 bytes, just under one half.
    EXPECT_DOUBLE_EQ(*firstShare, double(2 * part) / double(size));
    EXPECT_EQ(states.last().uploadId, e.multipartUploadId);

    // Resuming a finished upload returns its attachment without sending anything.
    server->post(u"/__control/reset"_s);
    const auto again = upload({path}, {{path, *e.multipartUploadId}});
    ASSERT_TRUE(again.hasValue());
    EXPECT_EQ(again.value().first().attachmentId, resumed.value().first().attachmentId);
    EXPECT_TRUE(partsSent().isEmpty());
    // The upload is already complete, so it must not be completed a second time, nor report that
    // it is finalizing.
    EXPECT_TRUE(seen(u"/uploads/multipart/"_s + *e.multipartUploadId + u"/complete"_s).isEmpty());
    for (const auto &s : states)
        EXPECT_NE(s.phase, ChatUploadPhase::finalizing);
}

TEST_F(MultipartUpload, PartFailures)
{
    // Three parts, the last of 10 bytes. The failures below all hit part 2.
    const QString path = makeFile(dir, u"clip.mov"_s, 2 * part + 10);
    // A success status is not enough: without the receipt in the answer the part counts as failed,
    // though it may be tried again.
    fail({{u"method"_s, u"PUT"_s},
          {u"path"_s, u"/__storage/part/2/*"_s},
          {u"status"_s, 200},
          {u"text"_s, u""_s}});
    auto r = upload({path});
    EXPECT_EQ(uploadError(r).message, u"Upload part receipt is missing"_s);
    EXPECT_TRUE(uploadError(r).retryable);
    // Stops the test here, since the next line reads the id and every later step resumes with it.
    ASSERT_TRUE(uploadError(r).multipartUploadId.has_value());
    const QString id = *uploadError(r).multipartUploadId;

    // 409 is retryable although it is a 4xx status; 403 further down is not.
    fail({{u"method"_s, u"PUT"_s},
          {u"path"_s, u"/__storage/part/2/*"_s},
          {u"status"_s, 409},
          {u"text"_s, u"Conflict"_s}});
    r = upload({path}, {{path, id}});
    EXPECT_TRUE(uploadError(r).retryable);
    EXPECT_EQ(uploadError(r).multipartUploadId, std::optional<QString>(id)); // the retry keeps the known id

    fail({{u"method"_s, u"PUT"_s},
          {u"path"_s, u"/__storage/part/2/*"_s},
          {u"status"_s, 403},
          {u"text"_s, u"AccessDenied"_s}});
    r = upload({path}, {{path, id}});
    EXPECT_EQ(uploadError(r).message, u"The video could not be uploaded."_s);
    EXPECT_FALSE(uploadError(r).retryable);

    // A slow part only delays the upload.
    fail({{u"method"_s, u"PUT"_s}, {u"path"_s, u"/__storage/part/2/*"_s}, {u"delayMs"_s, 500}});
    r = upload({path}, {{path, id}});
    // The same upload id still finishes after three failed attempts, even though the last of them
    // was reported as not retryable.
    ASSERT_TRUE(r.hasValue()) << r.error().message().toStdString();
}

TEST_F(MultipartUpload, BackendStatesAndUnusablePlans)
{
    // 8388613 bytes need exactly two parts, and the unusable plans below are measured against
    // that.
    const QString path = makeFile(dir, u"song.wav"_s, part + 5);
    // Start an upload and stop it at its first part.
    fail({{u"method"_s, u"PUT"_s}, {u"path"_s, u"/__storage/part/1/*"_s}, {u"status"_s, 500}});
    auto r = upload({path});
    ASSERT_TRUE(uploadError(r).multipartUploadId.has_value());
    const QString id = *uploadError(r).multipartUploadId;

    // Puts the upload into a state where the backend is still assembling it. The client must
    // report a retryable failure that keeps the id, and the message names audio because the file
    // is a .wav.
    server->post(u"/__control/uploads/multipart/"_s + id, {{u"status"_s, u"completing"_s}});
    r = upload({path}, {{path, id}});
    EXPECT_EQ(uploadError(r).message, u"Audio is still finalizing. Try again shortly."_s);
    EXPECT_TRUE(uploadError(r).retryable);
    EXPECT_EQ(uploadError(r).multipartUploadId, std::optional<QString>(id));

    // Each plan breaks one rule. 5242880 * 2 would cover the file, so there the part size itself
    // is refused. The others have no parts, an empty id, one part too few, one too many, and a
    // count far beyond the file.
    for (const QJsonObject &plan :
         {QJsonObject{{u"uploadId"_s, u"x"_s}, {u"partSize"_s, 5242880}, {u"partCount"_s, 2}},
          QJsonObject{{u"uploadId"_s, u"x"_s}, {u"partSize"_s, part}, {u"partCount"_s, 0}},
          QJsonObject{{u"uploadId"_s, u""_s}, {u"partSize"_s, part}, {u"partCount"_s, 2}},
          QJsonObject{{u"uploadId"_s, u"x"_s}, {u"partSize"_s, part}, {u"partCount"_s, 1}},
          QJsonObject{{u"uploadId"_s, u"x"_s}, {u"partSize"_s, part}, {u"partCount"_s, 3}},
          QJsonObject{{u"uploadId"_s, u"x"_s}, {u"partSize"_s, part}, {u"partCount"_s, 1000000000}}}) {
        // Clears the record each round, so the check for sent parts concerns this plan alone.
        server->post(u"/__control/reset"_s);
        fail({{u"method"_s, u"POST"_s},
              {u"path"_s, u"/uploads/multipart"_s},
              {u"status"_s, 201},
              {u"body"_s, QJsonObject{{u"statusCode"_s, 201}, {u"data"_s, plan}}}});
        r = upload({path});
        EXPECT_EQ(uploadError(r).message, u"Invalid multipart upload plan"_s);
        EXPECT_FALSE(uploadError(r).retryable);
        // The id "x" from a refused plan is not passed on, so a retry cannot resume from it.
        EXPECT_FALSE(uploadError(r).multipartUploadId.has_value());
        EXPECT_TRUE(partsSent().isEmpty());
    }

    // An unknown resume id fails by the mapping, carrying that id.
    r = upload({path}, {{path, u"mpu-unknown"_s}});
    EXPECT_EQ(uploadError(r).multipartUploadId, std::optional<QString>(u"mpu-unknown"_s));
    EXPECT_FALSE(uploadError(r).retryable);
}

TEST_F(MultipartUpload, APlainHttpPartAddressOffThisMachineIsRefused)
{
    // Two parts of the same size, so one scripted answer serves both.
    const QString path = makeFile(dir, u"song.wav"_s, 2 * part);
    // The trailing wildcard matches the requests for a part's address and not the one that creates
    // the upload, so the plan itself is genuine.
    fail({{u"method"_s, u"POST"_s},
          {u"path"_s, u"/uploads/multipart/*"_s},
          {u"times"_s, 2},
          {u"status"_s, 200},
          {u"body"_s,
           QJsonObject{{u"statusCode"_s, 200},
                       {u"data"_s, QJsonObject{{u"partNumber"_s, 1},
                                               {u"size"_s, part},
                                               {u"uploadUrl"_s, u"http://storage.example.test/p/1"_s}}}}}});
    const auto r = upload({path});
    EXPECT_EQ(uploadError(r).message, u"Upload address is not secure"_s);
    EXPECT_FALSE(uploadError(r).retryable);
    // The address is checked before any data leaves, so storage sees no PUT.
    EXPECT_TRUE(partsSent().isEmpty());
}

TEST(MultipartIncomplete, ARetryAfterAnIncompleteUploadKeepsItsId)
{
    // The backend lists a part beyond the plan: the count cannot match.
    test::FakeClient fake;
    auto service = std::make_shared<MessageNetworkService>(
        core::QentLogger::load(u"MessageService"_s), std::make_shared<MessageNetworkRepository>(fake.client));
    ChatUploadService uploads(service);
    // The listed parts of 10 and 1 bytes add up to the file's 11, so a check of the bytes alone
    // would pass. Only the count, two parts against a plan of one, shows that something is off.
    fake.transport->replies.push_back(
        test::CannedReply{200,
                          R"({"statusCode":200,"data":{"uploadId":"up-4","status":"initiated",
        "partSize":8388608,"partCount":1,"parts":[{"partNumber":1,"size":10,"etag":"a"},{"partNumber":2,"size":1,"etag":"b"}]}})",
                          {}});
    // Nothing exists at this path, which is fine because the upload must fail before it reads the
    // file.
    PreparedUploadFile file{ChatUploadFileDto{u"a.mov"_s, 11, u"video/quicktime"_s, u"00"_s}, u"video"_s,
                            u"/nowhere/a.mov"_s};
    // Called directly, without the checks of upload(), which would reject a missing file.
    const auto result = test::await(uploads.uploadMultipart(file, nullptr, {}, u"up-4"_s));
    ASSERT_FALSE(result.hasValue());
    ASSERT_NE(result.error().upload(), nullptr);
    EXPECT_EQ(result.error().upload()->message, u"Multipart upload is incomplete"_s);
    EXPECT_TRUE(result.error().upload()->retryable);
    EXPECT_EQ(result.error().upload()->multipartUploadId, std::optional<QString>(u"up-4"_s));
    // The single request is the lookup of the existing upload.
    EXPECT_EQ(fake.transport->requests.size(), 1u); // nothing was sent or completed
}

} // namespace
