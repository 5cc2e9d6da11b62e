// The attachment strip inside a bubble over fake services: a single image, a mosaic with "+2", a
// bundle of an audio card, two file rows and "View all 3 files", a single file row, audio cards
// that are processing or failed, a video poster still queued, the lightbox counter and the image
// preview over private images with its selection. Each case loads without QML warnings and saves
// a picture.
#include "../controller/attachment/fake_media.h"
#include "canned_image_network.h"
#include "fake_chat_controller.h"
#include "fake_scheduler.h"
#include "feature/chat/controller/attachment/attachment_strip_layout.h"
#include "feature/chat/controller/timeline_row_views.h"
#include "qml_test.h"
#include "test_image_preview.h"
#include "wait.h"

#include <QDir>
#include <QImage>
#include <QPointer>
#include <QQmlNetworkAccessManagerFactory>
#include <QTemporaryDir>
#include <QTest>
#include <QVideoFrame>
#include <QVideoSink>
#include <QWheelEvent>

using namespace osvara;
using namespace osvara::chat;
using namespace Qt::StringLiterals;

namespace {

using Item = ChatAttachmentPayloadDto;

// Gives the QML engine a network of canned answers, so images with web addresses load without
// leaving the process. Each manager is created under the parent the engine passes, which then owns
// it.
class CannedNetworkFactory : public QQmlNetworkAccessManagerFactory {
public:
    QNetworkAccessManager *create(QObject *parent) override
    {
        return new osvara::test::CannedImageNetwork(parent);
    }
};

// Shows a strip over fake services, a fake clock and a fake controller. SetUp makes seven local
// pictures and provides the services on the engine; loadStrip builds the page and hands the strip
// its entries. Tests then act through real mouse and key events and read the result from named
// items, popups or grabbed pixels. Work reaches the screen in stages, so settle, nextFrame and
// laidOut each wait for a different one of them.
class AttachmentStripViewTest : public osvara::test::QmlTest {
protected:
    void SetUp() override
    {
        osvara::test::QmlTest::SetUp();
        // The engine does not take ownership of the factory, so it is a member of the fixture. It
        // is set before a page is loaded, because that is when the engine starts making managers.
        engine().setNetworkAccessManagerFactory(&networks);
        // Pictures are local files this session attached, so they draw without a network.
        for (int i = 0; i < 7; ++i) {
            QImage image(160, 120, QImage::Format_RGB32);
            // The hues run from 0 to 270 in steps of 45, so the pictures differ from one another
            // and stand out from the dark backdrop that the corner checks look for.
            image.fill(QColor::fromHsv(i * 45, 160, 200));
            const QString path = dir.filePath(u"p%1.png"_s.arg(i));
            image.save(path);
            pictures << path;
            // The path is listed with the services as an allowed file; the strip gets these
            // pictures by path and not through a resolved address.
            services.allowedFiles << path;
        }
        // Private pictures resolve to those files' addresses.
        services.answers.clear();
        AttachmentServices::provide(&engine(), services.value);
        preview.use(engine());
    }

    // Loads a 400 by 520 page with the strip at (20, 20) and gives it the entries made from
    // locators and items. An empty item list is fine: local pictures are recognised by their path
    // alone. Returns null if the QML did not load, so callers assert on it before going on.
    QQuickItem *loadStrip(const QStringList &locators, const QList<Item> &items, bool user = false,
                          qreal width = 320)
    {
        const QVariantList attachments = attachmentEntriesOf(locators, items);
        QQuickItem *root =
            load("import QtQuick\nimport Osvara.Chat\nRectangle {\n color: '#111216'\n"
                 " property alias strip: strip\n"
                 // The page beneath any popup counts the taps that reach it, and the drags that
                 // would select its text.
                 " property int pageTaps: 0\n"
                 " property int pageDrags: 0\n"
                 " TapHandler { onTapped: parent.pageTaps = parent.pageTaps + 1 }\n"
                 " DragHandler { target: null; grabPermissions: PointerHandler.CanTakeOverFromItems"
                 " | PointerHandler.CanTakeOverFromHandlersOfDifferentType"
                 " | PointerHandler.ApprovesTakeOverByHandlersOfSameType;"
                 " onActiveChanged: if (active) parent.pageDrags = parent.pageDrags + 1 }\n"
                 " MessageAttachmentStrip { id: strip; objectName: 'strip'; x: 20; y: 20; width: " +
                     QByteArray::number(width) + " }\n}",
                 {}, {400, 520});
        if (!root)
            return nullptr;
        auto *strip = find(u"strip"_s);
        // The controller and the alignment are set before the attachments, so the cards created
        // for those entries find both in place.
        strip->setProperty("controller", QVariant::fromValue(static_cast<ChatControllerBase *>(&controller)));
        strip->setProperty("alignRight", user);
        strip->setProperty("attachments", attachments);
        settle();
        return root;
    }
    // Alternates the event loop with the fake clock, since work finished by one can start work in
    // the other. The clock advances by zero, so timers that need time to pass do not come due
    // here.
    void settle()
    {
        for (int i = 0; i < 8; ++i) {
            QCoreApplication::processEvents();
            clock.advance(0);
        }
    }
    // Looks at visibility alone. An item can be listed here before it has a size; use laidOut
    // where the position matters, as for a click.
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
        // A missing item reads as an empty text, so a test can wait for a label to reach a value
        // while its item does not exist yet.
        return items.isEmpty() ? QString() : items.first()->property("text").toString();
    }
    // One frame of the window: its items are polished (list delegates placed) before it draws.
    void nextFrame()
    {
        bool drawn = false;
        // The window is given as the context object, so the callback runs in the window's thread
        // even when another thread does the rendering.
        const auto connection =
            QObject::connect(&window(), &QQuickWindow::frameSwapped, &window(), [&] { drawn = true; });
        window().update();
        osvara::test::waitFor([&] { return drawn; });
        // The callback writes to a local variable by reference. Left connected, it would write to
        // a dead stack slot on the next frame.
        QObject::disconnect(connection);
    }
    // The first shown item of that name once it is laid out: delegates come on a later polish.
    QQuickItem *laidOut(const QString &objectName)
    {
        // A frame is forced first because delegates are placed while it is polished; without one,
        // the poll could wait for a layout that nobody requested.
        nextFrame();
        QQuickItem *found = nullptr;
        osvara::test::waitFor([&] {
            const QList<QQuickItem *> items = shown(objectName);
            // Looked up afresh on each poll, as delegates may be replaced meanwhile. If no item
            // gets a width in time, the result is null, which click reports as a failure.
            found = !items.isEmpty() && items.first()->width() > 0 ? items.first() : nullptr;
            return found != nullptr;
        });
        return found;
    }
    void click(QQuickItem *item)
    {
        if (!item) {
            // Not fatal, because a helper cannot end the test that calls it. Returning keeps the
            // null item from being used.
            ADD_FAILURE() << "nothing to click";
            return;
        }
        const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
        QTest::mouseClick(&window(), Qt::LeftButton, {}, centre.toPoint());
    }
    // Also fails on any QML warning so far, so a test that ends with a picture needs no check of
    // its own.
    void save(const QString &name)
    {
        QDir().mkpath(u"chat_fixtures"_s);
        EXPECT_TRUE(screenshot(u"chat_fixtures/"_s + name));
        EXPECT_TRUE(warnings().isEmpty()) << warnings().join(u'\n').toStdString();
    }
    // Wheel steps away from the user (zooming in) at a point of the window.
    void wheelUp(QPoint at, int steps)
    {
        for (int i = 0; i < steps; ++i) {
            // An angle of 120 is one notch of an ordinary wheel. The event is sent directly and
            // handled before sendEvent returns, so the zoom can be read straight after.
            QWheelEvent wheel(at, window().mapToGlobal(at), {}, {0, 120}, Qt::NoButton, {}, Qt::NoScrollPhase,
                              false);
            QCoreApplication::sendEvent(&window(), &wheel);
        }
    }
    // A popup opened over the window, by its object name.
    QObject *popupNamed(const QString &name)
    {
        // A popup is a QObject and not an item, so the search goes through the object tree. The
        // class test, by name because the class is private to Qt Quick, skips items that carry the
        // same object name.
        for (QObject *o : window().contentItem()->findChildren<QObject *>(name))
            if (o->inherits("QQuickPopup"))
                return o;
        return nullptr;
    }
    // Waits until at least this many pictures have loaded. Pixel checks and saved pictures need
    // it, since a tile is laid out before its image is there.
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
    // Must stay above the services, which are given its address when they are built.
    osvara::test::FakeScheduler clock;
    chat::test::FakeAttachmentServices services{&clock};
    osvara::test::FakeChatController controller;
    chat::test::TestImagePreview preview;
};

