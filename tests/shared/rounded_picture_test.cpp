// The rounded picture's outline, placement and decoding, painted straight into an image: a corner
// with a radius is left transparent, a square one is filled, the picture covers or fits its box.
#include "local_http_server.h"
#include "qml_test.h"
#include "shared/app_network_access_factory.h"
#include "shared/rounded_picture.h"
#include "wait.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QVideoFrame>
#include <QVideoFrameFormat>
#include <gtest/gtest.h>

using namespace osvara::shared;
using namespace Qt::StringLiterals;

namespace {

// Encodes a one-colour picture in memory, so the expected size and colour are known exactly and no
// picture files are needed. PNG is lossless, so a decoded pixel can be compared with the colour
// passed in.
QByteArray pngOf(QSize size, QColor colour)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer out(&bytes);
    out.open(QIODevice::WriteOnly);
    image.save(&out, "PNG");
    return bytes;
}

// Calls paint() directly, without a window or scene. The size is set first because the outline and
// the placement are worked out from it, and the image starts fully transparent, so alpha 0
// afterwards means that paint() left that pixel alone.
QImage paintedAt(RoundedPicture &picture, QSize size)
{
    picture.setSize(size);
    QImage out(size, QImage::Format_ARGB32_Premultiplied);
    out.fill(Qt::transparent);
    QPainter painter(&out);
    picture.paint(&painter);
    return out;
}

} // namespace

TEST(RoundedPicture, RoundsOnlyTheCornersGivenARadius)
{
    RoundedPicture picture;
    picture.setColor(QColor(200, 0, 0));
    picture.setTopLeftRadius(18);
    picture.setTopRightRadius(18);
    // Square bottom corners: the top of a captioned card.
    const QImage out = paintedAt(picture, {120, 80});
    // The arc's centre is (18, 18). The middle of pixel (1, 1) lies 16.5 away on both axes, about
    // 23.3 in a straight line, which is beyond the radius of 18 and so outside the outline. Pixel
    // (118, 1) mirrors it on the right.
    EXPECT_EQ(qAlpha(out.pixel(1, 1)), 0);
    EXPECT_EQ(qAlpha(out.pixel(118, 1)), 0);
    // rgb() carries alpha 255, so these comparisons check the colour and full opacity together.
    // Pixels (0, 79) and (119, 79) are the very last ones in the bottom corners, where no radius
    // was set.
    EXPECT_EQ(out.pixel(0, 79), QColor(200, 0, 0).rgb());
    EXPECT_EQ(out.pixel(119, 79), QColor(200, 0, 0).rgb());
    EXPECT_EQ(out.pixel(60, 40), QColor(200, 0, 0).rgb());
    // The arc's edge is blended, not cut.
    bool blended = false;
    // Row 3 has its middle at y 3.5, which is 14.5 above the arc's centre, so the arc crosses it
    // near x = 18 - 10.7 = 7.3. Pixel 7 is therefore partly covered and must have an alpha between
    // 0 and 255.
    for (int x = 0; x < 18 && !blended; ++x) {
        const int a = qAlpha(out.pixel(x, 3));
        blended = a > 0 && a < 255;
    }
    EXPECT_TRUE(blended);
}

TEST(RoundedPicture, RadiiNeverExceedHalfTheShorterSide)
{
    // Half the shorter side is 10, so radii of 50 have to shrink to fit. The bounding box shows
    // that the reduced arcs still touch all four sides of the 40 by 20 box and do not spill over
    // it.
    const QRectF bounds = RoundedPicture::outline({40, 20}, 50, 50, 50, 50).boundingRect();
    EXPECT_EQ(bounds, QRectF(0, 0, 40, 20));
    // A box without width gives an empty path, not a degenerate one with arcs in it.
    EXPECT_TRUE(RoundedPicture::outline({0, 20}, 4, 4, 4, 4).isEmpty());
}

