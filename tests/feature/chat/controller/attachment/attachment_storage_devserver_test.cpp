// Attachment storage against the stand-in backend: an access address that expired is refused and a
// picture reloads once with a fresh one; "Download original" saves the uploaded file, not its
// playback encoding; three files of one name save as "name", "name (2)" and "name (3)".
#include "core/json/json_text.h"
#include "dev_server_suite.h"
#include "feature/chat/controller/attachment/attachment_image_source.h"
#include "feature/chat/controller/attachment/attachment_view_services.h"
#include "feature/chat/controller/attachment_platform.h"
#include "feature/chat/controller/attachment_preview_coordinator.h"
#include "feature/chat/model/access/attachment_access_resolver.h"
#include "feature/chat/model/attachment_locator.h"
#include "wait.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace osvara;
using namespace osvara::chat;
using namespace Qt::StringLiterals;
using osvara::test::await;

namespace {

// Dialogs that answer at once: a file in the folder, or the folder itself.
class FolderPlatform final : public AttachmentPlatform {
public:
    explicit FolderPlatform(QString folder) : _folder(std::move(folder)) {}
    // The proposed name is joined to the folder unchanged and existing files are not looked at, so
    // a save of "clip.mov" lands at clip.mov inside the folder.
    core::Future<std::optional<QString>> chooseSaveFile(const QString &, const QString &proposedName) override
    {
        return core::Future<std::optional<QString>>::ready(QDir(_folder).filePath(proposedName));
    }
    core::Future<std::optional<QString>> chooseFolder() override
    {
        return core::Future<std::optional<QString>>::ready(_folder);
    }
    core::Future<bool> share(const QStringList &) override { return core::Future<bool>::ready(true); }

private:
    QString _folder;
};

// Encodes an 8 by 8 picture in memory, so the bytes fetched later can be compared with exactly
// what was uploaded.
QByteArray pngBytes(const QColor &colour)
{
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    // The buffer writes straight into `bytes` through the pointer, so nothing has to be copied
    // back after the save.
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Fixture in which the view services, the coordinators and the tests share one resolver, so an
// address dropped or renewed through one of them is dropped or renewed for the others. The service
// callbacks capture the fixture; views built over them must not outlive it, which holds while
// tests keep them as locals.
class AttachmentStorage : public test::DevServerSuite<> {
protected:
    void SetUp() override
    {
        // The base set-up comes first because the next line already asks the inherited server for
        // its address.
        DevServerSuite::SetUp();
        // The resolver was built with this same shared client before the address was known;
        // setting it here reaches the resolver too.
        client->setBaseUrl(server->url().toString());
        AttachmentViewServices s;
        s.resolve = [this](const QString &l, bool force) { return resolver.resolve(l, force); };
        s.cachedUrl = [this](const QString &l) { return resolver.cachedUrl(l); };
        s.invalidate = [this](const QString &l) { resolver.invalidate(l); };
        // Every path is turned down, so no source in these tests can pass as an allowed local
        // file.
        s.isAllowedLocalFile = [](const QString &) { return false; };
        // From here on the services are const and shared. Fields not set above, such as the player
        // factory, keep their defaults, so a view that needs them cannot be tested with this
        // fixture as it stands.
        services = std::make_shared<const AttachmentViewServices>(std::move(s));
    }

    std::shared_ptr<const AttachmentViewServices> services;

    // Stores a file described by the fields and returns the backend's record of it. Tests either
    // take `attachmentId` from the record or parse the whole of it as an attachment payload.
    QJsonObject media(const QJsonObject &fields)
    {
        return server->post(u"/__control/storage/media"_s, fields);
    }
    // Sets how long access addresses for this attachment stay valid. With 0 the address is refused
    // at once with 403, with 3600 it can be fetched.
    void grant(const QString &id, int expiresIn)
    {
        server->post(u"/__control/uploads/access"_s, {{u"id"_s, id}, {u"expiresIn"_s, expiresIn}});
    }
    // Counts requests for an access address by adding up exact path matches. Fetches of the file's
    // bytes and requests for other attachments do not count.
    int accessRequests(const QString &id)
    {
        int n = 0;
        for (const auto &r : server->get(u"/__control/requests"_s)[u"requests"_s].toArray())
            n += r[u"path"_s].toString() == u"/uploads/attachments/"_s + id + u"/access"_s;
        return n;
    }
    // Fetches an address the way a picture does: the status and the bytes.
    std::pair<int, QByteArray> fetch(const QUrl &url)
    {
        QNetworkReply *reply = network.get(QNetworkRequest(url));
        osvara::test::waitFor([&] { return reply->isFinished(); });
        // A reply without an HTTP status, such as a failed connection, gives 0 here, because an
        // invalid QVariant converts to 0. That matches neither 200 nor 403.
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        const QByteArray body = reply->readAll();
        // The caller owns the reply, so it is released here, after the status and the body have
        // been copied out of it.
        reply->deleteLater();
        return {status, body};
    }

    // Must stay declared above the resolver, whose initializer copies this pointer; members are
    // built in the order of declaration.
    std::shared_ptr<core::HttpClient> client = std::make_shared<core::HttpClient>();
    AttachmentAccessResolver resolver{client};
    QNetworkAccessManager network;
};

TEST_F(AttachmentStorage, AnExpiredPictureReloadsOnceWithAFreshAddress)
{
    const QByteArray png = pngBytes(Qt::red);
    const QString id = media({{u"fileName"_s, u"photo.png"_s},
                              {u"mimeType"_s, u"image/png"_s},
                              {u"kind"_s, u"image"_s},
                              {u"base64"_s, QString::fromLatin1(png.toBase64())}})[u"attachmentId"_s]
                           .toString();
    ASSERT_FALSE(id.isEmpty());
    grant(id, 0); // the first address is already stale when it arrives
    AttachmentImageSource image(services);
    // The lifetime of 0 has to be set before this line, since giving the image its source is what
    // makes it ask for an address.
    image.setSource(u"osvara-attachment://"_s + id + u"/photo.png"_s);
    ASSERT_TRUE(osvara::test::waitFor([&] { return image.phase() == ImagePhase::Drawing; }));
    const QUrl first = image.url();
    // Drawing only means that an address was obtained. The test plays the part of the picture and
    // meets the refusal itself.
    EXPECT_EQ(fetch(first).first, 403);
    grant(id, 3600);
    // Tells the source what the picture would report after the 403. The longer lifetime is granted
    // first, otherwise the second address would be stale as well.
    image.reportLoadError();
    // The phase alone proves nothing, as it was Drawing before the error too; the changed address
    // shows that the reload took place.
    ASSERT_TRUE(
        osvara::test::waitFor([&] { return image.phase() == ImagePhase::Drawing && image.url() != first; }));
    const auto [status, body] = fetch(image.url());
    EXPECT_EQ(status, 200);
    EXPECT_EQ(body, png);
    // One request for the first address and one after the reported error. A higher count would
    // mean that the source kept asking without being told of another failure.
    EXPECT_EQ(accessRequests(id), 2);
}

TEST_F(AttachmentStorage, DownloadOriginalSavesTheUploadNotThePlaybackEncoding)
{
    // The two contents differ, so the saved bytes alone tell which of the two files was served.
    const QByteArray playback("playback-encoding-bytes");
    const QByteArray original("the-original-upload-bytes");
    const QJsonObject record = media({{u"fileName"_s, u"clip.mov"_s},
                                      {u"mimeType"_s, u"video/mp4"_s},
                                      {u"kind"_s, u"video"_s},
                                      {u"processingStatus"_s, u"ready"_s},
                                      {u"playback"_s, true},
                                      {u"base64"_s, QString::fromLatin1(playback.toBase64())},
                                      {u"original"_s, QString::fromLatin1(original.toBase64())}});
    ChatAttachmentPayloadDto item =
        ChatAttachmentPayloadDto::fromJson(osvara::core::JsonText::fromQJsonValue(record).toMap());
    ASSERT_TRUE(item.originalAttachmentId.has_value());
    // Declared before the coordinator and the opened file, so the folder is deleted after both are
    // gone.
    QTemporaryDir folder;
    AttachmentPreviewCoordinator coordinator(std::make_shared<FolderPlatform>(folder.path()),
                                             [this] { return &resolver; });
    // Built in two steps: the attachment's own locator first, then the one for its original,
    // recognisable by the "/original" ending.
    const QString locator = originalMediaLocator(attachmentLocator(item), item);
    EXPECT_TRUE(locator.endsWith(u"/original"_s));
    ASSERT_TRUE(await(coordinator.save(locator, item.fileName)));
    QFile saved(QDir(folder.path()).filePath(u"clip.mov"_s));
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(saved.readAll(), original);
}

TEST_F(AttachmentStorage, ClashingNamesSaveWithNumbers)
{
    QStringList locators;
    for (int i = 0; i < 3; ++i) {
        // The contents are "notes 0", "notes 1" and "notes 2", while the file name stays the same
        // for all three.
        const QByteArray bytes = "notes " + QByteArray::number(i);
        const QString id = media({{u"fileName"_s, u"notes.txt"_s},
                                  {u"mimeType"_s, u"text/plain"_s},
                                  {u"base64"_s, QString::fromLatin1(bytes.toBase64())}})[u"attachmentId"_s]
                               .toString();
        locators << u"osvara-attachment://"_s + id + u"/notes.txt"_s;
    }
    QTemporaryDir folder;
    AttachmentPreviewCoordinator coordinator(std::make_shared<FolderPlatform>(folder.path()),
                                             [this] { return &resolver; });
    QObject view;
    const AttachmentBatchSaveResult result = await(coordinator.saveMany(&view, locators));
    EXPECT_EQ(result.saved, 3);
    QStringList names = QDir(folder.path()).entryList(QDir::Files);
    names.sort();
    // The number goes before the extension. The plain name comes last because the sort compares
    // characters and a space ranks before a full stop, so "notes (2).txt" precedes "notes.txt".
    EXPECT_EQ(names, (QStringList{u"notes (2).txt"_s, u"notes (3).txt"_s, u"notes.txt"_s}));
}

// The answer the backend gives with one file of each kind: each opens as the preview says, the
// text-like ones (also comma-separated text typed "text/plain" without a text extension) on the
// text page, the others in the dialog, with the record's type.
TEST_F(AttachmentStorage, EachFileKindOfAnAnswerOpensItsPreview)
{
    // Records what the coordinator asks to show instead of showing it. It is declared before the
    // coordinator that receives its address, and so outlives it.
    struct Shown final : AttachmentPreviewPresenter {
        QStringList views;
        QStringList paths;
        core::Future<core::Done> showText(const QString &title, const QString &text,
                                          const QString &path) override
        {
            // Keeps the title and only the first line of the text, which is enough to tell that
            // the right content arrived.
            views << u"page:"_s + title + u':' + text.section(u'\n', 0, 0);
            paths << path;
            return core::Future<core::Done>::ready(core::Done{});
        }
        // Leaves the path out, so `paths` holds entries for text pages alone: three for the five
        // files.
        core::Future<core::Done> showUnsupported(const QString &name, const QString &mime,
                                                 const QString &) override
        {
            views << u"dialog:"_s + name + u':' + mime;
            return core::Future<core::Done>::ready(core::Done{});
        }
    } shown;
    const QJsonArray records =
        server->post(u"/__control/storage/file-kinds"_s, {})[u"attachments"_s].toArray();
    ASSERT_EQ(records.size(), 5);
    QTemporaryDir folder;
    AttachmentPreviewCoordinator coordinator(std::make_shared<FolderPlatform>(folder.path()),
                                             [this] { return &resolver; });
    coordinator.setPresenter(&shown);
    QObject view;
    for (const QJsonValue record : records) {
        const ChatAttachmentPayloadDto item =
            ChatAttachmentPayloadDto::fromJson(osvara::core::JsonText::fromQJsonValue(record).toMap());
        // Each preview is awaited before the next begins, so `views` follows the order of the
        // records.
        await(coordinator.preview(&view, attachmentLocator(item), item.fileName, item.mimeType));
    }
    EXPECT_EQ(shown.views,
              (QStringList{u"page:notes.txt:Packing list"_s, u"page:fares.json:{"_s,
                           u"page:fares.export:option,price,notes"_s, u"dialog:ticket.pdf:application/pdf"_s,
                           u"dialog:bundle.zip:application/zip"_s}));
    // The page's "Share file" shares the downloaded file.
    ASSERT_EQ(shown.paths.size(), 3);
    EXPECT_TRUE(await(coordinator.shareMany(&view, {shown.paths.first()})));
}

} // namespace
