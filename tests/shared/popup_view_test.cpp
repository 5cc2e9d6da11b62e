// The themed popups of the shared module: a menu with a submenu, a tooltip and a dialog draw in
// the dark theme's colours, and menus opened at the window's edges stay inside it.
#include "qml_test.h"
#include "shared_test_main.h"
#include "wait.h"

#include <QColor>
#include <QQuickItem>
#include <QTest>

using namespace osvara;
using namespace Qt::StringLiterals;

namespace {

// Loads one QML page holding a menu with a submenu, a tooltip and a dialog, and drives these
// popups from C++ through their properties and methods. The page exposes the three top-level
// popups as aliases, which the fixture reads back by name once a test has loaded the page. Tests
// open a popup, wait until it reports itself opened, and then read colours or geometry. The entry
// count is a page property, so the edge cases can lengthen the submenu without a second page.
const QByteArray kPopups = R"(
import QtQuick
import QtQuick.Controls.Basic
import Osvara.Shared
Rectangle {
    id: page
    color: "#111214"
    property alias menu: menu
    property alias dialog: dialog
    property alias tip: tip
    property int entries: 4
    AbstractButton {
        id: anchorButton
        objectName: "anchorButton"
        x: 40; y: 40; width: 120; height: 32
        AppToolTip {
            id: tip
            objectName: "tip"
            text: "New work"
        }
    }
    AppMenu {
        id: menu
        objectName: "menu"
        Action { text: "Undo"; shortcut: "Ctrl+Z" }
        Action { text: "Redo"; shortcut: "Ctrl+Shift+Z" }
        AppMenuSeparator {}
        AppMenu {
            objectName: "submenu"
            title: "Move to folder"
            Repeater {
                model: page.entries
                AppMenuItem {
                    required property int index
                    objectName: "folder" + index
                    text: "Folder " + (index + 1)
                }
            }
        }
    }
    AppDialog {
        id: dialog
        objectName: "dialog"
        anchors.centerIn: parent
        modal: true
        title: "Voice dictation"
        standardButtons: Dialog.Ok | Dialog.Cancel
        Label { text: "Your recording is sent securely." }
    }
}
)";

// A test has to store the result of load() in _page before it calls popup(), which dereferences it
// unchecked.
class PopupsView : public test::QmlTest {
protected:
    void SetUp() override
    {
        test::QmlTest::SetUp();
        // Registered before a test loads the page, since the dialog title is later expected to use
        // the Inter family.
        shared::registerSharedFonts();
    }
    // Items of the window (popups included) with that objectName.
    QList<QQuickItem *> named(const QString &name) const { return all(name); }
    // The rectangle of an item in the window.
    static QRectF inWindow(QQuickItem *item)
    {
        // Starts from the item's own origin, because x and y are relative to its parent. Scene
        // coordinates put items of different parents into one system, comparable with the window's
        // rectangle.
        return item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
    }
    // Returns QObject because Qt Quick popups are not items; their drawn parts are reached through
    // background, contentItem or header.
    QObject *popup(const char *property) { return _page->property(property).value<QObject *>(); }
    QQuickItem *_page = nullptr;
};

QColor colorOf(QObject *o, const char *property = "color")
{
    // A null object gives an invalid colour, which equals no expected one, so a missing part fails
    // the comparison instead of crashing the test.
    return o ? o->property(property).value<QColor>() : QColor();
}

TEST_F(PopupsView, MenuTooltipAndDialogTakeTheDarkTheme)
{
    _page = load(kPopups, {}, QSize(900, 600));
    ASSERT_NE(_page, nullptr);
    QObject *menu = popup("menu");
    QMetaObject::invokeMethod(menu, "openBelow", Q_ARG(QQuickItem *, find(u"anchorButton"_s)));
    // opened turns true once the enter transition has ended, so the checks below see the popup in
    // its final state.
    ASSERT_TRUE(test::waitFor([&] { return menu->property("opened").toBool(); }));
    auto *background = menu->property("background").value<QQuickItem *>();
    EXPECT_EQ(colorOf(background), QColor(u"#17191E"_s));
    // The menu opens under its anchor.
    EXPECT_DOUBLE_EQ(menu->property("y").toDouble(), 72);
    auto *tip = popup("tip");
    // Shown directly, so the test does not depend on hovering or on a tooltip delay.
    tip->setProperty("visible", true);
    ASSERT_TRUE(test::waitFor([&] { return tip->property("opened").toBool(); }));
    EXPECT_EQ(colorOf(tip->property("background").value<QObject *>()), QColor(u"#17191E"_s));
    EXPECT_EQ(colorOf(tip->property("contentItem").value<QObject *>()), QColor(u"#E1E1E1"_s));
    // Taken before the two are closed, so that the picture holds both.
    screenshot(test::screenshotPath(u"popups_menu_tooltip_dark"_s));
    QMetaObject::invokeMethod(menu, "close");
    tip->setProperty("visible", false);

    QObject *dialog = popup("dialog");
    QMetaObject::invokeMethod(dialog, "open");
    ASSERT_TRUE(test::waitFor([&] { return dialog->property("opened").toBool(); }));
    EXPECT_EQ(colorOf(dialog->property("background").value<QObject *>()), QColor(u"#17191E"_s));
    auto *title = dialog->property("header").value<QObject *>();
    EXPECT_EQ(colorOf(title), QColor(u"#E1E1E1"_s));
    EXPECT_EQ(title->property("font").value<QFont>().family(), u"Inter"_s);
    screenshot(test::screenshotPath(u"popups_dialog_dark"_s));
}