TEST(RoundedPicture, AVideoFrameFillsTheOutlineUnderTheScrim)
{
    RoundedPicture picture;
    picture.setBottomRightRadius(20);
    picture.setScrimColor(QColor(0, 0, 0, 128));
    QVideoSink sink;
    // The sink is attached before any frame exists. The frame sent later is what brings the
    // picture to Ready, with no source set.
    picture.setVideoSink(&sink);
    QVideoFrame frame(QVideoFrameFormat(QSize(40, 40), QVideoFrameFormat::Format_BGRA8888));
    // The pixel memory can be reached through bits() only while the frame is mapped, so mapping
    // comes before the fill and a failure ends the test.
    ASSERT_TRUE(frame.map(QVideoFrame::WriteOnly));
    for (int y = 0; y < 40; ++y) {
        // Rows are found through bytesPerLine because a row may be padded beyond 40 * 4 bytes. On
        // a little-endian machine the word 0xFF0000FF lies in memory as FF 00 00 FF, which
        // BGRA8888 reads as blue 255, green 0, red 0, alpha 255.
        auto *row = reinterpret_cast<quint32 *>(frame.bits(0) + y * frame.bytesPerLine(0));
        for (int x = 0; x < 40; ++x)
            row[x] = 0xFF0000FF; // opaque blue
    }
    // Unmapping ends the write access, so it has to come before the frame is handed on to be read.
    frame.unmap();
    sink.setVideoFrame(frame);
    // There is no wait between sending the frame and this check, so the picture must take the
    // frame within the setVideoFrame call.
    EXPECT_EQ(picture.status(), RoundedPicture::Ready);
    EXPECT_EQ(picture.pixelSize(), QSize(40, 40));
    const QImage out = paintedAt(picture, {80, 80});
    const QColor centre = QColor::fromRgba(out.pixel(40, 40));
    EXPECT_EQ(centre.red(), 0);
    // A black scrim with alpha 128 leaves 255 * (255 - 128) / 255 = 127 of the blue. The tolerance
    // of 2 leaves room for rounding in the colour conversion and the blending.
    EXPECT_NEAR(centre.blue(), 127, 2); // half dimmed by the scrim
    // The arc's centre is (60, 60) and the middle of pixel (78, 78) is about 26 away from it, past
    // the radius of 20, so neither frame nor scrim may show there. The bottom left corner has no
    // radius and stays opaque.
    EXPECT_EQ(qAlpha(out.pixel(78, 78)), 0);
    EXPECT_EQ(qAlpha(out.pixel(0, 79)), 255);
}

// One row of the placement table. With contain false the picture covers the box, with true it fits
// inside. The expected rectangle is in the box's coordinates, so its origin is negative where the
// picture overhangs.
struct PicturePlacementCase {
    QSize picture;
    QSizeF box;
    bool contain;
    QRectF expected;
};

class RoundedPicturePlacement : public ::testing::TestWithParam<PicturePlacementCase> {};

TEST_P(RoundedPicturePlacement, CoversOrFitsCentred)
{
    const PicturePlacementCase &c = GetParam();
    EXPECT_EQ(RoundedPicture::placement(c.picture, c.box, c.contain), c.expected);
}

// Covering takes the larger of the two scales and fitting the smaller. For 200x100 in 100x100 the
// scales are 0.5 and 1: covering keeps 200x100 and centres it at x = (100 - 200) / 2 = -50, while
// fitting gives 100x50 at y = 25. An empty picture has no scale and yields an empty rectangle.
INSTANTIATE_TEST_SUITE_P(
    Fits, RoundedPicturePlacement,
    ::testing::Values(PicturePlacementCase{{200, 100}, {100, 100}, false, {-50, 0, 200, 100}},
                      PicturePlacementCase{{200, 100}, {100, 100}, true, {0, 25, 100, 50}},
                      PicturePlacementCase{{100, 400}, {200, 100}, false, {0, -350, 200, 800}},
                      PicturePlacementCase{{100, 400}, {200, 100}, true, {87.5, 0, 25, 100}},
                      PicturePlacementCase{{0, 0}, {200, 100}, false, {}}));