TEST_F(AttachmentStripViewTest, ASingleImageDrawsLarge)
{
    ASSERT_NE(loadStrip({pictures[0]}, {}), nullptr);
    ASSERT_EQ(shown(u"singleImage"_s).size(), 1);
    // The height follows the width: 217.6 is 0.68 of the 320 that loadStrip gives the strip.
    EXPECT_DOUBLE_EQ(shown(u"singleImage"_s).first()->height(), 217.6);
    ASSERT_TRUE(picturesDrawn(1));
    save(u"attachment_single_image.png"_s);
}

TEST_F(AttachmentStripViewTest, FivePicturesMakeAMosaicWithPlusTwo)
{
    ASSERT_NE(loadStrip(pictures.mid(0, 5), {}), nullptr);
    EXPECT_EQ(shown(u"attachment-mosaic-outer-clip"_s).size(), 1);
    // Five pictures on three tiles leave two unseen, and the last tile says so. That is also why
    // three drawn pictures are enough below.
    EXPECT_EQ(textOf(u"overlayLabel"_s), u"+2"_s);
    ASSERT_TRUE(picturesDrawn(3));
    save(u"attachment_mosaic.png"_s);
}

TEST_F(AttachmentStripViewTest, TheMosaicIsClippedToItsRoundedOutline)
{
    ASSERT_NE(loadStrip(pictures.mid(0, 3), {}), nullptr);
    ASSERT_TRUE(picturesDrawn(3));
    settle();
    const QImage shot = window().grabWindow();
    ASSERT_FALSE(shot.isNull());
    const qreal ratio = shot.devicePixelRatio();
    const QColor backdrop(0x11, 0x12, 0x16);
    const auto at = [&](qreal x, qreal y) {
        // The cast cuts the fraction off: at a ratio of 1, 20.5 reads pixel 20, the first one
        // inside the strip.
        return QColor(shot.pixel(QPoint(int(x * ratio), int(y * ratio))));
    };
    // The strip is 320 wide; 316 is what remains after a gap of 4 between the columns. The large
    // tile takes 0.66 of that, 208.56, so it runs from x = 20 to 228.56 and the right column
    // starts at 232.56.
    const qreal large = 0.66 * 316;
    // 185.6, so the mosaic ends at y = 205.6 and its last row is read at 204.6.
    const qreal h = 0.58 * 320;
    // Outer corners (radius 14) show what lies behind the strip; inner corners stay square.
    EXPECT_EQ(at(20.5, 20.5), backdrop);
    EXPECT_EQ(at(20.5, 20 + h - 1), backdrop);
    EXPECT_EQ(at(20 + 320 - 1, 20.5), backdrop);
    EXPECT_EQ(at(20 + 320 - 1, 20 + h - 1), backdrop);
    // x = 227.56 lies in the top right corner of the large tile, next to the gap. A tile that
    // rounded its own corners would show the backdrop here.
    EXPECT_NE(at(20 + large - 1, 20.5), backdrop);
    // x = 233.06 is just inside the right column, at the bottom: the lower small tile's inner
    // corner, which must be filled as well.
    EXPECT_NE(at(20 + large + 4.5, 20 + h - 1), backdrop);
    // A point 14 in from both edges is the centre of the corner's arc. It must hold picture, or
    // the corner checks would also pass on an empty strip.
    EXPECT_NE(at(20 + 14, 20 + 14), backdrop);
    save(u"attachment_mosaic_corners.png"_s);
}

// A user's picture with text under it forms one card: the picture rounds its top corners, the
// caption its bottom ones, and they meet square. Without text the picture stands alone, rounded.
struct UserCardCase {
    // Empty for the picture that stands alone.
    QString text;
    // The bubble uses a different box for each form. Finding exactly one of this name shows that
    // the right form was chosen.
    QString boxName;
    StripLayout::Value layout;
    bool captionShown;
};

// Runs the card test once with and once without a caption, each time on a fresh page.
class UserAttachmentCard : public AttachmentStripViewTest,
                           public ::testing::WithParamInterface<UserCardCase> {};

