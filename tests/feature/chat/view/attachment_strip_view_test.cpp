// The attachment strip inside a bubble over fake services: a single image, a mosaic with "+2", a
// bundle of an audio card, two file rows and "View all 3 files", a single file row, audio cards
// that are processing or failed, a video poster still queued, the lightbox counter and the image
// preview over private images with its selection. Each case loads without QML warnings and saves
// a picture.
#include "../controller/attachment/fake_media.h"
#include "../controller/fake_chat_scheduler.h"
#include "canned_image_network.h"
#include "fake_chat_controller.h"
#include "feature/chat/controller/attachment/attachment_strip_layout.h"
#include "feature/chat/view/message_image_preview.h"
#include "qml_test.h"
#include "wait.h"

#include <QDir>
#include <QImage>
#include <QQmlNetworkAccessManagerFactory>
#include <QTemporaryDir>
#include <QTest>

using namespace osvara;
using namespace osvara::chat;
using namespace Qt::StringLiterals;

namespace {

using Item = ChatAttachmentPayloadDto;

class CannedNetworkFactory : public QQmlNetworkAccessManagerFactory {
public:
    QNetworkAccessManager *create(QObject *parent) override
    {
        return new osvara::test::CannedImageNetwork(parent);
    }
};

class AttachmentStripViewTest : public osvara::test::QmlTest {
protected:
    void SetUp() override
    {
        osvara::test::QmlTest::SetUp();
        engine().setNetworkAccessManagerFactory(&networks);
        // Pictures are local files this session attached, so they draw without a network.
        for (int i = 0; i < 7; ++i) {
            QImage image(160, 120, QImage::Format_RGB32);
            image.fill(QColor::fromHsv(i * 45, 160, 200));
            const QString path = dir.filePath(u"p%1.png"_s.arg(i));
            image.save(path);
            pictures << path;
            services.allowedFiles << path;
        }
        // Private pictures resolve to those files' addresses.
        services.answers.clear();
    }
    void TearDown() override
    {
        MessageImagePreview::setActions({});
        osvara::test::QmlTest::TearDown();
    }

    QQuickItem *loadStrip(const QStringList &locators, const QList<Item> &items, bool user = false,
                          qreal width = 320)
    {
        const QVariantList attachments = attachmentEntriesOf(locators, items);
        QQuickItem *root =
            load("import QtQuick\nimport Osvara.Chat\nRectangle {\n color: '#111216'\n"
                 " property alias strip: strip\n"
                 " MessageAttachmentStrip { id: strip; objectName: 'strip'; x: 20; y: 20; width: " +
                     QByteArray::number(width) + " }\n}",
                 {}, {400, 520});
        if (!root)
            return nullptr;
        auto *strip = find(u"strip"_s);
        strip->setProperty("controller", QVariant::fromValue(static_cast<ChatControllerBase *>(&controller)));
        strip->setProperty("alignRight", user);
        strip->setProperty("attachments", attachments);
        settle();
        return root;
    }
    void settle()
    {
        for (int i = 0; i < 8; ++i) {
            QCoreApplication::processEvents();
            clock.advance(0);
        }
    }
    QList<QQuickItem *> shown(const QString &objectName)
    {
        QList<QQuickItem *> out;
        for (QQuickItem *item : all(objectName))
            if (item->isVisible())
                out << item;
        return out;
    }
    QString textOf(const QString &objectName)
    {
        const QList<QQuickItem *> items = shown(objectName);
        return items.isEmpty() ? QString() : items.first()->property("text").toString();
    }
    // One frame of the window: its items are polished (list delegates placed) before it draws.
    void nextFrame()
    {
        bool drawn = false;
        const auto connection =
            QObject::connect(&window(), &QQuickWindow::frameSwapped, &window(), [&] { drawn = true; });
        window().update();
        osvara::test::waitFor([&] { return drawn; });
        QObject::disconnect(connection);
    }
    // The first shown item of that name once it is laid out: delegates come on a later polish.
    QQuickItem *laidOut(const QString &objectName)
    {
        nextFrame();
        QQuickItem *found = nullptr;
        osvara::test::waitFor([&] {
            const QList<QQuickItem *> items = shown(objectName);
            found = !items.isEmpty() && items.first()->width() > 0 ? items.first() : nullptr;
            return found != nullptr;
        });
        return found;
    }
    void click(QQuickItem *item)
    {
        if (!item) {
            ADD_FAILURE() << "nothing to click";
            return;
        }
        const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
        QTest::mouseClick(&window(), Qt::LeftButton, {}, centre.toPoint());
    }
    void save(const QString &name)
    {
        QDir().mkpath(u"chat_fixtures"_s);
        EXPECT_TRUE(screenshot(u"chat_fixtures/"_s + name));
        EXPECT_TRUE(warnings().isEmpty()) << warnings().join(u'\n').toStdString();
    }
    bool picturesDrawn(int count)
    {
        return osvara::test::waitFor([&] {
            int ready = 0;
            for (QQuickItem *p : all(u"attachmentPicture"_s))
                ready += p->property("status").toInt() == 1 ? 1 : 0; // Image.Ready
            return ready >= count;
        });
    }