TEST(RoundedPicture, DecodesDownToTheTileWidthOnly)
{
    QByteArray bytes = pngOf({400, 200}, Qt::green);
    // Each call opens a new buffer over the same bytes, so every decode starts at the first byte
    // and does not depend on where the last one stopped reading.
    const auto decodeAt = [&](int width) {
        QBuffer in(&bytes);
        in.open(QIODevice::ReadOnly);
        return RoundedPicture::decode(&in, width).size();
    };
    // The height follows the width: 400x200 at width 100 becomes 100x50. Width 0 sets no limit, so
    // the picture keeps its own size.
    EXPECT_EQ(decodeAt(100), QSize(100, 50));
    EXPECT_EQ(decodeAt(0), QSize(400, 200));
    EXPECT_EQ(decodeAt(800), QSize(400, 200)); // never scaled up
    // A drawing has no pixels to lose, so unlike the PNG above it is scaled up to the width asked
    // for: 20x10 at 200 gives 200x100.
    QByteArray drawing("<svg xmlns='http://www.w3.org/2000/svg' width='20' height='10'>"
                       "<rect width='20' height='10' fill='red'/></svg>");
    QBuffer svg(&drawing);
    svg.open(QIODevice::ReadOnly);
    EXPECT_EQ(RoundedPicture::decode(&svg, 200).size(), QSize(200, 100));
    QByteArray junk("not a picture");
    QBuffer in(&junk);
    in.open(QIODevice::ReadOnly);
    // Unreadable bytes come back as a null image, which is how a caller tells failure from a
    // picture.
    EXPECT_TRUE(RoundedPicture::decode(&in, 100).isNull());
}

// Through QML: a file decodes off the UI thread at the tile's width; a file that is not a picture
// ends in Error with nothing drawn; sources set in one turn load only the last.
class RoundedPictureView : public osvara::test::QmlTest {};

TEST_F(RoundedPictureView, LoadsAtTheDecodeWidthAndFailsOnJunk)
{
    QTemporaryDir dir;
    QImage photo(800, 400, QImage::Format_RGB32);
    photo.fill(QColor(10, 200, 30));
    const QString photoPath = dir.filePath(QStringLiteral("photo.png"));
    ASSERT_TRUE(photo.save(photoPath));
    // The name ends in .png on purpose: the content, not the extension, has to decide that this is
    // no picture.
    const QString junkPath = dir.filePath(QStringLiteral("junk.png"));
    {
        // The block closes the file at its end, so its bytes are on disk before the picture opens
        // it.
        QFile junk(junkPath);
        ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
        junk.write("not a picture");
    }
    // decodeWidth differs from the item's width, so the size checked below shows which of the two
    // drives the decoding. localFileAllowed is needed because file addresses are refused without
    // it.
    QQuickItem *root =
        load("import QtQuick\nimport Osvara.Shared\nItem {\n"
             " RoundedPicture { objectName: 'picture'; width: 100; height: 60; decodeWidth: 200;"
             " localFileAllowed: true }\n}",
             {}, {200, 120});
    ASSERT_NE(root, nullptr);
    auto *picture = find<RoundedPicture>(QStringLiteral("picture"));
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->status(), RoundedPicture::Null);

    // The junk is named first and the photo at once after it: only the photo loads.
    picture->setSource(QUrl::fromLocalFile(junkPath));
    picture->setSource(QUrl::fromLocalFile(photoPath));
    ASSERT_TRUE(osvara::test::waitFor([&] { return picture->status() == RoundedPicture::Ready; }));
    // 800x400 at decodeWidth 200 gives 200x100. The item's own width of 100 would have given
    // 100x50.
    EXPECT_EQ(picture->pixelSize(), QSize(200, 100));
    EXPECT_EQ(QColor(picture->picture().pixel(5, 5)), QColor(10, 200, 30));

    picture->setSource(QUrl::fromLocalFile(junkPath));
    ASSERT_TRUE(osvara::test::waitFor([&] { return picture->status() == RoundedPicture::Error; }));
    // The photo loaded before must be gone as well: a failed load does not keep showing the
    // previous picture.
    EXPECT_TRUE(picture->picture().isNull());

    picture->setSource(QUrl());
    ASSERT_TRUE(osvara::test::waitFor([&] { return picture->status() == RoundedPicture::Null; }));
    EXPECT_TRUE(warnings().isEmpty()) << warnings().join(u'\n').toStdString();
}

// The name becomes part of the test's name, so it has to be unique in the table and made of
// letters and digits.
struct AddressCase {
    const char *name;
    const char16_t *address;
    bool localFileAllowed;
    bool admitted;
};

