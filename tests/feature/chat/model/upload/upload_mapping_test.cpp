// Failure mapping, report fields, media types and kinds of the upload pipeline.
#include "feature/chat/model/upload/chat_upload_service.h"
#include "feature/chat/model/upload/upload_media.h"

#include <QJsonObject>
#include <gtest/gtest.h>

using namespace osvara;
using namespace osvara::chat;
using namespace Qt::StringLiterals;

namespace {

// Builds an error of the given kind. A response is attached only for a status above 0, so
// timeouts, lost connections and cancels carry none, and the mapping has to decide by their kind
// alone.
core::HttpError httpError(core::HttpErrorKind kind, int status = 0, QJsonValue body = {})
{
    core::HttpError e;
    e.kind = kind;
    if (status > 0) {
        core::HttpResponse r;
        r.statusCode = status;
        r.data = body;
        e.response = r;
    }
    return e;
}

// One row of the mapping table: an error, the kind of file being sent, and what the user should
// see.
struct HttpCase {
    // Printed when a check fails. The tests themselves are named by row index, because these texts
    // contain spaces, which GoogleTest does not allow in names.
    const char *name;
    core::HttpError error;
    // The kind of the file, which is worked into the general message; not the kind of the error.
    QString kind;
    QString message;
    bool retryable;
};

class HttpMapping : public ::testing::TestWithParam<HttpCase> {};

TEST_P(HttpMapping, MessageAndRetryable)
{
    const HttpCase &c = GetParam();
    const ChatUploadException e = ChatUploadService::uploadException(c.error, u"up-1"_s, c.kind);
    EXPECT_EQ(e.message, c.message) << c.name;
    EXPECT_EQ(e.retryable, c.retryable) << c.name;
    // The id passed in must come back unchanged whatever the error was, or a later retry could not
    // resume.
    EXPECT_EQ(e.multipartUploadId, std::optional<QString>(u"up-1"_s)) << c.name;
}

using K = core::HttpErrorKind;
// Timeouts and lost connections are retryable with fixed texts. Among statuses, 409 and the 5xx
// rows are retryable, 400 and 403 are not. A message in the body, at the top or under "data", is
// trimmed and replaces the general text without changing whether a retry is offered: 502 with
// "Busy" stays retryable. A body that is plain text, such as "Forbidden", is not shown.
INSTANTIATE_TEST_SUITE_P(
    Table, HttpMapping,
    ::testing::Values(HttpCase{"send timeout", httpError(K::sendTimeout), u"video"_s,
                               u"The upload took too long. Check your connection and retry."_s, true},
                      HttpCase{"connection", httpError(K::connectionError), u"video"_s,
                               u"The upload lost its network connection."_s, true},
                      HttpCase{"403 video", httpError(K::badResponse, 403, u"Forbidden"_s), u"video"_s,
                               u"The video could not be uploaded."_s, false},
                      // An audio failure names audio, not video.
                      HttpCase{"403 audio", httpError(K::badResponse, 403), u"audio"_s,
                               u"The audio could not be uploaded."_s, false},
                      HttpCase{"409", httpError(K::badResponse, 409), u"video"_s,
                               u"The video could not be uploaded."_s, true},
                      HttpCase{"503", httpError(K::badResponse, 503), u"audio"_s,
                               u"The server could not finish the upload. Try again."_s, true},
                      HttpCase{
                          "server message",
                          httpError(K::badResponse, 400, QJsonObject{{u"message"_s, u"  Too many parts "_s}}),
                          u"video"_s, u"Too many parts"_s, false},
                      HttpCase{"nested message",
                               httpError(K::badResponse, 502,
                                         QJsonObject{{u"data"_s, QJsonObject{{u"message"_s, u"Busy"_s}}}}),
                               u"video"_s, u"Busy"_s, true},
                      HttpCase{"cancelled", httpError(K::cancel), u"video"_s,
                               u"The video could not be uploaded."_s, false}),
    [](const auto &p) { return std::to_string(p.index); });

TEST(UploadMapping, ApplicationExceptions)
{
    osvara::core::RestFailure f;
    f.other.message = u"  Bad file list "_s;
    f.other.category = u"upload"_s;
    f.other.statusCode = 400;
    ChatUploadException e = ChatUploadService::uploadException(f, std::nullopt, QString());
    EXPECT_EQ(e.message, u"Bad file list"_s);
    EXPECT_FALSE(e.retryable);
    // Only the status changes, from 400 to 503, and that alone makes the failure retryable.
    f.other.statusCode = 503;
    EXPECT_TRUE(ChatUploadService::uploadException(f, std::nullopt, QString()).retryable);
    // With neither a message nor a status left, the category "network" makes it retryable and a
    // fixed text is used.
    f.other = {};
    f.other.category = u"network"_s;
    e = ChatUploadService::uploadException(f, u"m"_s, QString());
    EXPECT_EQ(e.message, u"The upload could not be started."_s);
    EXPECT_TRUE(e.retryable);
    EXPECT_EQ(e.multipartUploadId, std::optional<QString>(u"m"_s));
    // An unreadable reply is the unexpected case: retryable, named by the file's kind.
    e = ChatUploadService::uploadException(osvara::core::RestFailure::invalid(u"x"_s, u"/p"_s), std::nullopt,
                                           u"document"_s);
    // The "x" given to the invalid reply is not shown to the user.
    EXPECT_EQ(e.message, u"The document could not be uploaded."_s);
    EXPECT_TRUE(e.retryable);
}

TEST(UploadMapping, ReportFields)
{
    const ChatUploadException transient{u"m"_s, true, u"up-9"_s};
    // The category has to stay the last tag, as the checks here read it by position.
    EXPECT_EQ(transient.sentryTags().last(),
              (QPair<QString, QString>{u"error.category"_s, u"transient_upload"_s}));
    // "{{ default }}" keeps Sentry's own grouping, and the two further entries split it into
    // retryable and terminal failures.
    EXPECT_EQ(transient.sentryFingerprint(),
              (QStringList{u"{{ default }}"_s, u"attachment_upload"_s, u"retryable"_s}));
    EXPECT_EQ(transient.sentryExtra().value(u"multipartUploadId"_s).toString(), u"up-9"_s);
    const ChatUploadException terminal{u"m"_s, false, std::nullopt};
    EXPECT_EQ(terminal.sentryTags().last().second, u"upload_rejected"_s);
    EXPECT_EQ(terminal.sentryFingerprint().last(), u"terminal"_s);
    EXPECT_TRUE(terminal.sentryExtra().isEmpty());
    // An empty id is treated like a missing one and adds no extra field.
    EXPECT_TRUE((ChatUploadException{u"m"_s, true, u""_s}).sentryExtra().isEmpty());
}

// A path with the type and extension expected from it, and the kind expected from that type.
struct MediaCase {
    QString path;
    QString mimeType;
    QString kind;
    QString extension;
};

class Media : public ::testing::TestWithParam<MediaCase> {};

TEST_P(Media, TypeKindAndExtension)
{
    const MediaCase &c = GetParam();
    EXPECT_EQ(upload::inferMimeType(c.path), c.mimeType);
    // Takes the expected type, not the inferred one, so a wrong inference does not also fail this
    // check.
    EXPECT_EQ(upload::kindForMimeType(c.mimeType), c.kind);
    EXPECT_EQ(upload::extensionOf(c.path), c.extension);
}

// Extensions match in any letter case and come back in lower case. An unknown one such as zip
// gives the general binary type, and so the kind "document", yet is still returned. No dot and a
// trailing dot both give an empty extension.
INSTANTIATE_TEST_SUITE_P(
    Table, Media,
    ::testing::Values(MediaCase{u"/a/Voice.M4A"_s, u"audio/mp4"_s, u"audio"_s, u"m4a"_s},
                      MediaCase{u"/a/clip.mov"_s, u"video/quicktime"_s, u"video"_s, u"mov"_s},
                      MediaCase{u"/a/REPORT.PDF"_s, u"application/pdf"_s, u"document"_s, u"pdf"_s},
                      MediaCase{u"/a/book.xlsx"_s,
                                u"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet"_s,
                                u"document"_s, u"xlsx"_s},
                      MediaCase{u"/a/pic.tiff"_s, u"image/tiff"_s, u"image"_s, u"tiff"_s},
                      MediaCase{u"/a/archive.zip"_s, u"application/octet-stream"_s, u"document"_s, u"zip"_s},
                      MediaCase{u"/a/README"_s, u"application/octet-stream"_s, u"document"_s, u""_s},
                      MediaCase{u"/a/trailing."_s, u"application/octet-stream"_s, u"document"_s, u""_s}));

TEST(UploadMedia, DefaultConstraints)
{
    const ChatUploadConstraintsDto c = upload::defaultConstraints();
    EXPECT_EQ(c.maxFiles, 4);
    // 250 * 1024 * 1024, the 250 MB named in the message for files that are too large.
    EXPECT_EQ(c.maxFileBytes, 262144000);
    // Stops here on a wrong count, before first() and last() are read from the list.
    ASSERT_EQ(c.allowedExtensions.size(), 37);
    EXPECT_EQ(c.allowedExtensions.first(), u"png"_s);
    EXPECT_EQ(c.allowedExtensions.last(), u"mkv"_s);
}

} // namespace