    CannedNetworkFactory networks;
    QTemporaryDir dir;
    QStringList pictures;
    chat::test::FakeChatScheduler clock;
    chat::test::FakeAttachmentServices services{&clock};
    osvara::test::FakeChatController controller;
};

TEST_F(AttachmentStripViewTest, ASingleImageDrawsLarge)
{
    ASSERT_NE(loadStrip({pictures[0]}, {}), nullptr);
    ASSERT_EQ(shown(u"singleImage"_s).size(), 1);
    EXPECT_DOUBLE_EQ(shown(u"singleImage"_s).first()->height(), 217.6);
    ASSERT_TRUE(picturesDrawn(1));
    save(u"attachment_single_image.png"_s);
}

TEST_F(AttachmentStripViewTest, FivePicturesMakeAMosaicWithPlusTwo)
{
    ASSERT_NE(loadStrip(pictures.mid(0, 5), {}), nullptr);
    EXPECT_EQ(shown(u"attachment-mosaic-outer-clip"_s).size(), 1);
    EXPECT_EQ(textOf(u"overlayLabel"_s), u"+2"_s);
    ASSERT_TRUE(picturesDrawn(3));
    save(u"attachment_mosaic.png"_s);
}

TEST_F(AttachmentStripViewTest, ABundleOfAudioAndThreeFiles)
{
    const QList<Item> items{
        {.attachmentId = u"au"_s, .kind = u"audio"_s, .fileName = u"memo.m4a"_s, .durationMs = 65'000},
        {.attachmentId = u"f1"_s, .fileName = u"report.pdf"_s, .size = 2'516'582},
        {.attachmentId = u"f2"_s, .fileName = u"notes.txt"_s, .size = 1536},
        {.attachmentId = u"f3"_s, .fileName = u"data.csv"_s, .size = 512}};
    ASSERT_NE(loadStrip({u"au"_s, u"f1"_s, u"f2"_s, u"f3"_s}, items), nullptr);
    EXPECT_EQ(shown(u"audio-bubble"_s).size(), 1);
    EXPECT_EQ(textOf(u"audioTime"_s), u"1:05"_s);
    EXPECT_EQ(shown(u"fileTitle"_s).size(), 2);
    EXPECT_EQ(textOf(u"fileDetail"_s), u"PDF · 2.4 MB"_s);
    ASSERT_EQ(shown(u"viewAllFiles"_s).size(), 1);
    save(u"attachment_bundle.png"_s);
    click(shown(u"viewAllFiles"_s).first());
    ASSERT_TRUE(osvara::test::waitFor([&] { return shown(u"fileTitle"_s).size() == 5; }));
    save(u"attachment_file_sheet.png"_s);
}

TEST_F(AttachmentStripViewTest, OnePdfIsASingleFileRowThatOpensItsPreview)
{
    const QList<Item> items{{.attachmentId = u"f1"_s, .fileName = u"report.pdf"_s, .size = 2'516'582}};
    ASSERT_NE(loadStrip({u"osvara-attachment://f1/report.pdf"_s}, items), nullptr);
    EXPECT_EQ(textOf(u"fileTitle"_s), u"report.pdf"_s);
    EXPECT_EQ(textOf(u"fileDetail"_s), u"PDF · 2.4 MB"_s);
    ASSERT_EQ(shown(u"fileBadge"_s).size(), 1);
    click(shown(u"fileTitle"_s).first());
    ASSERT_TRUE(osvara::test::waitFor([&] { return services.previewed.size() == 1; }));
    EXPECT_EQ(services.previewed.first(), u"osvara-attachment://f1/report.pdf"_s);
    save(u"attachment_file_pill.png"_s);
}

TEST_F(AttachmentStripViewTest, AudioCardsProcessingAndFailed)
{
    const QList<Item> items{{.attachmentId = u"a1"_s,
                             .kind = u"audio"_s,
                             .fileName = u"first.m4a"_s,
                             .processingStatus = u"processing"_s},
                            {.attachmentId = u"a2"_s, .kind = u"audio"_s, .fileName = u"second.m4a"_s}};
    services.defaultAnswer.clear(); // no access: the second card fails
    ASSERT_NE(loadStrip({u"a1"_s, u"a2"_s}, items), nullptr);
    const QList<QQuickItem *> messages = all(u"audioMessage"_s);
    ASSERT_EQ(messages.size(), 2);
    EXPECT_EQ(messages[0]->property("text").toString(), u"Media processing"_s);
    click(all(u"audioPlay"_s)[1]);
    ASSERT_TRUE(osvara::test::waitFor(
        [&] { return all(u"audioMessage"_s)[1]->property("text").toString() == u"Tap to retry"_s; }));
    settle();
    save(u"attachment_audio_states.png"_s);
}

TEST_F(AttachmentStripViewTest, AQueuedVideoPosterShowsItsDurationAndState)
{
    const QList<Item> items{{.attachmentId = u"v1"_s,
                             .kind = u"video"_s,
                             .fileName = u"clip.mp4"_s,
                             .durationMs = 20'000,
                             .processingStatus = u"pending"_s}};
    ASSERT_NE(loadStrip({u"v1"_s}, items), nullptr);
    EXPECT_EQ(textOf(u"videoDuration"_s), u"0:20"_s);
    EXPECT_EQ(textOf(u"videoState"_s), u"Media queued"_s);
    click(shown(u"videoPoster"_s).first());
    settle();
    EXPECT_TRUE(shown(u"mediaGallery"_s).isEmpty());
    save(u"attachment_video_queued.png"_s);
}

TEST_F(AttachmentStripViewTest, TheLightboxCountsItsPages)
{
    QList<Item> items;
    QStringList locators;
    for (int i = 0; i < 5; ++i) {
        const QString id = u"v%1"_s.arg(i);
        items.append(
            {.attachmentId = id, .kind = u"video"_s, .fileName = id + u".mp4"_s, .durationMs = 20'000});
        locators << id;
    }
    services.holdResolves = true; // the player waits: the test looks at the frame, not the clip
    ASSERT_NE(loadStrip(locators, items), nullptr);
    const QList<QQuickItem *> posters = shown(u"videoPoster"_s);
    ASSERT_EQ(posters.size(), 3);
    click(posters[1]);
    ASSERT_TRUE(osvara::test::waitFor([&] { return !shown(u"galleryCounter"_s).isEmpty(); }));
    EXPECT_EQ(textOf(u"galleryCounter"_s), u"2 / 5"_s);
    const QQuickItem *lightbox = shown(u"video-lightbox"_s).first();
    EXPECT_NEAR(lightbox->width(), 376, 0.5); // 400 − 24
    save(u"attachment_lightbox.png"_s);
    QTest::keyClick(&window(), Qt::Key_Escape);
    ASSERT_TRUE(osvara::test::waitFor([&] { return shown(u"mediaGallery"_s).isEmpty(); }));
}

TEST_F(AttachmentStripViewTest, ThePreviewOverPrivateImagesSelectsSavesAndShares)
{
    QList<Item> items;
    QStringList locators;
    for (int i = 0; i < 7; ++i) {
        const QString id = u"img%1"_s.arg(i);
        items.append({.attachmentId = id, .fileName = id + u".png"_s});
        locators << u"osvara-attachment://"_s + id + u"/"_s + id + u".png"_s;
        // A private picture resolves to a web address; the canned files stand in through the cache.
    }
    QStringList savedMany;
    QStringList sharedMany;
    MessageImagePreview::Actions actions;
    actions.saveMany = [&](QObject *, const QStringList &s) {
        savedMany = s;
        return core::Future<core::Done>::ready({});
    };
    actions.shareMany = [&](QObject *, const QStringList &s) {
        sharedMany = s;
        return core::Future<core::Done>::ready({});
    };
    MessageImagePreview::setActions(actions);
    ASSERT_NE(loadStrip(locators, items), nullptr);
    click(laidOut(u"imageTile-0"_s));
    ASSERT_TRUE(osvara::test::waitFor([&] { return !shown(u"previewPosition"_s).isEmpty(); }));
    // The third page, through its thumbnail.
    click(laidOut(u"previewThumbnail-2"_s));
    ASSERT_TRUE(osvara::test::waitFor([&] { return textOf(u"previewPosition"_s) == u"3 of 7"_s; }));
    save(u"attachment_preview_position.png"_s);
    click(laidOut(u"previewSelect"_s));
    click(laidOut(u"previewThumbnail-4"_s));
    click(laidOut(u"previewThumbnail-1"_s));
    ASSERT_TRUE(osvara::test::waitFor([&] { return textOf(u"previewPosition"_s) == u"2 selected"_s; }));
    EXPECT_EQ(textOf(u"shareSelected"_s), u"Share 2"_s);
    EXPECT_EQ(textOf(u"saveSelected"_s), u"Save 2"_s);
    save(u"attachment_preview_selection.png"_s);
    click(laidOut(u"saveSelected"_s));
    ASSERT_TRUE(osvara::test::waitFor([&] { return savedMany.size() == 2; }));
    EXPECT_EQ(savedMany, (QStringList{locators[1], locators[4]}));
    // The buttons wait while the save is busy.
    QQuickItem *share = laidOut(u"shareSelected"_s);
    ASSERT_NE(share, nullptr);
    ASSERT_TRUE(osvara::test::waitFor([&] { return share->isEnabled(); }));
    click(share);
    ASSERT_TRUE(osvara::test::waitFor([&] { return sharedMany.size() == 2; }));
}

} // namespace