class PictureAddress : public ::testing::TestWithParam<AddressCase> {};

// admits() is static and needs neither a picture nor a network, so the whole rule can be checked
// as a table.
TEST_P(PictureAddress, LoadsOnlyTheAddressesItMay)
{
    const AddressCase &c = GetParam();
    EXPECT_EQ(RoundedPicture::admits(QUrl(QString::fromUtf16(c.address)), c.localFileAllowed), c.admitted);
}

// In these rows https needs a host, and plain http passes only for loopback hosts.
// localFileAllowed opens file addresses and nothing else: data and ftp stay refused with it set.
// Application resources pass without it, while image providers and relative addresses do not.
INSTANTIATE_TEST_SUITE_P(
    Cases, PictureAddress,
    ::testing::Values(AddressCase{"https", u"https://cdn.test/a.png", false, true},
                      AddressCase{"httpLoopback", u"http://127.0.0.1:4000/a.png", false, true},
                      AddressCase{"httpLocalhost", u"http://localhost:4000/a.png", false, true},
                      AddressCase{"httpIpv6Loopback", u"http://[::1]:4000/a.png", false, true},
                      AddressCase{"httpRemote", u"http://tracker.test/a.png", false, false},
                      AddressCase{"httpPrivateNetwork", u"http://192.168.1.2/a.png", false, false},
                      AddressCase{"httpsWithoutHost", u"https:///a.png", false, false},
                      AddressCase{"fileFromOutside", u"file:///etc/passwd", false, false},
                      AddressCase{"vettedFile", u"file:///tmp/attached.png", true, true},
                      AddressCase{"data", u"data:image/png;base64,iVBORw0KGgo=", false, false},
                      AddressCase{"dataEvenWhenFilesMay", u"data:image/png;base64,iVBORw0KGgo=", true, false},
                      AddressCase{"ftp", u"ftp://files.test/a.png", true, false},
                      AddressCase{"ownResource", u"qrc:/qt/qml/Osvara/Shared/assets/a.png", false, true},
                      AddressCase{"imageProvider", u"image://x/a", false, false},
                      AddressCase{"relative", u"a.png", false, false}),
    [](const auto &p) { return std::string(p.param.name); });

// Width 0 asks for no reduction, yet the bound on the side still applies. The height shrinks by
// the same factor as the width, from 5000 to maxDecodedSide, with one pixel allowed for rounding.
TEST(RoundedPicture, NeverDecodesBeyondTheBoundedSide)
{
    QByteArray bytes = pngOf({5000, 100}, Qt::red);
    QBuffer in(&bytes);
    in.open(QIODevice::ReadOnly);
    const QSize decoded = RoundedPicture::decode(&in, 0).size();
    EXPECT_EQ(decoded.width(), RoundedPicture::maxDecodedSide);
    EXPECT_NEAR(decoded.height(), 82, 1);
}

// Over a local server: what the loader fetches, what it refuses before any request, and where it
// stops reading.
class RoundedPictureNetwork : public osvara::test::QmlTest {
protected:
    // The guarded factory is installed before the QML is loaded, so the engine has it before any
    // item can ask for a network manager. A null result means that the load or the lookup failed,
    // so callers check it before use.
    RoundedPicture *loadPicture(bool guardedEngine)
    {
        if (guardedEngine)
            osvara::shared::AppNetworkAccessFactory::install(engine());
        QQuickItem *root =
            load("import QtQuick\nimport Osvara.Shared\nItem {\n"
                 " RoundedPicture { objectName: 'picture'; width: 100; height: 50; decodeWidth: 100 }\n}",
                 {}, {200, 100});
        return root ? find<RoundedPicture>(QStringLiteral("picture")) : nullptr;
    }
    RoundedPicture::Status settledStatus(RoundedPicture *picture, const QUrl &source)
    {
        // Every load ends in one settling report; the status before it is the last source's.
        bool settled = false;
        // The connection is made before the source is set, so a report sent during setSource is
        // not missed. Once true, the flag stays true, whatever status follows.
        const auto connection = QObject::connect(picture, &RoundedPicture::statusChanged, picture, [&] {
            settled = settled || picture->status() == RoundedPicture::Ready ||
                      picture->status() == RoundedPicture::Error;
        });
        picture->setSource(source);
        osvara::test::waitFor([&] { return settled; });
        // The lambda refers to a local variable, so it must be disconnected before the function
        // returns; a later status change would otherwise write to a variable that no longer
        // exists.
        QObject::disconnect(connection);
        // Loading stands for a timeout here. It can never equal the Ready or Error a test expects,
        // so a load that hangs fails the comparison.
        return settled ? picture->status() : RoundedPicture::Loading;
    }
    // googletest builds a new fixture for each test, so the list of requests starts empty and can
    // be compared as a whole.
    osvara::test::LocalHttpServer server;
};