TEST_P(UserAttachmentCard, StripAndCaptionShareOneRoundedBox)
{
    const UserCardCase &c = GetParam();
    // Loads a whole user bubble instead of a bare strip, because the bubble decides whether
    // picture and caption are joined. Its controller starts as null and is set below with the
    // other properties.
    QQuickItem *root = load(
        "import QtQuick\nimport Osvara.Chat\nRectangle {\n color: '#111216'\n"
        " UserMessageBubble { id: bubble; objectName: 'bubble'; x: 20; width: 360; controller: null }\n}",
        {}, {400, 520});
    ASSERT_NE(root, nullptr);
    auto *bubble = find(u"bubble"_s);
    // Only the attachment flag is set; the rest of the view keeps its defaults.
    UserMessageView view;
    view.hasAttachments = true;
    bubble->setProperty("controller", QVariant::fromValue(static_cast<ChatControllerBase *>(&controller)));
    bubble->setProperty("view", QVariant::fromValue(view));
    bubble->setProperty("text", c.text);
    bubble->setProperty("attachments", attachmentEntriesOf({pictures[1]}, {}));
    settle();
    ASSERT_TRUE(picturesDrawn(1));
    // A caption grows to its text over 220 ms.
    for (QQuickItem *text : shown(u"userMessageText"_s))
        ASSERT_TRUE(osvara::test::waitFor([&] { return text->height() == text->implicitHeight(); }));
    // The box takes its final height from the caption, so it is measured only after the text has
    // stopped growing.
    settle();
    const QList<QQuickItem *> boxes = shown(c.boxName);
    ASSERT_EQ(boxes.size(), 1);
    QQuickItem *box = boxes.first();
    // The pixel checks below count on this width: 255.5 is the middle of the last column.
    EXPECT_EQ(box->width(), 256);
    const QList<QQuickItem *> strips = shown(u"attachmentStrip"_s);
    ASSERT_EQ(strips.size(), 1);
    EXPECT_EQ(strips.first()->property("layout").toInt(), c.layout);
    EXPECT_EQ(shown(u"userMessageCaption"_s).size(), c.captionShown ? 1 : 0);

    const QImage shot = window().grabWindow();
    const qreal ratio = shot.devicePixelRatio();
    const QColor backdrop(0x11, 0x12, 0x16);
    // Coordinates from here on are relative to the box, so they hold wherever the bubble places it
    // in the window.
    const QPointF origin = box->mapToScene(QPointF(0, 0));
    const qreal pictureHeight = strips.first()->height();
    const auto at = [&](qreal x, qreal y) {
        return QColor(shot.pixel(QPoint(int((origin.x() + x) * ratio), int((origin.y() + y) * ratio))));
    };
    EXPECT_EQ(at(0.5, 0.5), backdrop);
    EXPECT_EQ(at(255.5, 0.5), backdrop);
    // The picture's bottom corners: square on a card, rounded when it stands alone.
    if (c.captionShown) {
        EXPECT_NE(at(0.5, pictureHeight - 1), backdrop);
        EXPECT_NE(at(255.5, pictureHeight - 1), backdrop);
        // The bottom of the card is the caption's edge, so the rounding is looked for at the box's
        // height and not at the picture's.
        EXPECT_EQ(at(0.5, box->height() - 0.5), backdrop);
    } else {
        EXPECT_EQ(at(0.5, pictureHeight - 1), backdrop);
        EXPECT_EQ(at(255.5, pictureHeight - 1), backdrop);
    }
    // Shows that a picture was drawn at all; without it, the backdrop checks would pass on an
    // empty box.
    EXPECT_NE(at(128, pictureHeight / 2), backdrop);
    save(c.captionShown ? u"attachment_user_captioned.png"_s : u"attachment_user_standalone.png"_s);
}

INSTANTIATE_TEST_SUITE_P(
    Forms, UserAttachmentCard,
    ::testing::Values(UserCardCase{u"The view from the ridge this morning"_s, u"userAttachmentMessage"_s,
                                   StripLayout::UserCaptioned, true},
                      UserCardCase{{}, u"userAttachmentOnly"_s, StripLayout::UserStandalone, false}));

TEST_F(AttachmentStripViewTest, ABundleOfAudioAndThreeFiles)
{
    // The durations and sizes give labels that can be worked out: 65'000 ms is 1:05, and 2'516'582
    // bytes divided by 1'048'576 is 2.4 MB. With three files, two get rows and the third is
    // reached through "View all".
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
    // The two rows in the strip stay visible under the sheet, which adds one for each of the three
    // files: 2 + 3 = 5.
    ASSERT_TRUE(osvara::test::waitFor([&] { return shown(u"fileTitle"_s).size() == 5; }));
    save(u"attachment_file_sheet.png"_s);
    // Escape closes the sheet, as it closes the strip's other sheets and pages.
    QTest::keyClick(&window(), Qt::Key_Escape);
    // Back to the strip's own two rows: the sheet's three are gone.
    ASSERT_TRUE(osvara::test::waitFor([&] { return shown(u"fileTitle"_s).size() == 2; }));
    EXPECT_TRUE(warnings().isEmpty()) << warnings().join(u'\n').toStdString();
}

TEST_F(AttachmentStripViewTest, OnePdfIsASingleFileRowThatOpensItsPreview)
{
    const QList<Item> items{{.attachmentId = u"f1"_s, .fileName = u"report.pdf"_s, .size = 2'516'582}};
    // The locator has the private form, with the id and then the file name. It is the value the
    // preview service has to receive unchanged.
    ASSERT_NE(loadStrip({u"osvara-attachment://f1/report.pdf"_s}, items), nullptr);
    EXPECT_EQ(textOf(u"fileTitle"_s), u"report.pdf"_s);
    EXPECT_EQ(textOf(u"fileDetail"_s), u"PDF · 2.4 MB"_s);
    ASSERT_EQ(shown(u"fileBadge"_s).size(), 1);
    ASSERT_EQ(shown(u"filePill-report.pdf"_s).size(), 1);
    // A file row on its own fills the whole width of the strip.
    EXPECT_EQ(shown(u"filePill-report.pdf"_s).first()->width(), 320);
    click(shown(u"fileTitle"_s).first());
    // The fake records the request and shows nothing, so the test sees that the tap reached the
    // service and with which locator.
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
    // Uses all and not shown, since the second card has no message to display yet. Index 0 is the
    // processing card and index 1 the one that will fail.
    const QList<QQuickItem *> messages = all(u"audioMessage"_s);
    ASSERT_EQ(messages.size(), 2);
    EXPECT_EQ(messages[0]->property("text").toString(), u"Media processing"_s);
    // An audio card asks for its address when play is pressed, so the failure appears only after
    // this click.
    click(all(u"audioPlay"_s)[1]);
    // The items are looked up again on each poll instead of using the list from above, in case the
    // cards are rebuilt when the state changes.
    ASSERT_TRUE(osvara::test::waitFor(
        [&] { return all(u"audioMessage"_s)[1]->property("text").toString() == u"Tap to retry"_s; }));
    settle();
    save(u"attachment_audio_states.png"_s);
}

// An audio card alone is at most 260 wide, as in a bundle, where a single file row spans the strip.
TEST_F(AttachmentStripViewTest, ASingleAudioCardIsAtMost260Wide)
{
    const QList<Item> items{{.attachmentId = u"au"_s, .kind = u"audio"_s, .fileName = u"memo.m4a"_s}};
    ASSERT_NE(loadStrip({u"au"_s}, items), nullptr);
    ASSERT_EQ(shown(u"audio-bubble"_s).size(), 1);
    // The strip offers 320, so 260 is the card's own limit and not the space it happened to get.
    EXPECT_EQ(shown(u"audio-bubble"_s).first()->width(), 260);
}

