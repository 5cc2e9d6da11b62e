/*
 * Checks how a service logo's address is sorted into vector, raster or nothing, and how the QML
 * logo item then draws it or falls back to the cube. The address rule is run as a table without a
 * window. The view tests serve pictures from a local server, load a small scene, and read
 * properties, geometry and grabbed pixels back. Loading is asynchronous, so they wait for the logo
 * to be drawn before they take the window's picture.
 */
#include "local_http_server.h"
#include "qml_test.h"
#include "shared/service_logo_rule.h"
#include "shared_test_main.h"
#include "wait.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QQuickItem>
#include <QTemporaryDir>

using namespace osvara;
using namespace osvara::shared;
using namespace Qt::StringLiterals;

namespace {

struct RuleCase {
    const char *name;
    const char16_t *address;
    LogoKind kind;
};

class LogoRule : public ::testing::TestWithParam<RuleCase> {};

// Ties the two functions together: the source must be empty exactly when the kind is none, so a
// view may test either one.
TEST_P(LogoRule, PicksVectorRasterOrNothing)
{
    EXPECT_EQ(logoKindOf(QString::fromUtf16(GetParam().address)), GetParam().kind);
    EXPECT_EQ(logoSourceOf(QString::fromUtf16(GetParam().address)).isEmpty(),
              GetParam().kind == LogoKind::none);
}

// The ending is looked for in the path alone and in any letter case, so .svg in a query or
// fragment does not make a vector. Blanks around an address are trimmed, but one inside makes it
// invalid. A local file still gets a kind here; refusing to load it is left to the picture, as the
// view test below shows.
INSTANTIATE_TEST_SUITE_P(
    Cases, LogoRule,
    ::testing::Values(RuleCase{"png", u"https://cdn.test/a/logo.png", LogoKind::raster},
                      RuleCase{"svg", u"https://cdn.test/a/logo.svg", LogoKind::vector},
                      RuleCase{"svgCapitals", u" https://cdn.test/a/LOGO.SvG ", LogoKind::vector},
                      RuleCase{"svgWithQuery", u"http://127.0.0.1:1/logos/a.svg?v=2", LogoKind::vector},
                      RuleCase{"svgOnlyInQuery", u"https://cdn.test/logo?format=.svg", LogoKind::raster},
                      RuleCase{"svgInFragment", u"https://cdn.test/logo.png#x.svg", LogoKind::raster},
                      RuleCase{"localFile", u"file:///tmp/a.svg", LogoKind::vector},
                      RuleCase{"resource", u"qrc:/qt/qml/x.png", LogoKind::raster},
                      RuleCase{"blank", u"   ", LogoKind::none},
                      RuleCase{"word", u"logo.svg", LogoKind::none},
                      RuleCase{"noHost", u"https:///a.png", LogoKind::none},
                      RuleCase{"otherScheme", u"javascript:alert(1).svg", LogoKind::none},
                      RuleCase{"spaces", u"https://cdn.test/a b.png", LogoKind::none}),
    [](const auto &p) { return std::string(p.param.name); });

class ServiceLogoView : public test::QmlTest {};

TEST_F(ServiceLogoView, DrawsAVectorLogoSharpAndFallsBackToTheCube)
{
    test::LocalHttpServer server;
    ASSERT_TRUE(server.listening());
    // The drawing is only 8 units wide and its path ends in capitals, so this one address tests
    // both the scaling and the letter case of the ending.
    server.answer(u"/logo.SVG"_s,
                  "<svg xmlns='http://www.w3.org/2000/svg' width='8' height='8'>"
                  "<rect width='8' height='8' fill='#FF0000'/></svg>",
                  "image/svg+xml");
    const QString address = server.url(u"/logo.SVG"_s).toString();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QFile local(dir.filePath(u"local.svg"_s));
    ASSERT_TRUE(local.open(QIODevice::WriteOnly));
    local.write(
        "<svg xmlns='http://www.w3.org/2000/svg' width='8' height='8'><rect width='8' height='8'/></svg>");
    // Closing writes the buffered bytes out. The file is a valid drawing, so the fallback to the
    // cube cannot be blamed on its content.
    local.close();
    const QString localAddress = QUrl::fromLocalFile(local.fileName()).toString();
    QQuickItem *root = load(R"(
import QtQuick
import Osvara.Shared
Rectangle {
    width: 200; height: 100; color: "#111214"
    property string vectorAddress
    property string localAddress
    ServiceLogo { objectName: "vector"; x: 10; y: 10; size: 64; address: parent.vectorAddress }
    ServiceLogo { objectName: "local"; x: 100; y: 50; size: 32; address: parent.localAddress }
    ServiceLogo { objectName: "none"; x: 100; y: 10; size: 32; address: "not an address" }
}
)",
                            {{u"vectorAddress"_s, address}, {u"localAddress"_s, localAddress}}, {200, 100});
    ASSERT_TRUE(root);
    QQuickItem *vector = find(u"vector"_s);
    ASSERT_TRUE(vector);
    // No wait comes before this check, because the kind follows from the address and does not need
    // the download.
    EXPECT_TRUE(vector->property("vector").toBool());
    ASSERT_TRUE(test::waitFor([&] { return vector->property("drawn").toBool(); }));
    QQuickItem *image = findVisual(vector, u"serviceLogoImage"_s);
    ASSERT_TRUE(image);
    // At size 64 the logo's box is 0.76 * 64 = 48.64 wide, so 98 pixels are about twice the box
    // and far more than the drawing's own 8.
    EXPECT_EQ(image->property("pixelSize").toSize(), QSize(98, 98)); // drawn at the shown size, not 8 px
    // A server naming a local file gets the cube, not the file.
    QQuickItem *localLogo = find(u"local"_s);
    QQuickItem *localImage = findVisual(localLogo, u"serviceLogoImage"_s);
    ASSERT_TRUE(localImage);
    // drawn could be false merely because the load had not ended yet, so the test waits for the
    // picture's final status before it checks that nothing was drawn.
    ASSERT_TRUE(test::waitFor([&] { return localImage->property("status").toInt() == 3; }));
    EXPECT_FALSE(localLogo->property("drawn").toBool());
    // Only the vector logo reached the server, once, and its path kept its capitals.
    EXPECT_EQ(server.requests(), QStringList{u"/logo.SVG"_s});
    QQuickItem *none = find(u"none"_s);
    // An address of kind none has nothing to load, so this is checked without waiting.
    EXPECT_FALSE(none->property("drawn").toBool());
    EXPECT_TRUE(findVisual(none, u"serviceLogoPlaceholder"_s)->isVisible());
    EXPECT_FALSE(findVisual(vector, u"serviceLogoPlaceholder"_s)->isVisible());
    const QImage shot = window().grabWindow();
    // The tile starts at (10, 10) and is 64 wide, so (42, 42) is its centre, where the red square
    // has to show.
    EXPECT_EQ(shot.pixelColor(42, 42), QColor(255, 0, 0));
}