// The opening point lies close to the bottom-right corner: 1430, 880 in a 1440 by 900 window
// leaves 10 to the right and 20 below.
struct EdgeCase {
    const char *name;
    QSize window;
    QPointF at;
    int entries;
};

// Adds the parameter through WithParamInterface because PopupsView already brings the GoogleTest
// base class; TestWithParam would bring a second one.
class MenuAtTheEdge : public PopupsView, public ::testing::WithParamInterface<EdgeCase> {};

// Opened in the bottom-right corner, the menu and its submenu flip and every entry they show
// lies inside the window; a submenu taller than the window scrolls.
TEST_P(MenuAtTheEdge, EveryEntryStaysInsideTheWindow)
{
    const EdgeCase &c = GetParam();
    _page = load(kPopups, {{u"entries"_s, c.entries}}, c.window);
    ASSERT_NE(_page, nullptr);
    QObject *menu = popup("menu");
    QMetaObject::invokeMethod(menu, "openAt", Q_ARG(QPointF, c.at));
    ASSERT_TRUE(test::waitFor([&] { return menu->property("opened").toBool(); }));
    QObject *submenu = nullptr;
    // The page has no alias for the submenu, so it is looked up by object name among the menu's
    // descendants.
    for (QObject *o : menu->findChildren<QObject *>(u"submenu"_s))
        submenu = o;
    ASSERT_NE(submenu, nullptr);
    QMetaObject::invokeMethod(submenu, "open");
    ASSERT_TRUE(test::waitFor([&] { return submenu->property("opened").toBool(); }));
    const QRectF windowRect(0, 0, c.window.width(), c.window.height());
    for (const char *name : {"menu", "submenu"}) {
        QObject *p = QString::fromLatin1(name) == u"menu"_s ? menu : submenu;
        auto *item = p->property("background").value<QQuickItem *>(); // it fills the popup
        ASSERT_NE(item, nullptr) << name;
        EXPECT_TRUE(windowRect.contains(inWindow(item)))
            << name << " at " << inWindow(item).x() << "," << inWindow(item).y() << " " << item->height();
    }
    int shown = 0;
    for (int i = 0; i < c.entries; ++i) {
        const auto items = named(u"folder"_s + QString::number(i));
        for (QQuickItem *item : items) {
            if (!item->isVisible())
                continue;
            auto *list = submenu->property("contentItem").value<QQuickItem *>();
            // The list can hold entries beyond its visible part, and those may lie outside the
            // window. An entry counts as shown when it overlaps the list, and it must then fit in
            // the window with its full height.
            const QRectF shownPart = inWindow(item).intersected(inWindow(list));
            if (shownPart.isEmpty())
                continue; // scrolled out of the list's view
            ++shown;
            EXPECT_TRUE(windowRect.contains(inWindow(item))) << "folder " << i;
        }
    }
    // Without this the test would pass when no entry was found or visible, as the loop would have
    // checked nothing.
    EXPECT_GT(shown, 0);
    auto *list = submenu->property("contentItem").value<QQuickItem *>();
    // Six entries give 6 * 32 + 12 = 204, below both 884 and 684, so the list must not scroll.
    // Forty give 1292, above 684, so it must.
    const bool taller = c.entries * 32 + 12 > c.window.height() - 16;
    EXPECT_EQ(list->property("interactive").toBool(), taller);
}

// The generator turns these names into parts of the test names, so they have to be unique and free
// of spaces.
INSTANTIATE_TEST_SUITE_P(Windows, MenuAtTheEdge,
                         ::testing::Values(EdgeCase{"wide", {1440, 900}, {1430, 880}, 6},
                                           EdgeCase{"small", {1024, 700}, {1020, 690}, 6},
                                           EdgeCase{"manyFolders", {1024, 700}, {1020, 690}, 40}),
                         [](const auto &p) { return std::string(p.param.name); });

} // namespace