TEST_F(AttachmentStripViewTest, AQueuedVideoPosterShowsItsDurationAndState)
{
    const QList<Item> items{{.attachmentId = u"v1"_s,
                             .kind = u"video"_s,
                             .fileName = u"clip.mp4"_s,
                             .durationMs = 20'000,
                             .processingStatus = u"pending"_s}};
    ASSERT_NE(loadStrip({u"v1"_s}, items), nullptr);
    // 20'000 ms is shown as 0:20 although the video itself cannot be played yet.
    EXPECT_EQ(textOf(u"videoDuration"_s), u"0:20"_s);
    EXPECT_EQ(textOf(u"videoState"_s), u"Media queued"_s);
    click(shown(u"videoPoster"_s).first());
    // Gives a gallery the time to appear. Checked right after the click, its absence would prove
    // nothing.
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
    // Five videos make a mosaic of three posters, yet the lightbox below has to count all five.
    ASSERT_EQ(posters.size(), 3);
    // The second poster opens the second page, hence "2 / 5".
    click(posters[1]);
    ASSERT_TRUE(osvara::test::waitFor([&] { return !shown(u"galleryCounter"_s).isEmpty(); }));
    EXPECT_EQ(textOf(u"galleryCounter"_s), u"2 / 5"_s);
    const QQuickItem *lightbox = shown(u"video-lightbox"_s).first();
    EXPECT_NEAR(lightbox->width(), 376, 0.5); // 400 − 24
    QObject *gallery = popupNamed(u"mediaGallery"_s);
    ASSERT_NE(gallery, nullptr);
    // Waits for the opening transition to end, so the picture shows the lightbox at its full size
    // and opacity.
    ASSERT_TRUE(osvara::test::waitFor([&] { return gallery->property("opened").toBool(); }));
    save(u"attachment_lightbox.png"_s);
    // The QPointer turns null when the gallery is destroyed, so the wait below sees that it is
    // really gone and not just hidden.
    QPointer<QObject> alive(gallery);
    QTest::keyClick(&window(), Qt::Key_Escape);
    // The lightbox fades out, then goes away.
    ASSERT_TRUE(osvara::test::waitFor([&] { return alive.isNull(); }));
}

