// The upload pipeline against the stand-in backend: validation, routing, single PUTs, failures.
#include "feature/chat/model/upload/upload_media.h"
#include "upload_test_support.h"

#include <QCryptographicHash>

using namespace osvara;
using namespace osvara::chat;
using namespace Qt::StringLiterals;
using osvara::test::makeFile;

namespace {

class UploadPipeline : public test::UploadFixture {
protected:
    // Gives the error's text. A result that succeeded fails the test and yields an empty string,
    // so its missing error is never read.
    QString message(const ChatUploadService::Result &r)
    {
        EXPECT_FALSE(r.hasValue());
        return r.hasValue() ? QString() : r.error().message();
    }
    // False also for a success and for an error that is not an upload error, so a false answer
    // means little unless the message is checked beside it.
    bool retryable(const ChatUploadService::Result &r)
    {
        return !r.hasValue() && r.error().upload() && r.error().upload()->retryable;
    }
};

TEST_F(UploadPipeline, ValidationFailsBeforeAnyTransfer)
{
    const QString a = makeFile(dir, u"a.txt"_s, 10);
    // The limit counts entries and not distinct files: the same path five times is one too many.
    EXPECT_EQ(message(upload({a, a, a, a, a})), u"You can attach up to 4 files at once"_s);
    const QString noDot = makeFile(dir, u"README"_s, 10);
    // One unsuitable file fails the whole batch, although the first file is fine.
    EXPECT_EQ(message(upload({a, noDot})), u"Unsupported file type: README"_s);
    const QString zip = makeFile(dir, u"bundle.zip"_s, 10);
    EXPECT_EQ(message(upload({zip})), u"Unsupported file type: bundle.zip"_s);
    // Sparse files: only their length matters here.
    const QString big = dir.filePath(u"huge.pdf"_s);
    {
        QFile f(big);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // One byte above the limit of 262144000. Setting the length avoids writing that much data.
        ASSERT_TRUE(f.resize(262144001));
    }
    const auto tooBig = upload({a, big});
    EXPECT_EQ(message(tooBig), u"File too large (max 250MB): huge.pdf"_s);
    EXPECT_FALSE(retryable(tooBig));
    const auto missing = upload({dir.filePath(u"gone.png"_s)});
    ASSERT_FALSE(missing.hasValue());
    // A missing file is reported as a local file error, not as an upload error.
    EXPECT_NE(missing.error().localFile(), nullptr);
    // Nothing was presigned or sent for any of these.
    EXPECT_TRUE(seen(u"/uploads/presign"_s).isEmpty());
    EXPECT_TRUE(seen(u"/__storage"_s).isEmpty());
}

TEST_F(UploadPipeline, SinglesGoInOnePresignBatchAndLandIntact)
{
    // The PDF is larger than an 8 MiB part and the video is one byte short of it. Both still go up
    // in a single PUT, as the empty file does.
    const QString pdf = makeFile(dir, u"Report.PDF"_s, 9000000);
    const QString mp4 = makeFile(dir, u"short.mp4"_s, 8388607);
    const QString empty = makeFile(dir, u"empty.txt"_s, 0);
    const auto result = upload({pdf, mp4, empty});
    ASSERT_TRUE(result.hasValue()) << result.error().message().toStdString();
    ASSERT_EQ(result.value().size(), 3);
    // The name keeps its letter case, although the extension is matched without regard to it.
    EXPECT_EQ(result.value()[0].fileName, std::optional<QString>(u"Report.PDF"_s));
    EXPECT_EQ(result.value()[1].kind, std::optional<QString>(u"video"_s));
    // An empty file has a size of 0, not a missing size.
    EXPECT_EQ(result.value()[2].size, std::optional<qint64>(0));
    EXPECT_EQ(seen(u"/uploads/presign"_s).size(), 1);
    EXPECT_TRUE(seen(u"/uploads/multipart"_s).isEmpty());
    // The storage received every byte: its digest matches the announced one.
    const QJsonObject objects = server->get(u"/__control/uploads"_s)[u"objects"_s].toObject();
    // Without this count the loop below would pass on an empty list.
    ASSERT_EQ(objects.size(), 3);
    for (const auto &o : objects) {
        const QJsonObject obj = o.toObject();
        EXPECT_EQ(obj[u"received"_s][u"sha256"_s].toString(), obj[u"expected"_s][u"sha256"_s].toString());
        EXPECT_EQ(obj[u"received"_s][u"size"_s].toInteger(), obj[u"expected"_s][u"size"_s].toInteger());
    }
    // The empty file: one preparing report at 0, no hashing progress, content-length 0.
    QList<test::StateEvent> emptyStates;
    for (const auto &s : states)
        if (s.path == empty && s.phase == ChatUploadPhase::preparing)
            emptyStates.append(s);
    ASSERT_EQ(emptyStates.size(), 1);
    EXPECT_EQ(emptyStates[0].fraction, std::optional<double>(0.0));
    // Progress of each file ends at 1, in order.
    EXPECT_EQ(progress.last(), (QPair<QString, double>{empty, 1.0}));
    // Hashing reports at most once per whole percent.
    int pdfPreparing = 0;
    for (const auto &s : states)
        pdfPreparing += s.path == pdf && s.phase == ChatUploadPhase::preparing;
    // 0 to 100 percent makes 101 values, and the report at the start makes 102.
    EXPECT_LE(pdfPreparing, 102);
    EXPECT_GE(pdfPreparing, 2);
}

TEST_F(UploadPipeline, PresignMismatchStorageRejectionAndCancel)
{
    const QString a = makeFile(dir, u"a.png"_s, 1000);
    const QString b = makeFile(dir, u"b.png"_s, 1000);
    // The reply plans one upload for two files. The batch is refused as a whole before the address
    // in it is used.
    fail({{u"path"_s, u"/uploads/presign"_s},
          {u"status"_s, 200},
          {u"body"_s,
           QJsonObject{{u"statusCode"_s, 200},
                       {u"data"_s,
                        QJsonObject{{u"uploads"_s, QJsonArray{QJsonObject{
                                                       {u"uploadUrl"_s, u"http://127.0.0.1:1/x"_s}}}}}}}}});
    const auto mismatch = upload({a, b});
    EXPECT_EQ(message(mismatch), u"Upload plan mismatch from server"_s);
    EXPECT_FALSE(retryable(mismatch));
    EXPECT_TRUE(seen(u"/__storage"_s).isEmpty());

    fail({{u"method"_s, u"PUT"_s}, {u"path"_s, u"/__storage/object/*"_s}, {u"status"_s, 403}});
    const auto rejected = upload({a});
    EXPECT_EQ(message(rejected), u"Server rejected the upload (403)"_s);
    // A 403 from storage is retryable for a single PUT, whereas for a part of a multipart upload
    // it is final.
    EXPECT_TRUE(retryable(rejected));

    // A slow storage answer, cancelled while it waits.
    fail({{u"method"_s, u"PUT"_s}, {u"path"_s, u"/__storage/object/*"_s}, {u"delayMs"_s, 3000}});
    // Tokens are given per path, so one file of a batch can be cancelled.
    auto token = std::make_shared<core::CancelToken>();
    onState = [token](const test::StateEvent &s) {
        if (s.phase == ChatUploadPhase::uploading)
            QTimer::singleShot(200, token.get(), [token] { token->cancel(); });
    };
    const auto cancelled = upload({a}, {}, {{a, token}});
    EXPECT_EQ(message(cancelled), u"Upload cancelled"_s);
    EXPECT_FALSE(retryable(cancelled));

    // A presign refused with the server's message keeps it, not retryable for a 4xx.
    onState = nullptr;
    fail({{u"path"_s, u"/uploads/presign"_s},
          {u"status"_s, 422},
          {u"body"_s, QJsonObject{{u"statusCode"_s, 422}, {u"message"_s, u"Quota exceeded"_s}}}});
    const auto refused = upload({a});
    EXPECT_EQ(message(refused), u"Quota exceeded"_s);
    EXPECT_FALSE(retryable(refused));
}

TEST_F(UploadPipeline, APlainHttpUploadAddressOffThisMachineIsRefused)
{
    const QString a = makeFile(dir, u"a.png"_s, 1000);
    // One upload with an attachment for one file, so the plan matches and only its address can be
    // the reason for the refusal.
    fail({{u"path"_s, u"/uploads/presign"_s},
          {u"status"_s, 200},
          {u"body"_s,
           QJsonObject{{u"statusCode"_s, 200},
                       {u"data"_s, QJsonObject{{u"uploads"_s,
                                                QJsonArray{QJsonObject{
                                                    {u"uploadUrl"_s, u"http://storage.example.test/put/a"_s},
                                                    {u"attachment"_s,
                                                     QJsonObject{{u"attachmentId"_s, u"att-1"_s}}}}}}}}}}});
    const auto refused = upload({a});
    EXPECT_EQ(message(refused), u"Upload address is not secure"_s);
    EXPECT_FALSE(retryable(refused));
    EXPECT_TRUE(seen(u"/__storage"_s).isEmpty());
}

TEST_F(UploadPipeline, AFileThatShrinksDuringTheUploadFailsAsALocalFileError)
{
    const QString a = makeFile(dir, u"shrinking.csv"_s, 200000);
    // The file is cut only once sending is reported, after its full length of 200000 bytes has
    // been announced. Later reports cut it to the same 100 bytes again, which changes nothing.
    onState = [a](const test::StateEvent &s) {
        if (s.phase == ChatUploadPhase::uploading) {
            QFile f(a);
            ASSERT_TRUE(f.resize(100));
        }
    };
    const auto result = upload({a});
    ASSERT_FALSE(result.hasValue());
    // The fault lies with the file and not the network, so it must arrive as a local file error
    // that names the file.
    ASSERT_NE(result.error().localFile(), nullptr) << result.error().message().toStdString();
    EXPECT_TRUE(result.error().message().contains(u"shrinking.csv"_s));
}

TEST_F(UploadPipeline, ConstraintsAreCachedAndFallBackToDefaults)
{
    QDateTime now = QDateTime::currentDateTime();
    // The service reads the time through this reference, so moving now forward expires the cache
    // without waiting.
    uploads.setClock([&now] { return now; });
    server->post(u"/__control/uploads/constraints"_s,
                 {{u"maxFiles"_s, 1}, {u"allowedExtensions"_s, QJsonArray{u"txt"_s}}});
    EXPECT_EQ(test::await(uploads.getConstraints()).maxFiles, 1);
    // One second short of the 900 for which a good answer is kept, so no second request follows.
    now = now.addSecs(899);
    EXPECT_EQ(test::await(uploads.getConstraints()).maxFiles, 1);
    EXPECT_EQ(seen(u"/uploads/constraints"_s).size(), 1);
    // Expired; the server now lists no extensions: defaults for 120 seconds.
    now = now.addSecs(2);
    server->post(u"/__control/uploads/constraints"_s,
                 {{u"maxFiles"_s, 2}, {u"allowedExtensions"_s, QJsonArray{}}});
    // An answer without extensions is not used in part: its maxFiles of 2 is dropped as well.
    EXPECT_EQ(test::await(uploads.getConstraints()), chat::upload::defaultConstraints());
    // Still inside the 120 seconds, so the defaults are served without asking again.
    now = now.addSecs(119);
    (void)test::await(uploads.getConstraints());
    EXPECT_EQ(seen(u"/uploads/constraints"_s).size(), 2);
    now = now.addSecs(2);
    fail({{u"path"_s, u"/uploads/constraints"_s}, {u"status"_s, 503}});
    // A failed request also leads to the defaults, not to the last good answer.
    EXPECT_EQ(test::await(uploads.getConstraints()), chat::upload::defaultConstraints());
    // The third request shows that the short period had ended and the server was asked again.
    EXPECT_EQ(seen(u"/uploads/constraints"_s).size(), 3);
}

} // namespace
