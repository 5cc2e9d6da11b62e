/*
 * Loads a small QML page under QentThemeModeWrapper and reads back which theme its items took. A
 * test first puts its inputs in place, a stored mode, a desktop palette or a stated desktop
 * scheme, then loads the page and follows the wrapper's `loaded` and `dark` properties and the
 * items' colours. The storage, the theme manager and the application palette are shared by the
 * whole process, so the fixture sets them up afresh and takes them back around each test.
 */
#include "core/storage/qent_storage.h"
#include "core/theme/qent_theme_manager.h"
#include "core/theme/theme_keys.h"
#include "qml_test.h"
#include "shared/qent_theme_mode_wrapper.h"
#include "shared_test_main.h"
#include "wait.h"

#include <QGuiApplication>
#include <QPalette>
#include <QTemporaryDir>

using namespace osvara;
using namespace osvara::core;
using namespace Qt::StringLiterals;

namespace {

// A page under the wrapper that reads the theme in force.
const QByteArray kThemedPage = R"(
import QtQuick
import Osvara.Shared
QentThemeModeWrapper {
    id: wrapper
    objectName: "wrapper"
    property var seen: []
    onThemeChanged: seen.push(dark)
    Component.onCompleted: seen.push(dark)
    Rectangle {
        objectName: "page"
        anchors.fill: parent
        color: QentTheme.colors.background
        Text {
            objectName: "title"
            anchors.centerIn: parent
            text: "Good morning"
            color: QentTheme.theme.textTheme.bodyLarge.color
            font: AppTheme.typography("pageTitle", true).font
        }
        RouteErrorScreen {
            objectName: "error"
            width: 420; height: 60
            anchors.bottom: parent.bottom
            routeName: "/chatpage"
        }
    }
})";

// One row of the table. An empty `stored` leaves the key unwritten, which is a different case from
// storing "0".
struct ModeCase {
    std::optional<QString> stored;
    bool systemDark; // what the desktop's palette prefers during the case
    bool dark;       // the theme in force after the first frame
    const char *name;
};

// A desktop palette that prefers dark or light, as systemPrefersDark reads it.
QPalette desktopPalette(bool dark)
{
    QPalette palette;
    palette.setColor(QPalette::Window, dark ? QColor(u"#202124"_s) : QColor(u"#F5F5F5"_s));
    palette.setColor(QPalette::WindowText, dark ? QColor(u"#F5F5F5"_s) : QColor(u"#202124"_s));
    return palette;
}

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// ModeCase. Without it a failing case would be printed as raw bytes.
void PrintTo(const ModeCase &c, std::ostream *os)
{
    *os << c.name;
}

// Serves the table and the plain TEST_F tests alike; the latter have no parameter and must not
// call GetParam().
class ThemeModeView : public test::QmlTest, public ::testing::WithParamInterface<ModeCase> {
protected:
    void SetUp() override
    {
        test::QmlTest::SetUp();
        shared::registerSharedFonts();
        ASSERT_TRUE(dir.isValid());
        // The database lies in this test's own temporary directory, so no mode stored by another
        // test can be read here.
        ASSERT_TRUE(QentStorage::instance().initializeDataBase(dir.filePath(u"kv.db"_s)).hasValue());
        QentThemeManager::instance().resetForTest();
    }
    void TearDown() override
    {
        test::QmlTest::TearDown();
        // The manager is reset while the storage is still open, and the storage closes before
        // `dir` removes the directory under it in the fixture's destructor.
        QentThemeManager::instance().resetForTest();
        QentStorage::instance().close();
        QGuiApplication::setPalette(_palette);
    }
    QTemporaryDir dir;

private:
    // Read while the fixture is constructed, before a test body changes the palette, so TearDown
    // puts back what the process had.
    const QPalette _palette = QGuiApplication::palette();
};

TEST_P(ThemeModeView, FirstFrameDarkThenTheStoredMode)
{
    const ModeCase &c = GetParam();
    QGuiApplication::setPalette(desktopPalette(c.systemDark));
    // Checks the case's own premise: if the palette were not read as meant, the results below
    // would say nothing about the mode.
    ASSERT_EQ(shared::QentThemeModeWrapper::systemPrefersDark(), c.systemDark);
    if (c.stored)
        QentStorage::instance().store(theme_keys::appThemeMode, *c.stored);
    QQuickItem *root = load(kThemedPage, {}, QSize(640, 360));
    ASSERT_NE(root, nullptr);
    // The page appends `dark` on completion and at each theme change, so the first entry keeps the
    // earliest value even when the stored mode has been applied since.
    const QVariantList seen0 = root->property("seen").toList();
    ASSERT_FALSE(seen0.isEmpty());
    EXPECT_TRUE(seen0.first().toBool())
        << QVariant(seen0).toStringList().join(u',').toStdString(); // the first build is dark
    ASSERT_TRUE(test::waitFor([root] { return root->property("loaded").toBool(); }));
    const bool dark = c.dark;
    // Polled, since the wrapper's `dark` may settle after `loaded`. The colours below then check
    // two paths, the page through QentTheme.colors and the title through the text theme: "light"
    // expects white under black text.
    EXPECT_TRUE(test::waitFor([&] { return root->property("dark").toBool() == dark; }));
    auto *page = find<QQuickItem>(u"page"_s);
    EXPECT_EQ(page->property("color").value<QColor>(), QColor::fromRgba(dark ? 0xFF111214 : 0xFFFFFFFF));
    EXPECT_EQ(find<QObject>(u"title"_s)->property("color").value<QColor>(),
              QColor::fromRgba(dark ? 0xFFE1E1E1 : 0xFF000000));
    screenshot(test::screenshotPath(u"theme_"_s + QString::fromUtf8(c.name)));
}

