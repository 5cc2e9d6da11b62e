#include "local_http_server.h"
#include "qml_test.h"
#include "shared/service_logo_rule.h"
#include "shared_test_main.h"
#include "wait.h"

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

TEST_P(LogoRule, PicksVectorRasterOrNothing)
{
    EXPECT_EQ(logoKindOf(QString::fromUtf16(GetParam().address)), GetParam().kind);
    EXPECT_EQ(logoSourceOf(QString::fromUtf16(GetParam().address)).isEmpty(),
              GetParam().kind == LogoKind::none);
}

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
    EXPECT_TRUE(vector->property("vector").toBool());
    ASSERT_TRUE(test::waitFor([&] { return vector->property("drawn").toBool(); }));
    QQuickItem *image = findVisual(vector, u"serviceLogoImage"_s);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->property("pixelSize").toSize(), QSize(128, 128)); // drawn at the shown size, not 8 px
    // A server naming a local file gets the cube, not the file.
    QQuickItem *localLogo = find(u"local"_s);
    QQuickItem *localImage = findVisual(localLogo, u"serviceLogoImage"_s);
    ASSERT_TRUE(localImage);
    ASSERT_TRUE(test::waitFor([&] { return localImage->property("status").toInt() == 3; }));
    EXPECT_FALSE(localLogo->property("drawn").toBool());
    EXPECT_EQ(server.requests(), QStringList{u"/logo.SVG"_s});
    QQuickItem *none = find(u"none"_s);
    EXPECT_FALSE(none->property("drawn").toBool());
    EXPECT_TRUE(findVisual(none, u"serviceLogoPlaceholder"_s)->isVisible());
    EXPECT_FALSE(findVisual(vector, u"serviceLogoPlaceholder"_s)->isVisible());
    const QImage shot = window().grabWindow();
    EXPECT_EQ(shot.pixelColor(42, 42), QColor(255, 0, 0));
}

} // namespace