// The tile's geometry follows its size: outer radius 0.14, inner tile and logo clip 0.18, the logo
// 0.76 of the side and centred, the cube 0.48; a thin border rims the outer tile.
TEST_F(ServiceLogoView, TheTileGeometryFollowsItsSize)
{
    test::LocalHttpServer server;
    ASSERT_TRUE(server.listening());
    // A single colour stays the same at any scale, so the pixel checks below can ask for it
    // exactly although the 4x4 picture is enlarged.
    QImage png(4, 4, QImage::Format_ARGB32);
    png.fill(QColor(0, 200, 0));
    QByteArray bytes;
    {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        png.save(&buffer, "PNG");
    }
    server.answer(u"/logo.png"_s, bytes, "image/png");
    QQuickItem *root = load(R"(
import QtQuick
import Osvara.Shared
Rectangle {
    width: 300; height: 120; color: "#000000"
    property string raster
    ServiceLogo { objectName: "big"; x: 0; y: 0; size: 100; address: parent.raster }
    ServiceLogo { objectName: "cube"; x: 150; y: 0; size: 50; address: "" }
}
)",
                            {{u"raster"_s, server.url(u"/logo.png"_s).toString()}}, {300, 120});
    ASSERT_TRUE(root);
    // Expected lengths in item units, written out as numbers so that the test does not repeat the
    // view's own formula.
    struct Geometry {
        const char *name;
        qreal size;
        qreal outer;
        qreal inner;
        qreal image;
        qreal icon;
    };
    // Two sizes show that the lengths scale and are not fixed: 100 * 0.76 = 76 and 50 * 0.76 = 38
    // for the logo, 100 * 0.48 = 48 and 50 * 0.48 = 24 for the cube.
    const Geometry cases[] = {{"big", 100, 14, 18, 76, 48}, {"cube", 50, 7, 9, 38, 24}};
    for (const Geometry &c : cases) {
        QQuickItem *logo = find(QString::fromLatin1(c.name));
        ASSERT_TRUE(logo) << c.name;
        QQuickItem *outer = findVisual(logo, u"serviceLogoOuterTile"_s);
        QQuickItem *inner = findVisual(logo, u"serviceLogoInnerTile"_s);
        QQuickItem *image = findVisual(logo, u"serviceLogoImage"_s);
        QQuickItem *cube = findVisual(logo, u"serviceLogoPlaceholder"_s);
        // Both the image and the cube must exist in every tile, whichever of them is visible, so
        // the same checks run for a tile with an address and for one without.
        ASSERT_TRUE(outer && inner && image && cube) << c.name;
        EXPECT_DOUBLE_EQ(outer->width(), c.size) << c.name;
        EXPECT_DOUBLE_EQ(outer->property("radius").toReal(), c.outer) << c.name;
        // border is a grouped property, so it is read as an object first and its width is taken
        // from that.
        EXPECT_GT(outer->property("border").value<QObject *>()->property("width").toReal(), 0) << c.name;
        EXPECT_DOUBLE_EQ(inner->width(), c.size) << c.name;
        EXPECT_DOUBLE_EQ(inner->property("radius").toReal(), c.inner) << c.name;
        EXPECT_DOUBLE_EQ(image->width(), c.image) << c.name;
        // Centring leaves the same margin on both sides: (100 - 76) / 2 = 12 for the big tile and
        // (50 - 38) / 2 = 6 for the small one.
        EXPECT_DOUBLE_EQ(image->x(), (c.size - c.image) / 2) << c.name;
        EXPECT_DOUBLE_EQ(image->property("topLeftRadius").toReal(), c.inner) << c.name;
        EXPECT_DOUBLE_EQ(cube->width(), c.icon) << c.name;
        EXPECT_DOUBLE_EQ(cube->x(), (c.size - c.icon) / 2) << c.name;
    }
    QQuickItem *big = find(u"big"_s);
    // The geometry above holds without the picture; only the pixel checks need the download to
    // have finished.
    ASSERT_TRUE(test::waitFor([&] { return big->property("drawn").toBool(); }));
    const QImage shot = window().grabWindow();
    // The logo fills its centred square and stops short of the tile's edge.
    EXPECT_EQ(shot.pixelColor(50, 50), QColor(0, 200, 0));
    // The logo's box starts at y = 12 in the big tile, so a pixel at y = 8 belongs to the tile
    // around it.
    EXPECT_NE(shot.pixelColor(50, 8), QColor(0, 200, 0));
    // The cube is white at its top face.
    const QColor top = shot.pixelColor(175, 25 - 24 / 2 + 4);
    // The sample lies at (175, 17). The small tile starts at x = 150, so its centre is (175, 25);
    // the cube is 24 high, starts at y = 13, and the sample is 4 further down. A bound of 200
    // instead of exact white leaves room for smoothed edges.
    EXPECT_GT(top.red(), 200);
    EXPECT_GT(top.green(), 200);
    EXPECT_GT(top.blue(), 200);
    shot.save(u"service_logo_geometry.png"_s);
}

} // namespace
