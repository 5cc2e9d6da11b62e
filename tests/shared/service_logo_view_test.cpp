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
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QFile svg(dir.filePath(u"logo.SVG"_s));
    ASSERT_TRUE(svg.open(QIODevice::WriteOnly));
    svg.write("<svg xmlns='http://www.w3.org/2000/svg' width='8' height='8'>"
              "<rect width='8' height='8' fill='#FF0000'/></svg>");
    svg.close();
    const QString address = QUrl::fromLocalFile(svg.fileName()).toString();
    QQuickItem *root = load(R"(
import QtQuick
import Osvara.Shared
Rectangle {
    width: 200; height: 100; color: "#111214"
    property string vectorAddress
    ServiceLogo { objectName: "vector"; x: 10; y: 10; size: 64; address: parent.vectorAddress }
    ServiceLogo { objectName: "none"; x: 100; y: 10; size: 32; address: "not an address" }
}
)",
                            {{u"vectorAddress"_s, address}}, {200, 100});
    ASSERT_TRUE(root);
    QQuickItem *vector = find(u"vector"_s);
    ASSERT_TRUE(vector);
    EXPECT_TRUE(vector->property("vector").toBool());
    ASSERT_TRUE(test::waitFor([&] { return vector->property("drawn").toBool(); }));
    QQuickItem *image = findVisual(vector, u"serviceLogoImage"_s);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->property("sourceSize").toSize(), QSize(128, 128)); // drawn at the shown size, not 8 px
    QQuickItem *none = find(u"none"_s);
    EXPECT_FALSE(none->property("drawn").toBool());
    EXPECT_TRUE(findVisual(none, u"serviceLogoPlaceholder"_s)->isVisible());
    EXPECT_FALSE(findVisual(vector, u"serviceLogoPlaceholder"_s)->isVisible());
    const QImage shot = window().grabWindow();
    EXPECT_EQ(shot.pixelColor(42, 42), QColor(255, 0, 0));
}

} // namespace