TEST_F(RoundedPictureNetwork, FetchesFromLoopbackAtTheShownWidthAlsoThroughTheGuardedEngine)
{
    ASSERT_TRUE(server.listening());
    server.answer(u"/photo.png"_s, pngOf({400, 200}, QColor(10, 200, 30)), "image/png");
    RoundedPicture *picture = loadPicture(true);
    ASSERT_NE(picture, nullptr);
    ASSERT_EQ(settledStatus(picture, server.url(u"/photo.png"_s)), RoundedPicture::Ready);
    EXPECT_EQ(picture->pixelSize(), QSize(100, 50));
    // The full list is compared, so a second fetch of the same picture would fail the test too.
    EXPECT_EQ(server.requests(), QStringList{u"/photo.png"_s});
    EXPECT_TRUE(warnings().isEmpty()) << warnings().join(u'\n').toStdString();
}

TEST_F(RoundedPictureNetwork, RefusesLocalFilesAndDataWithoutReadingThem)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(u"secret.png"_s);
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // The file holds a valid picture, as does the data address below, so an Error can only
        // come from the refusal and not from failed decoding.
        file.write(pngOf({20, 20}, Qt::blue));
    }
    RoundedPicture *picture = loadPicture(false);
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(settledStatus(picture, QUrl::fromLocalFile(path)), RoundedPicture::Error);
    EXPECT_TRUE(picture->picture().isNull());
    const QUrl data(u"data:image/png;base64,"_s + QString::fromLatin1(pngOf({20, 20}, Qt::blue).toBase64()));
    EXPECT_EQ(settledStatus(picture, data), RoundedPicture::Error);
    // The same file, vetted by the view, draws.
    picture->setLocalFileAllowed(true);
    EXPECT_EQ(settledStatus(picture, QUrl::fromLocalFile(path)), RoundedPicture::Ready);
    // The permission is looked at on each load. The same file was drawn a moment ago, and that
    // must not let it through once the permission is withdrawn.
    picture->setLocalFileAllowed(false);
    EXPECT_EQ(settledStatus(picture, QUrl::fromLocalFile(path)), RoundedPicture::Error);
}

TEST_F(RoundedPictureNetwork, FollowsARedirectOnlyToAnAddressItMayLoad)
{
    server.answer(u"/photo.png"_s, pngOf({40, 20}, Qt::green), "image/png");
    server.redirect(u"/hop"_s, server.url(u"/photo.png"_s).toString().toUtf8());
    // Plain http to a host that is not loopback, and a file address: both are refused as direct
    // sources, and a redirect must not get round that.
    server.redirect(u"/away"_s, "http://192.0.2.1/beacon.png");
    server.redirect(u"/file"_s, "file:///etc/hostname");
    RoundedPicture *picture = loadPicture(false);
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(settledStatus(picture, server.url(u"/hop"_s)), RoundedPicture::Ready);
    EXPECT_EQ(settledStatus(picture, server.url(u"/away"_s)), RoundedPicture::Error);
    EXPECT_EQ(settledStatus(picture, server.url(u"/file"_s)), RoundedPicture::Error);
    // The redirecting paths are fetched, since they lie on the loopback server. Only /photo.png
    // appears as a followed target.
    EXPECT_EQ(server.requests(), (QStringList{u"/hop"_s, u"/photo.png"_s, u"/away"_s, u"/file"_s}));
}