// Paging the lightbox from a video to a picture and back swaps its page's view, without warnings.
TEST_F(AttachmentStripViewTest, TheLightboxPagesBetweenAVideoAndAPicture)
{
    // Only the video has an item; the picture is known by its local path alone. Together they give
    // the lightbox one page of each kind.
    const QList<Item> items{
        {.attachmentId = u"v0"_s, .kind = u"video"_s, .fileName = u"v0.mp4"_s, .durationMs = 20'000}};
    services.holdResolves = true;
    ASSERT_NE(loadStrip({u"v0"_s, pictures[0]}, items), nullptr);
    const QList<QQuickItem *> posters = shown(u"videoPoster"_s);
    ASSERT_EQ(posters.size(), 1);
    click(posters[0]);
    ASSERT_TRUE(osvara::test::waitFor([&] { return !shown(u"galleryCounter"_s).isEmpty(); }));
    EXPECT_EQ(textOf(u"galleryCounter"_s), u"1 / 2"_s);
    EXPECT_EQ(shown(u"videoPlayer"_s).size(), 1);
    QTest::keyClick(&window(), Qt::Key_Right);
    ASSERT_TRUE(osvara::test::waitFor([&] { return textOf(u"galleryCounter"_s) == u"2 / 2"_s; }));
    // The player must be gone on the picture's page, or it could go on playing unseen behind it.
    EXPECT_TRUE(shown(u"videoPlayer"_s).isEmpty());
    QTest::keyClick(&window(), Qt::Key_Left);
    ASSERT_TRUE(osvara::test::waitFor([&] { return textOf(u"galleryCounter"_s) == u"1 / 2"_s; }));
    // Paging back needs a player again, and exactly one: a second would mean that the old view was
    // kept.
    EXPECT_EQ(shown(u"videoPlayer"_s).size(), 1);
}

// A picture of the lightbox zooms in with a double tap or the wheel, no further than four times,
// pans while zoomed instead of paging, and is back at its base zoom on another page.
TEST_F(AttachmentStripViewTest, ALightboxPictureZoomsAndPans)
{
    const QList<Item> items{
        {.attachmentId = u"v0"_s, .kind = u"video"_s, .fileName = u"v0.mp4"_s, .durationMs = 20'000}};
    services.holdResolves = true;
    // The strip holds a video and a picture, so the lightbox opens on the video and the test pages
    // right to reach the picture.
    ASSERT_NE(loadStrip({u"v0"_s, pictures[0]}, items), nullptr);
    click(shown(u"videoPoster"_s).first());
    ASSERT_TRUE(osvara::test::waitFor([&] { return !shown(u"galleryCounter"_s).isEmpty(); }));
    QTest::keyClick(&window(), Qt::Key_Right);
    ASSERT_TRUE(osvara::test::waitFor([&] { return textOf(u"galleryCounter"_s) == u"2 / 2"_s; }));
    // The picture's view is made when its page comes up, so it is waited for and not taken at
    // once.
    QQuickItem *picture = laidOut(u"lightboxPicture"_s);
    ASSERT_NE(picture, nullptr);
    EXPECT_DOUBLE_EQ(picture->scale(), 1.0);
    // Worked out before zooming and used for all gestures below; the later zoom and pan move the
    // item but not this point of the window.
    const QPoint centre = picture->mapToScene({picture->width() / 2, picture->height() / 2}).toPoint();
    QTest::mouseDClick(&window(), Qt::LeftButton, {}, centre);
    ASSERT_TRUE(osvara::test::waitFor([&] { return picture->scale() > 1.0; }));
    // A double tap goes straight to 2.5. The wait above only sees that the zoom has begun changing
    // from 1.
    EXPECT_DOUBLE_EQ(picture->scale(), 2.5);
    wheelUp(centre, 12);
    // Twelve steps from 2.5 would pass the limit, so the scale must stop at exactly 4.
    EXPECT_DOUBLE_EQ(picture->scale(), 4.0);
    save(u"attachment_lightbox_zoomed.png"_s);
    // A drag pans the zoomed picture and leaves the page where it is.
    QTest::mousePress(&window(), Qt::LeftButton, {}, centre);
    // Moves 120 to the right in steps of 12, so the handlers see a drag pass its threshold and
    // then go on, as with a real mouse.
    for (int step = 1; step <= 10; ++step)
        QTest::mouseMove(&window(), centre + QPoint(step * 12, 0));
    QTest::mouseRelease(&window(), Qt::LeftButton, {}, centre + QPoint(120, 0));
    // The drag went right, towards the video's page. The picture followed it, and the counter
    // below shows that the lightbox did not page back.
    EXPECT_GT(picture->x(), 0);
    EXPECT_EQ(textOf(u"galleryCounter"_s), u"2 / 2"_s);
    QTest::keyClick(&window(), Qt::Key_Left);
    ASSERT_TRUE(osvara::test::waitFor([&] { return textOf(u"galleryCounter"_s) == u"1 / 2"_s; }));
    QTest::keyClick(&window(), Qt::Key_Right);
    ASSERT_TRUE(osvara::test::waitFor([&] { return textOf(u"galleryCounter"_s) == u"2 / 2"_s; }));
    // The item is looked up again, since paging away swapped the view and the old pointer may no
    // longer be valid.
    EXPECT_DOUBLE_EQ(laidOut(u"lightboxPicture"_s)->scale(), 1.0);
    EXPECT_TRUE(warnings().isEmpty()) << warnings().join(u'\n').toStdString();
}

// The preview of a message's pictures zooms the same way with a mouse: a double click or the wheel,
// no further than four times; a zoomed picture pans instead of paging, and another page puts it
// back at its base zoom.
TEST_F(AttachmentStripViewTest, TheImagePreviewZoomsAndPansWithAMouse)
{
    QList<Item> items;
    QStringList locators;
    for (int i = 0; i < 2; ++i) {
        const QString id = u"img%1"_s.arg(i);
        items.append({.attachmentId = id, .fileName = id + u".png"_s});
        // A private locator: the preview has to resolve it through the services, while the tiles
        // above it behave as for any other picture.
        locators << u"osvara-attachment://"_s + id + u"/"_s + id + u".png"_s;
    }
    ASSERT_NE(loadStrip(locators, items), nullptr);
    click(laidOut(u"imageTile-0"_s));
    QObject *popup = nullptr;
    // The lambda stores the popup as well as testing it, so the pointer is ready for the lines
    // below.
    ASSERT_TRUE(osvara::test::waitFor([&] { return (popup = popupNamed(u"imageGalleryDialog"_s)); }));
    ASSERT_TRUE(osvara::test::waitFor([&] { return popup->property("opened").toBool(); }));
    ASSERT_TRUE(osvara::test::waitFor([&] { return textOf(u"previewPosition"_s) == u"1 of 2"_s; }));
    // Each page has a picture of the same name, so the search is limited to the first page.
    QQuickItem *picture = findVisual(laidOut(u"previewPage-0"_s), u"previewPicture"_s);
    ASSERT_NE(picture, nullptr);
    EXPECT_DOUBLE_EQ(picture->scale(), 1.0);
    const QPoint centre = picture->mapToScene({picture->width() / 2, picture->height() / 2}).toPoint();
    QTest::mouseDClick(&window(), Qt::LeftButton, {}, centre);
    ASSERT_TRUE(osvara::test::waitFor([&] { return picture->scale() > 1.0; }));
    EXPECT_DOUBLE_EQ(picture->scale(), 2.5);
    wheelUp(centre, 12);
    // The limit holds here as it does in the lightbox; twelve steps would otherwise go beyond it.
    EXPECT_DOUBLE_EQ(picture->scale(), 4.0);
    // A drag to the left pans the zoomed picture and stays on its page.
    QTest::mousePress(&window(), Qt::LeftButton, {}, centre);
    // On the first of two pages, a drag to the left is the one that would turn the page. The
    // position staying at "1 of 2" therefore shows that the zoomed picture took the drag.
    for (int step = 1; step <= 10; ++step)
        QTest::mouseMove(&window(), centre - QPoint(step * 12, 0));
    QTest::mouseRelease(&window(), Qt::LeftButton, {}, centre - QPoint(120, 0));
    EXPECT_LT(picture->x(), 0);
    EXPECT_EQ(textOf(u"previewPosition"_s), u"1 of 2"_s);
    QTest::keyClick(&window(), Qt::Key_Right);
    ASSERT_TRUE(osvara::test::waitFor([&] { return textOf(u"previewPosition"_s) == u"2 of 2"_s; }));
    QTest::keyClick(&window(), Qt::Key_Left);
    ASSERT_TRUE(osvara::test::waitFor([&] { return textOf(u"previewPosition"_s) == u"1 of 2"_s; }));
    // Looked up once more, because the page may have been rebuilt while the other one was shown.
    picture = findVisual(laidOut(u"previewPage-0"_s), u"previewPicture"_s);
    ASSERT_NE(picture, nullptr);
    EXPECT_DOUBLE_EQ(picture->scale(), 1.0);
    // The pan is undone together with the zoom; at base zoom, a leftover offset would show the
    // picture off its centre.
    EXPECT_EQ(picture->x(), 0);
    EXPECT_TRUE(warnings().isEmpty()) << warnings().join(u'\n').toStdString();
}

// A playing video keeps the lightbox's rounded corners: its frame and the controls' shade end at
// the outline, and what lies behind shows in the corners.
TEST_F(AttachmentStripViewTest, ALightboxVideoIsDrawnInsideTheRoundedOutline)
{
    const QList<Item> items{{.attachmentId = u"v0"_s, .kind = u"video"_s, .fileName = u"v0.mp4"_s}};
    QQuickItem *root = loadStrip({u"v0"_s}, items);
    ASSERT_NE(root, nullptr);
    root->setProperty("color", QColor(Qt::white)); // light behind, so a dark corner shows
    // Resolving is not held back here, unlike in the other lightbox tests: the controls appear
    // only once the player has an address.
    click(shown(u"videoPoster"_s).first());
    QObject *gallery = nullptr;
    ASSERT_TRUE(osvara::test::waitFor([&] { return (gallery = popupNamed(u"mediaGallery"_s)) != nullptr; }));
    ASSERT_TRUE(osvara::test::waitFor([&] { return gallery->property("opened").toBool(); }));
    QQuickItem *output = nullptr;
    ASSERT_TRUE(osvara::test::waitFor([&] {
        // Searched among all items and not just the visible ones, as the output may have nothing
        // to show until it gets a frame.
        const QList<QQuickItem *> outputs = all(u"videoOutput"_s);
        output = outputs.isEmpty() ? nullptr : outputs.first();
        return output && !shown(u"video-controls"_s).isEmpty();
    }));
    // A frame handed straight to the output's sink is drawn like a decoded one, so no media file
    // or codec is needed.
    auto *sink = output->property("videoSink").value<QVideoSink *>();
    ASSERT_NE(sink, nullptr);
    // 16:9 like the lightbox, so the frame reaches its corners.
    QVideoFrame frame(QVideoFrameFormat(QSize(160, 90), QVideoFrameFormat::Format_BGRA8888));
    ASSERT_TRUE(frame.map(QVideoFrame::WriteOnly));
    for (int y = 0; y < 90; ++y) {
        // Rows are found through bytesPerLine, since a row may be padded beyond its 160 × 4 = 640
        // bytes.
        auto *row = reinterpret_cast<quint32 *>(frame.bits(0) + y * frame.bytesPerLine(0));
        std::fill(row, row + 160, 0xFFFF0000u); // opaque red
    }
    // The frame must be unmapped before it is passed on, so that the renderer can map it for
    // reading.
    frame.unmap();
    sink->setVideoFrame(frame);
    // The grab below needs the new frame on screen, so one full redraw is awaited first.
    nextFrame();

    const QQuickItem *lightbox = shown(u"video-lightbox"_s).first();
    // The sample points below are chosen for this radius, so a different one ends the test here.
    ASSERT_EQ(lightbox->property("radius").toReal(), 24);
    const QImage shot = window().grabWindow();
    ASSERT_FALSE(shot.isNull());
    const qreal ratio = shot.devicePixelRatio();
    const QPointF topLeft = lightbox->mapToScene(QPointF(0, 0));
    const auto at = [&](qreal x, qreal y) {
        return QColor(shot.pixel(QPoint(int((topLeft.x() + x) * ratio), int((topLeft.y() + y) * ratio))));
    };
    const qreal w = lightbox->width();
    const qreal h = lightbox->height();
    // Bounds rather than an exact red, because the frame passes through a colour conversion on its
    // way to the screen.
    const QColor centre = at(w / 2, h / 2);
    EXPECT_GT(centre.red(), 200);
    EXPECT_LT(centre.green(), 40);
    // At a height of 30 the edge is already straight (the radius is 24), so red must reach right
    // up to it. This shows that the frame fills the box and the corners are clipped, not just left
    // empty.
    const QColor left = at(2, 30);
    EXPECT_GT(left.red(), 200);
    EXPECT_LT(left.green(), 40);
    // Each corner shows the dimmed white page: grey, neither the red frame nor the black shade.
    for (const QPointF corner :
         {QPointF(2, 2), QPointF(w - 3, 2), QPointF(2, h - 3), QPointF(w - 3, h - 3)}) {
        // The point (2, 2) is about 31 from the arc's centre at (24, 24), so it lies outside the
        // radius of 24. The other corners are sampled in the same way.
        const QColor c = at(corner.x(), corner.y());
        // Both the red frame and the black shade have hardly any green, so some green rules out
        // the two of them. Nearly equal red and green then mean grey.
        EXPECT_GT(c.green(), 25) << corner.x() << "," << corner.y();
        EXPECT_LT(std::abs(c.red() - c.green()), 8) << corner.x() << "," << corner.y();
    }
    save(u"attachment_lightbox_video.png"_s);
}

// Only the barrier around the lightbox closes it: a tap on the picture or on the options button
// keeps it open, and the options open their menu.
TEST_F(AttachmentStripViewTest, TapsInsideTheLightboxKeepItOpen)
{
    // With two entries the lightbox has more than one page. Resolving is not held back, so the
    // player really starts.
    const QList<Item> items{{.attachmentId = u"v0"_s, .kind = u"video"_s, .fileName = u"v0.mp4"_s},
                            {.attachmentId = u"v1"_s, .kind = u"video"_s, .fileName = u"v1.mp4"_s}};
    ASSERT_NE(loadStrip({u"v0"_s, u"v1"_s}, items), nullptr);
    click(shown(u"videoPoster"_s).first());
    QObject *gallery = nullptr;
    ASSERT_TRUE(osvara::test::waitFor([&] { return (gallery = popupNamed(u"mediaGallery"_s)) != nullptr; }));
    ASSERT_TRUE(osvara::test::waitFor([&] { return gallery->property("opened").toBool(); }));
    // The video plays: its surface takes taps.
    ASSERT_TRUE(osvara::test::waitFor([&] { return !shown(u"video-controls"_s).isEmpty(); }));
    QPointer<QObject> alive(gallery);

    const QQuickItem *box = shown(u"video-lightbox"_s).first();
    // Off the centre, a third of the way down, over the picture's surface.
    const QPoint inside = box->mapToScene(QPointF(box->width() / 2, box->height() / 3)).toPoint();
    QTest::mouseMove(&window(), inside);
    // The delays make this a press of some 60 ms, like a finger's or a mouse's tap, and not a
    // press and release at one instant.
    QTest::mousePress(&window(), Qt::LeftButton, {}, inside, 20);
    QTest::mouseRelease(&window(), Qt::LeftButton, {}, inside, 60);
    settle();
    // Tested before gallery is used again: if the tap had closed the lightbox, the raw pointer
    // would dangle.
    ASSERT_FALSE(alive.isNull());
    EXPECT_TRUE(gallery->property("opened").toBool()); // a closing gallery stays visible while it fades

    click(shown(u"mediaOptions"_s).first());
    QObject *menu = popupNamed(u"mediaOptionsMenu"_s);
    ASSERT_NE(menu, nullptr);
    ASSERT_TRUE(osvara::test::waitFor([&] { return menu->property("opened").toBool(); }));
    ASSERT_FALSE(alive.isNull());
    EXPECT_TRUE(gallery->property("opened").toBool());
    QTest::keyClick(&window(), Qt::Key_Escape); // closes the menu only
    // Waits for the menu to be out of sight before looking at the gallery, so that an Escape that
    // also reached the gallery would show.
    ASSERT_TRUE(osvara::test::waitFor([&] { return !menu->property("visible").toBool(); }));
    ASSERT_FALSE(alive.isNull());
    EXPECT_TRUE(gallery->property("opened").toBool());

    // The barrier, beside the lightbox, closes it.
    QTest::mouseClick(&window(), Qt::LeftButton, {}, QPoint(4, 4));
    // The lightbox is 376 wide in a window of 400, which leaves 12 on each side, so the point (4,
    // 4) is on the barrier.
    ASSERT_TRUE(osvara::test::waitFor([&] { return alive.isNull(); }));
}

// A tap or drag inside a popup over the page ends in the popup: the page's handlers never hear it
// (no tap, no drag that would select the text beneath), while the popup's own taps and swipes
// still work.
enum class Gesture { tap, swipe, drag };

// One gesture in one of the two popups, with the position label expected before and after it.
// Equal labels mean that the gesture must not turn the page.
struct PopupTapCase {
    const char *name;
    bool preview;      // the image preview rather than the lightbox
    const char *start; // the position the popup shows first
    const char *after; // and after the gesture
    Gesture gesture;   // a swipe goes left; a drag goes down and right, slowly
};

// GoogleTest finds this by argument type and prints the case's name when it fails, where it would
// otherwise dump the bytes of the struct. It has to stay in the namespace of PopupTapCase for
// that.
void PrintTo(const PopupTapCase &c, std::ostream *os)
{
    *os << c.name;
}

// Gives each gesture a page and a popup of its own, so that no counter or position carries over.
class PopupTaps : public AttachmentStripViewTest, public ::testing::WithParamInterface<PopupTapCase> {};

TEST_P(PopupTaps, StayInsideThePopup)
{
    const PopupTapCase &c = GetParam();
    QQuickItem *root = nullptr;
    QQuickItem *inside = nullptr;
    QObject *popup = nullptr;
    QString position;
    // The two popups differ in how they are opened, in the name of their position label and in the
    // item the gesture starts on. This branch sets those, and the rest of the test is common to
    // both.
    if (c.preview) {
        QList<Item> items;
        QStringList locators;
        for (int i = 0; i < 3; ++i) {
            const QString id = u"img%1"_s.arg(i);
            items.append({.attachmentId = id, .fileName = id + u".png"_s});
            locators << u"osvara-attachment://"_s + id + u"/"_s + id + u".png"_s;
        }
        root = loadStrip(locators, items);
        ASSERT_NE(root, nullptr);
        click(laidOut(u"imageTile-0"_s));
        ASSERT_TRUE(osvara::test::waitFor([&] { return (popup = popupNamed(u"imageGalleryDialog"_s)); }));
        position = u"previewPosition"_s;
        // A tap goes to the second thumbnail and so has a visible effect, "2 of 3". Swipe and drag
        // start on the pager itself.
        inside =
            c.gesture != Gesture::tap ? shown(u"previewPager"_s).first() : laidOut(u"previewThumbnail-1"_s);
    } else {
        const QList<Item> items{
            {.attachmentId = u"v0"_s, .kind = u"video"_s, .fileName = u"v0.mp4"_s, .durationMs = 20'000}};
        // The player stays waiting, so nothing but the gesture can change what the lightbox shows.
        services.holdResolves = true;
        root = loadStrip({u"v0"_s, pictures[0]}, items);
        ASSERT_NE(root, nullptr);
        click(shown(u"videoPoster"_s).first());
        ASSERT_TRUE(osvara::test::waitFor([&] { return (popup = popupNamed(u"mediaGallery"_s)); }));
        position = u"galleryCounter"_s;
        inside = shown(u"video-lightbox"_s).first();
    }
    ASSERT_TRUE(osvara::test::waitFor([&] { return popup->property("opened").toBool(); }));
    ASSERT_NE(inside, nullptr);
    ASSERT_TRUE(osvara::test::waitFor([&] { return textOf(position) == QString::fromUtf8(c.start); }));
    // Read after the popup has opened, because the click that opened it went to the page and may
    // have been counted there.
    const int before = root->property("pageTaps").toInt();
    const int dragsBefore = root->property("pageDrags").toInt();

    const QPoint at = inside->mapToScene(QPointF(inside->width() / 2, inside->height() / 2)).toPoint();
    if (c.gesture == Gesture::swipe) {
        QTest::mousePress(&window(), Qt::LeftButton, {}, at);
        // Fifteen moves of 10 at 5 ms each: 150 to the left in about 75 ms, fast enough for a
        // flick to the next page.
        for (int dx = 10; dx <= 150; dx += 10)
            QTest::mouseMove(&window(), at - QPoint(dx, 0), 5);
        QTest::mouseRelease(&window(), Qt::LeftButton, {}, at - QPoint(150, 0), 5);
    } else if (c.gesture == Gesture::drag) {
        QTest::mousePress(&window(), Qt::LeftButton, {}, at);
        // Fifteen moves of 4 across and 2 down at 20 ms each, ending 60 to the right and 30 below.
        // This is slow enough to reach a handler on the page that would start a text selection,
        // and on the first page there is nothing further left to turn to.
        for (int d = 4; d <= 60; d += 4)
            QTest::mouseMove(&window(), at + QPoint(d, d / 2), 20);
        QTest::mouseRelease(&window(), Qt::LeftButton, {}, at + QPoint(60, 30), 20);
    } else {
        QTest::mouseClick(&window(), Qt::LeftButton, {}, at);
    }
    // Where the label should not change, this holds at once, so settle follows to let a late tap
    // or drag reach the page before the counters are read.
    ASSERT_TRUE(osvara::test::waitFor([&] { return textOf(position) == QString::fromUtf8(c.after); }))
        << textOf(position).toStdString();
    settle();
    EXPECT_EQ(root->property("pageTaps").toInt(), before);
    EXPECT_EQ(root->property("pageDrags").toInt(), dragsBefore);
    // Inside the popup, none of the gestures may close it either.
    EXPECT_TRUE(popup->property("opened").toBool());
}

// The lightbox has two pages and the preview three. In both, a swipe moves on by one and a slow
// drag stays. The names given here become part of the test names.
INSTANTIATE_TEST_SUITE_P(
    Popups, PopupTaps,
    ::testing::Values(PopupTapCase{"LightboxPage", false, "1 / 2", "1 / 2", Gesture::tap},
                      PopupTapCase{"LightboxSwipe", false, "1 / 2", "2 / 2", Gesture::swipe},
                      PopupTapCase{"LightboxDrag", false, "1 / 2", "1 / 2", Gesture::drag},
                      PopupTapCase{"PreviewThumbnail", true, "1 of 3", "2 of 3", Gesture::tap},
                      PopupTapCase{"PreviewSwipe", true, "1 of 3", "2 of 3", Gesture::swipe},
                      PopupTapCase{"PreviewDrag", true, "1 of 3", "1 of 3", Gesture::drag}),
    [](const ::testing::TestParamInfo<PopupTapCase> &p) { return std::string(p.param.name); });

// The lightbox fades in and grows from 0.94 over 240 ms, and back out; under reduced motion it only
// fades. Its fullscreen is the window's, and escape leaves it before it closes the lightbox.
class LightboxMotion : public AttachmentStripViewTest, public ::testing::WithParamInterface<bool> {};

// Samples the popup while it opens and closes, and keeps the lowest scale and opacity seen. The
// parameter says whether reduced motion is on.
TEST_P(LightboxMotion, FadesAndScalesInAndOut)
{
    const bool reduced = GetParam();
    const QList<Item> items{{.attachmentId = u"v0"_s, .kind = u"video"_s, .fileName = u"v0.mp4"_s},
                            {.attachmentId = u"v1"_s, .kind = u"video"_s, .fileName = u"v1.mp4"_s}};
    services.holdResolves = true;
    ASSERT_NE(loadStrip({u"v0"_s, u"v1"_s}, items), nullptr);
    // Set before the click, since the gallery opened from the strip has to take the setting over
    // for its first transition.
    find(u"strip"_s)->setProperty("reducedMotion", reduced);
    click(shown(u"videoPoster"_s).first());
    QObject *gallery = nullptr;
    ASSERT_TRUE(osvara::test::waitFor([&] { return (gallery = popupNamed(u"mediaGallery"_s)) != nullptr; }));
    qreal lowestScale = 1;
    qreal lowestOpacity = 1;
    // Called on each poll. The polling may miss the very first frames, so the checks ask for a
    // value below 0.99 instead of the starting 0.94.
    const auto watch = [&] {
        lowestScale = std::min(lowestScale, gallery->property("scale").toReal());
        lowestOpacity = std::min(lowestOpacity, gallery->property("opacity").toReal());
    };
    ASSERT_TRUE(osvara::test::waitFor([&] {
        watch();
        return gallery->property("opened").toBool();
    }));
    // The fade is expected in both forms; only the growing depends on the parameter.
    EXPECT_LT(lowestOpacity, 1);
    if (reduced)
        EXPECT_EQ(lowestScale, 1);
    else
        EXPECT_LT(lowestScale, 0.99);
    // Scale and opacity must end at exactly 1, or the open lightbox would stay slightly shrunk or
    // see-through.
    EXPECT_EQ(gallery->property("scale").toReal(), 1);
    EXPECT_EQ(gallery->property("opacity").toReal(), 1);

    QObject *state = nullptr;
    for (QObject *child : gallery->findChildren<QObject *>())
        if (child->inherits("osvara::chat::MediaGalleryState"))
            state = child;
    ASSERT_NE(state, nullptr);
    state->setProperty("fullscreen", true);
    // The window itself must go fullscreen; a lightbox that merely filled the window would not set
    // this flag.
    EXPECT_TRUE(window().windowStates().testFlag(Qt::WindowFullScreen));
    QTest::keyClick(&window(), Qt::Key_Escape);
    EXPECT_FALSE(window().windowStates().testFlag(Qt::WindowFullScreen));
    // The first Escape is used up by leaving fullscreen, so the gallery is still there for the
    // second.
    EXPECT_TRUE(gallery->property("visible").toBool());

    // Reset so that the minimum of the opening does not count for the closing.
    lowestScale = 1;
    QPointer<QObject> alive(gallery);
    QTest::keyClick(&window(), Qt::Key_Escape);
    ASSERT_TRUE(osvara::test::waitFor([&] {
        // Tested before watch is called, because watch reads through the raw gallery pointer,
        // which is no longer valid once the popup is destroyed.
        if (!alive)
            return true;
        watch();
        return false;
    }));
    if (reduced)
        EXPECT_EQ(lowestScale, 1);
    else
        EXPECT_LT(lowestScale, 0.99);
}

// Runs the transitions with full motion first and then reduced; the names "Full" and "Reduced"
// take the place of the bare bool.
INSTANTIATE_TEST_SUITE_P(Motion, LightboxMotion, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool> &p) {
                             return p.param ? "Reduced" : "Full";
                         });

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
    // The two actions write the locators they receive into these lists, by reference, and report
    // success at once, so the test sees exactly what the preview asked for.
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
    // Replaces the preview that SetUp provided. It has to come before the strip is loaded and
    // opens it.
    preview.use(engine(), actions);
    ASSERT_NE(loadStrip(locators, items), nullptr);
    click(laidOut(u"imageTile-0"_s));
    ASSERT_TRUE(osvara::test::waitFor([&] { return !shown(u"previewPosition"_s).isEmpty(); }));
    // The third page, through its thumbnail.
    click(laidOut(u"previewThumbnail-2"_s));
    ASSERT_TRUE(osvara::test::waitFor([&] { return textOf(u"previewPosition"_s) == u"3 of 7"_s; }));
    // The pages glide there over 220 ms; taps wait until they rest.
    QQuickItem *pager = shown(u"previewPager"_s).first();
    ASSERT_TRUE(osvara::test::waitFor([&] {
        // Page index 2 begins at twice the pager's width, so the pages rest when contentX has
        // reached that value and nothing is moving.
        return !pager->property("moving").toBool() &&
               qFuzzyCompare(pager->property("contentX").toReal(), 2 * pager->width());
    }));
    save(u"attachment_preview_position.png"_s);
    // Starts selecting while the third page is shown. That page is not selected by it: after the
    // two thumbnail taps, the count is 2 and not 3.
    click(laidOut(u"previewSelect"_s));
    // The fifth picture is tapped before the second on purpose; see the order expected of the
    // saved list.
    click(laidOut(u"previewThumbnail-4"_s));
    click(laidOut(u"previewThumbnail-1"_s));
    ASSERT_TRUE(osvara::test::waitFor([&] { return textOf(u"previewPosition"_s) == u"2 selected"_s; }));
    EXPECT_EQ(textOf(u"shareSelected"_s), u"Share 2"_s);
    EXPECT_EQ(textOf(u"saveSelected"_s), u"Save 2"_s);
    save(u"attachment_preview_selection.png"_s);
    click(laidOut(u"saveSelected"_s));
    ASSERT_TRUE(osvara::test::waitFor([&] { return savedMany.size() == 2; }));
    // The locators come in the order of the message, 1 before 4, and not in the order they were
    // tapped.
    EXPECT_EQ(savedMany, (QStringList{locators[1], locators[4]}));
    // The buttons wait while the save is busy.
    QQuickItem *share = laidOut(u"shareSelected"_s);
    ASSERT_NE(share, nullptr);
    // The save has to finish and free the buttons first; a click on a disabled button would be
    // lost and the share would never arrive.
    ASSERT_TRUE(osvara::test::waitFor([&] { return share->isEnabled(); }));
    click(share);
    // Sharing after saving shows that the save left the selection in place.
    ASSERT_TRUE(osvara::test::waitFor([&] { return sharedMany.size() == 2; }));
}

// Two views under different services each use their own: each picture resolves through its
// view's services and a tap opens its view's preview, not the other's nor the engine's.
TEST_F(AttachmentStripViewTest, TwoViewsUseTheirOwnServicesAndPreview)
{
    // A second set of services on the same clock, so the fixture's helpers drive both.
    chat::test::FakeAttachmentServices other{&clock};
    // Held resolves keep both tiles waiting. The test needs only the requests and not the
    // pictures.
    services.holdResolves = true;
    other.holdResolves = true;
    QList<QStringList> leftOpened;
    QList<QStringList> rightOpened;
    // Builds actions that note the opened images in the given list. The list is captured by
    // reference, so it must outlive the preview that uses it; both lists are declared before the
    // previews for that reason.
    const auto recording = [](QList<QStringList> &opened) {
        MessageImagePreview::Actions actions;
        actions.open = [&opened](QObject *, const QStringList &images, int,
                                 MessageImagePreview *) -> QObject * {
            opened << images;
            // Null means that no dialog was opened. Nothing then covers the window, and the other
            // tile can still be clicked.
            return nullptr;
        };
        return actions;
    };
    MessageImagePreview leftPreview(recording(leftOpened));
    MessageImagePreview rightPreview(recording(rightOpened));
    const QString leftImage = u"osvara-attachment://a/left.png"_s;
    const QString rightImage = u"osvara-attachment://b/right.png"_s;
    // Writes the QML of one half: an item that will carry its own services, and in it a loader for
    // the tile. The tile is made only when root.made turns true.
    const auto side = [](const char *name, int x, const QString &image) -> QByteArray {
        return " Item { objectName: '" + QByteArray(name) + "'; x: " + QByteArray::number(x) +
               "; width: 200; height: 200\n  Loader { active: root.made; sourceComponent: "
               "AttachmentImageTile {"
               " objectName: '" +
               QByteArray(name) + "Tile'; width: 120; height: 120; source: '" + image.toUtf8() +
               "' } }\n }\n";
    };
    QQuickItem *root =
        load("import QtQuick\nimport Osvara.Chat\nItem {\n id: root\n property bool made: false\n" +
                 side("left", 0, leftImage) + side("right", 200, rightImage) + "}",
             {}, {400, 200});
    ASSERT_NE(root, nullptr);
    // The services are attached to the two halves and not to the engine. This must happen before
    // the tiles exist, because a tile looks for its services from where it stands in the tree.
    AttachmentServices::provide(find(u"left"_s), services.value);
    AttachmentServices::of(find(u"left"_s))->setImagePreview(&leftPreview);
    AttachmentServices::provide(find(u"right"_s), other.value);
    AttachmentServices::of(find(u"right"_s))->setImagePreview(&rightPreview);
    // Only now are the tiles created, each under a half that already has its services and preview.
    root->setProperty("made", true);
    // One request on each side. A tile that fell back to the other half's or the engine's services
    // would leave one list empty, and the wait would fail.
    ASSERT_TRUE(
        osvara::test::waitFor([&] { return services.resolves.size() == 1 && other.resolves.size() == 1; }));
    EXPECT_EQ(services.resolves[0].locator, leftImage);
    EXPECT_EQ(other.resolves[0].locator, rightImage);

    // The right tile goes first, so a mix-up that always picked the first view would show in the
    // left list.
    click(laidOut(u"rightTile"_s));
    ASSERT_TRUE(osvara::test::waitFor([&] { return !rightOpened.isEmpty(); }));
    click(laidOut(u"leftTile"_s));
    ASSERT_TRUE(osvara::test::waitFor([&] { return !leftOpened.isEmpty(); }));
    // Comparing the whole lists also shows that neither preview was opened a second time by the
    // other half's tap.
    EXPECT_EQ(leftOpened, QList<QStringList>{QStringList{leftImage}});
    EXPECT_EQ(rightOpened, QList<QStringList>{QStringList{rightImage}});
}

} // namespace