// "1" and "2" come with the opposite palette, so the palette cannot be what produced their result.
// "0" appears with both palettes and follows each. "7" and a missing value give dark although the
// palette is light, while "x" gives light with that same palette.
INSTANTIATE_TEST_SUITE_P(Stored, ThemeModeView,
                         ::testing::Values(ModeCase{std::nullopt, false, true, "nothing"},
                                           ModeCase{u"1"_s, true, false, "light"},
                                           ModeCase{u"2"_s, false, true, "dark"},
                                           ModeCase{u"7"_s, false, true, "seven"},
                                           ModeCase{u"0"_s, true, true, "system_dark"},
                                           ModeCase{u"0"_s, false, false, "system_light"},
                                           ModeCase{u"x"_s, false, false, "text"}));

// In the system mode the desktop's stated scheme wins over its palette, at start and as it changes;
// once it says nothing again the palette decides.
TEST_F(ThemeModeView, TheSystemModeFollowsTheDesktopsScheme)
{
    QGuiApplication::setPalette(desktopPalette(false));
    // Stated before the page loads and against the light palette, so a dark page can only come
    // from the stated scheme.
    QentThemeManager::instance().setDesktopPrefersDark(true);
    QentStorage::instance().store(theme_keys::appThemeMode, u"0"_s);
    QQuickItem *root = load(kThemedPage, {}, QSize(320, 200));
    ASSERT_NE(root, nullptr);
    ASSERT_TRUE(test::waitFor([root] { return root->property("loaded").toBool(); }));
    auto *page = find<QQuickItem>(u"page"_s);
    const auto pageIs = [page](quint32 argb) {
        return test::waitFor(
            [&] { return page->property("color").value<QColor>() == QColor::fromRgba(argb); });
    };
    EXPECT_TRUE(pageIs(0xFF111214));
    EXPECT_TRUE(root->property("dark").toBool());

    QentThemeManager::instance().setDesktopPrefersDark(false);
    EXPECT_TRUE(pageIs(0xFFFFFFFF));
    QGuiApplication::setPalette(desktopPalette(true)); // the stated scheme still wins
    // Lets the palette change be delivered first; otherwise the check below could pass merely
    // because nothing had arrived yet.
    QCoreApplication::processEvents();
    EXPECT_FALSE(root->property("dark").toBool());

    // The palette is still the dark one set above, so withdrawing the light scheme turns the page
    // dark.
    QentThemeManager::instance().setDesktopPrefersDark(std::nullopt);
    EXPECT_TRUE(pageIs(0xFF111214));
    QGuiApplication::setPalette(desktopPalette(false));
    EXPECT_TRUE(pageIs(0xFFFFFFFF));

    // The desktop turning dark again takes the page with it.
    QentThemeManager::instance().setDesktopPrefersDark(true);
    QCoreApplication::processEvents();
    EXPECT_TRUE(root->property("dark").toBool());
}

TEST_F(ThemeModeView, ErrorScreenNamesTheRoute)
{
    QQuickItem *root = load(kThemedPage, {}, QSize(640, 360));
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(find<QObject>(u"routeErrorText"_s)->property("text").toString(),
              u"/chatpage Route does not exist"_s);
}

TEST_F(ThemeModeView, WrapperDestroyedWhileInItsWindow)
{
    QQuickItem *root = load(kThemedPage, {}, QSize(320, 200));
    ASSERT_NE(root, nullptr);
    ASSERT_TRUE(test::waitFor([root] { return root->property("loaded").toBool(); }));
    // Leaving the window happens in the item base's destructor, after the wrapper's own part is gone.
    delete root;
    // Runs what the deletion left queued, so a late call into the destroyed wrapper would surface
    // in this test.
    QCoreApplication::processEvents();
    EXPECT_EQ(window().contentItem()->childItems().size(), 0);
}

TEST_F(ThemeModeView, ItemsOutsideAnyWrapperAreDark)
{
    QQuickItem *root =
        load("import QtQuick\nimport Osvara.Shared\nRectangle { color: QentTheme.colors.background }", {},
             QSize(100, 100));
    ASSERT_NE(root, nullptr);
    // The last wrapper of an earlier test may be gone; without one the theme is dark.
    EXPECT_EQ(root->property("color").value<QColor>(), QColor::fromRgba(0xFF111214));
}

} // namespace