TEST_F(RoundedPictureNetwork, StopsReadingPastTheByteCap)
{
    const QByteArray png = pngOf({40, 20}, Qt::green);
    // A valid picture with trailing bytes draws when small, and is dropped once over the cap.
    server.answer(u"/small.png"_s, png + QByteArray(1024, '\0'), "image/png");
    // Without a declared length the count of bytes read stops it.
    server.answer(u"/huge.png"_s, png + QByteArray(RoundedPicture::maxBytes, '\0'), "image/png", -2);
    // A declared 300 MB ends the transfer at the header.
    server.answer(u"/declared.png"_s, png, "image/png", 300LL * 1024 * 1024);
    RoundedPicture *picture = loadPicture(false);
    ASSERT_NE(picture, nullptr);
    // This load shows that trailing zeros do not spoil the decoding. The huge answer therefore
    // fails because of its length, and the declared one because of its header, since its body is
    // the small valid picture.
    EXPECT_EQ(settledStatus(picture, server.url(u"/small.png"_s)), RoundedPicture::Ready);
    EXPECT_EQ(settledStatus(picture, server.url(u"/huge.png"_s)), RoundedPicture::Error);
    EXPECT_EQ(settledStatus(picture, server.url(u"/declared.png"_s)), RoundedPicture::Error);
}

TEST_F(RoundedPictureNetwork, AFailedAddressFailsAgainAtOnceUntilItsMemoryPasses)
{
    // The clock counts milliseconds and moves only when a step advances it, so the edge of the
    // failure memory can be hit exactly.
    qint64 now = 1'000'000;
    RoundedPicture::setClock([&] { return now; });
    // The clock is static and shared by every picture, so it is put back even when an assertion
    // leaves the test early. The guard is declared after now and destroyed before it, so the clock
    // never refers to a dead variable.
    const auto restore = qScopeGuard([] { RoundedPicture::setClock({}); });
    server.answer(u"/photo.png"_s, pngOf({40, 20}, Qt::green), "image/png");
    RoundedPicture *picture = loadPicture(false);
    ASSERT_NE(picture, nullptr);
    const QUrl missing = server.url(u"/missing.png"_s);
    const QUrl photo = server.url(u"/photo.png"_s);
    // advanceMs is applied before the source is set, and requests is the whole list expected so
    // far, not just what the step adds.
    struct Step {
        QUrl source;
        qint64 advanceMs;
        RoundedPicture::Status status;
        QStringList requests;
    };
    // The first failure is remembered while its age is below failureMemoryMs. The third step asks
    // at one millisecond less and sends nothing; the last adds that millisecond and sends a new
    // request. An answer from memory therefore does not extend the memory.
    const std::vector<Step> steps{
        {missing, 0, RoundedPicture::Error, {u"/missing.png"_s}},
        {photo, 0, RoundedPicture::Ready, {u"/missing.png"_s, u"/photo.png"_s}},
        // Asked again within the memory: no second request.
        {missing,
         RoundedPicture::failureMemoryMs - 1,
         RoundedPicture::Error,
         {u"/missing.png"_s, u"/photo.png"_s}},
        // A loaded picture is drawn from the decoded ones.
        {photo, 0, RoundedPicture::Ready, {u"/missing.png"_s, u"/photo.png"_s}},
        {missing, 1, RoundedPicture::Error, {u"/missing.png"_s, u"/photo.png"_s, u"/missing.png"_s}},
    };
    for (const Step &step : steps) {
        now += step.advanceMs;
        EXPECT_EQ(settledStatus(picture, step.source), step.status) << step.source.toString().toStdString();
        EXPECT_EQ(server.requests(), step.requests) << step.source.toString().toStdString();
    }
    // Another picture of the same address fails at once too.
    auto *other = new RoundedPicture(picture->parentItem());
    other->setSource(missing);
    ASSERT_TRUE(osvara::test::waitFor([&] { return other->status() == RoundedPicture::Error; }));
    // The last step's failure was recorded at the present clock time, so the new picture finds it
    // and the count stays at 3. The memory belongs to all pictures, not to one.
    EXPECT_EQ(server.requests().size(), 3);
    EXPECT_TRUE(warnings().isEmpty()) << warnings().join(u'\n').toStdString();
}
