/*
 * Loads small QML scenes with the shared controls into a test window, drives them with mouse
 * events and property changes, and reads the results back from the items. Two plain tests check
 * the sizing and icon path rules without a scene. The scenes keep counters on their root item,
 * which lets a test tell an update in place from a rebuild. Most checks follow a change directly,
 * without running the event loop, so they also require the control to react at once; only the slot
 * that makes its item ahead is waited for.
 */
#include "qml_test.h"
#include "shared/app_theme_tokens.h"
#include "shared_test_main.h"
#include "wait.h"

#include <QLocale>
#include <QPointer>
#include <QQuickItem>
#include <QTest>

using namespace osvara;
using namespace Qt::StringLiterals;

namespace {

// Gives each scene the shared fonts and a fixed locale, so text and number formats do not depend
// on the machine.
class ControlsView : public test::QmlTest {
protected:
    void SetUp() override
    {
        test::QmlTest::SetUp();
        shared::registerSharedFonts();
        // The credit amount test relies on this locale: 1250 is shown as 1,250 with a comma.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    }
    // A missing object gives an invalid QVariant, which reads as 0 or an empty string, so a wrong
    // name shows up as a failed comparison with another value and not as a crash.
    QVariant prop(const QString &name, const char *property)
    {
        QObject *o = find<QObject>(name);
        return o ? o->property(property) : QVariant();
    }
};

TEST(ControlRules, LoadingStrokeWidthAndFadeStop)
{
    // The three values fit size / 14 held between 1.4 and 2.2: 16 / 14 is about 1.14 and is raised
    // to 1.4, 24 / 14 is about 1.71 and stays, 40 / 14 is about 2.86 and is lowered to 2.2.
    EXPECT_DOUBLE_EQ(shared::AppThemeTokens::loadingStrokeWidth(16), 1.4);
    EXPECT_DOUBLE_EQ(shared::AppThemeTokens::loadingStrokeWidth(24), 24.0 / 14.0);
    EXPECT_DOUBLE_EQ(shared::AppThemeTokens::loadingStrokeWidth(40), 2.2);
    // The stop is the fade's share of the whole height, 40 / (80 + 40). With both at zero there is
    // no height to divide by, and the result must be 0 rather than NaN.
    EXPECT_DOUBLE_EQ(shared::AppThemeTokens::fadeStop(80, 40), 1.0 / 3.0);
    EXPECT_DOUBLE_EQ(shared::AppThemeTokens::fadeStop(0, 0), 0);
}

TEST(ControlRules, IconFilesAreHyphenated)
{
    shared::AppThemeTokens t;
    // Without a second argument the path leads to the svg; false selects the png folder and
    // ending. The second name also shows that capitals are lowered and underscores turned into
    // hyphens.
    EXPECT_EQ(t.iconPath(u"google"_s).toString(),
              u"qrc:/qt/qml/Osvara/Shared/assets/images/icons/svgs/icon-google.svg"_s);
    EXPECT_EQ(t.iconPath(u"Arrow_Up_Right"_s, false).toString(),
              u"qrc:/qt/qml/Osvara/Shared/assets/images/icons/pngs/icon-arrow-up-right.png"_s);
}

TEST_F(ControlsView, ButtonDimsWhilePressedAndAlwaysClicks)
{
    QQuickItem *root = load(R"(
import QtQuick
import Osvara.Shared
Rectangle {
    color: "#FF111214"
    property int clicks: 0
    AppBtn {
        objectName: "btn"
        x: 40; y: 40
        width: 120; height: 40
        semanticLabel: "Continue"
        onClicked: parent.clicks++
        Rectangle { width: 120; height: 40; radius: 10; color: "#FF7B6BF8" }
    }
    AppBtn {
        objectName: "silent"
        x: 200; y: 40
        width: 40; height: 40
        circular: true
        Rectangle { width: 40; height: 40; radius: 20; color: "#FFE1E1E1" }
    }
})",
                            {}, QSize(300, 120));
    ASSERT_NE(root, nullptr);
    QQuickItem *btn = find<QQuickItem>(u"btn"_s);
    EXPECT_EQ(btn->property("semanticLabel").toString(), u"Continue"_s);
    // The button covers x 40 to 160 and y 40 to 80, so this presses its centre.
    QTest::mousePress(&window(), Qt::LeftButton, {}, QPoint(100, 60));
    // Read straight after the press, so the dimming may not be animated or delayed.
    EXPECT_DOUBLE_EQ(btn->opacity(), 0.7);
    QTest::mouseRelease(&window(), Qt::LeftButton, {}, QPoint(100, 60));
    EXPECT_DOUBLE_EQ(btn->opacity(), 1.0);
    // The click is counted once for the whole press and release.
    EXPECT_EQ(root->property("clicks").toInt(), 1);
    // A press without an action still dims and restores.
    QTest::mousePress(&window(), Qt::LeftButton, {}, QPoint(220, 60));
    EXPECT_DOUBLE_EQ(find<QQuickItem>(u"silent"_s)->opacity(), 0.7);
    QTest::mouseRelease(&window(), Qt::LeftButton, {}, QPoint(220, 60));
    EXPECT_DOUBLE_EQ(find<QQuickItem>(u"silent"_s)->opacity(), 1.0);
}

TEST_F(ControlsView, SpinnerCreditsItemViewAndFade)
{
    QQuickItem *root = load(R"(
import QtQuick
import Osvara.Shared
Rectangle {
    color: "#FF111214"
    property int count: 0
    property bool loading: true
    Row {
        x: 24; y: 24
        spacing: 24
        OsvaraLoadingIndicator { objectName: "s16"; size: 16 }
        OsvaraLoadingIndicator { objectName: "s24"; size: 24 }
        OsvaraLoadingIndicator { objectName: "s40"; size: 40; label: "Loading your workspace" }
        OsvaraCreditAmount { objectName: "credits"; amount: 1250; iconSize: 18; gap: 6; color: "#FFE1E1E1" }
        OsvaraCreditAmount { objectName: "zero"; amount: 0; color: "#FFE1E1E1" }
    }
    ItemView {
        objectName: "items"
        x: 24; y: 120
        width: 200; height: 80
        count: parent.count
        loading: parent.loading
        contentComponent: Text { objectName: "content"; text: "items"; color: "white" }
        emptyComponent: Text { objectName: "empty"; text: "Nothing here yet"; color: "#FF8E939C" }
    }
    BottomContentFade {
        objectName: "fade"
        anchors.bottom: parent.bottom
        width: parent.width
        coveredHeight: 80
        fadeExtent: 40
    }
})",
                            {}, QSize(640, 320));
    ASSERT_NE(root, nullptr);
    EXPECT_DOUBLE_EQ(prop(u"s16"_s, "strokeWidth").toDouble(), 1.4);
    EXPECT_DOUBLE_EQ(prop(u"s40"_s, "strokeWidth").toDouble(), 2.2);
    // The label is looked up below the indicator because loadingLabel is a name inside the
    // control, not one this scene gives.
    EXPECT_EQ(find<QObject>(u"s40"_s)->findChild<QObject *>(u"loadingLabel"_s)->property("text").toString(),
              u"Loading your workspace"_s);
    EXPECT_EQ(prop(u"credits"_s, "formatted").toString(), u"1,250"_s);
    EXPECT_EQ(prop(u"zero"_s, "formatted").toString(), u"0"_s);
    // Loading is shown only while there is nothing to show: with count 0 the flag decides between
    // loading and empty.
    EXPECT_EQ(prop(u"items"_s, "showing").toString(), u"loading"_s);
    root->setProperty("loading", false);
    EXPECT_EQ(prop(u"items"_s, "showing").toString(), u"empty"_s);
    root->setProperty("count", 3);
    EXPECT_EQ(prop(u"items"_s, "showing").toString(), u"content"_s);
    // Loading again with 3 items must keep the content on screen instead of replacing it with the
    // indicator.
    root->setProperty("loading", true);
    EXPECT_EQ(prop(u"items"_s, "showing").toString(), u"content"_s);
    // The fade covers both extents, 80 + 40 = 120, and its middle stop lies at 40 / 120.
    EXPECT_DOUBLE_EQ(find<QQuickItem>(u"fade"_s)->height(), 120);
    EXPECT_DOUBLE_EQ(prop(u"fade"_s, "middleStop").toDouble(), 1.0 / 3.0);
    // Loading is still true, so going back to no items puts the loading state into the screenshot.
    root->setProperty("count", 0);
    screenshot(test::screenshotPath(u"controls"_s));
}

TEST_F(ControlsView, FooterLayoutTellsTheBodyTheFooterHeight)
{
    // The counters live on the layout, outside the body, so they would survive a rebuild of the
    // body and reveal it.
    QQuickItem *root = load(R"(
import QtQuick
import Osvara.Shared
FloatingFooterLayout {
    id: layout
    property real footerSize: 80
    property int bodyBuilds: 0
    property int footerHeightChanges: 0
    body: Component {
        Rectangle {
            objectName: "body"
            property real footerHeight: 0
            Component.onCompleted: layout.bodyBuilds++
            onFooterHeightChanged: layout.footerHeightChanges++
            color: "#FF1A1C20"
        }
    }
    footer: Component {
        Rectangle { objectName: "footer"; height: layout.footerSize; color: "#FF7B6BF8" }
    }
})",
                            {}, QSize(400, 300));
    ASSERT_NE(root, nullptr);
    QObject *body = find<QObject>(u"body"_s);
    ASSERT_NE(body, nullptr);
    EXPECT_DOUBLE_EQ(prop(u"body"_s, "footerHeight").toDouble(), 80);
    // The footer stands at the bottom, 300 - 80 = 220, while the body keeps the full 300 and runs
    // beneath it. That is why the body needs to be told the footer's height.
    EXPECT_DOUBLE_EQ(find<QQuickItem>(u"footerLayoutFooter"_s)->y(), 220);
    EXPECT_DOUBLE_EQ(find<QQuickItem>(u"footerLayoutBody"_s)->height(), 300);
    // Taken as a starting point because the number of changes during the first layout is not what
    // this test fixes; later steps are counted from here.
    const int changesAtStart = root->property("footerHeightChanges").toInt();
    root->setProperty("footerSize", 120);
    EXPECT_DOUBLE_EQ(prop(u"body"_s, "footerHeight").toDouble(), 120);
    EXPECT_DOUBLE_EQ(find<QQuickItem>(u"footerLayoutFooter"_s)->y(), 180);
    EXPECT_EQ(root->property("footerHeightChanges").toInt(), changesAtStart + 1);
    // What leaves the footer's height alone does not touch the body.
    root->setProperty("footerSize", 120);
    root->setWidth(360);
    EXPECT_EQ(root->property("footerHeightChanges").toInt(), changesAtStart + 1);
    // A footer of no height is reported as well, so the body does not keep room for the earlier
    // 120. It is the second change after the start.
    root->setProperty("footerSize", 0);
    EXPECT_DOUBLE_EQ(prop(u"body"_s, "footerHeight").toDouble(), 0);
    EXPECT_EQ(root->property("footerHeightChanges").toInt(), changesAtStart + 2);
    // The body is told, never built again.
    EXPECT_EQ(root->property("bodyBuilds").toInt(), 1);
    // The same pointer as at the beginning confirms what the counter says.
    EXPECT_EQ(find<QObject>(u"body"_s), body);
}

TEST_F(ControlsView, SkeletonTapTakesFocusFromTextFields)
{
    QQuickItem *root = load(R"(
import QtQuick
import QtQuick.Controls.Basic
import Osvara.Shared
QentSkeleton {
    backgroundColor: "#FF111214"
    TextField { objectName: "field"; width: 200; y: 20; text: "draft" }
})",
                            {}, QSize(400, 300));
    ASSERT_NE(root, nullptr);
    auto *field = find<QQuickItem>(u"field"_s);
    field->forceActiveFocus();
    EXPECT_TRUE(field->hasActiveFocus());
    // The field is 200 wide and near the top, so this point lies on the bare background, where no
    // other control takes the click.
    QTest::mouseClick(&window(), Qt::LeftButton, {}, QPoint(300, 250));
    EXPECT_FALSE(field->hasActiveFocus());
    // The field sets no x of its own; the 16 is the side inset that the skeleton gives its
    // content.
    EXPECT_DOUBLE_EQ(field->mapToScene(QPointF(0, 0)).x(), 16);
}

// The slot makes components bound to their file, which Qt 6.4's Loader refuses, and follows its
// active flag and component.
TEST_F(ControlsView, ComponentSlotMakesBoundComponentsAndFollowsItsComponent)
{
    QQuickItem *root = load(R"(
pragma ComponentBehavior: Bound
import QtQuick
import Osvara.Shared
Item {
    id: page
    property string label: "first"
    property bool tall: false
    property bool shown: true
    ComponentSlot {
        objectName: "slot"
        width: 200
        active: page.shown
        sourceComponent: page.tall ? tallBar : shortBar
    }
    Component { id: shortBar; Text { objectName: "short"; text: page.label; height: 20 } }
    Component { id: tallBar; Rectangle { objectName: "tall"; height: 60 } }
}
)");
    ASSERT_NE(root, nullptr);
    auto *slot = find<QQuickItem>(u"slot"_s);
    ASSERT_NE(slot, nullptr);
    // Reads the property anew on each call, since the slot replaces its item, and gives null when
    // there is none.
    auto item = [&] { return qvariant_cast<QQuickItem *>(slot->property("item")); };
    ASSERT_NE(item(), nullptr);
    EXPECT_EQ(item()->objectName(), u"short"_s);
    EXPECT_EQ(item()->parentItem(), slot);
    EXPECT_EQ(item()->property("text").toString(), u"first"_s);
    // The item's binding to the page must stay live after creation, not just hold the first value.
    root->setProperty("label", u"second"_s);
    EXPECT_EQ(item()->property("text").toString(), u"second"_s);
    EXPECT_EQ(slot->implicitHeight(), 20);

    root->setProperty("tall", true);
    ASSERT_NE(item(), nullptr);
    EXPECT_EQ(item()->objectName(), u"tall"_s);
    EXPECT_EQ(slot->implicitHeight(), 60);
    // The short item must have left the slot's visual tree by now, or both bars would be drawn
    // over each other.
    EXPECT_EQ(test::QmlTest::visualDescendants(slot, u"short"_s).size(), 0);

    root->setProperty("shown", false);
    // An inactive slot has no item and takes no height, so a layout around it closes the gap.
    EXPECT_EQ(item(), nullptr);
    EXPECT_EQ(slot->implicitHeight(), 0);
    root->setProperty("shown", true);
    ASSERT_NE(item(), nullptr);
    // Exactly one: showing the slot again makes one tall item and leaves no earlier one behind.
    EXPECT_EQ(test::QmlTest::visualDescendants(slot, u"tall"_s).size(), 1);
}

// Made ahead, the slot's item is made over the window's frames and kept hidden; the activation shows
// that item, whether its making had ended or is finished then, and makes no second one.
TEST_F(ControlsView, ComponentSlotMadeAheadShowsThatItemOnActivation)
{
    // The two cases differ in whether the item is complete before the slot is activated; the steps
    // after that are the same.
    struct Case {
        const char *name;
        bool waitsForTheItem;
    };
    for (const Case &c :
         {Case{"made before the activation", true}, Case{"activated while being made", false}}) {
        SCOPED_TRACE(c.name);
        QQuickItem *root = load(R"(
pragma ComponentBehavior: Bound
import QtQuick
import Osvara.Shared
Item {
    id: page
    property bool ahead: false
    property bool shown: false
    property int made: 0
    ComponentSlot {
        objectName: "slot"
        width: 200
        active: page.shown
        ahead: page.ahead
        sourceComponent: Rectangle {
            objectName: "made"
            height: 30
            Component.onCompleted: page.made++
        }
    }
}
)");
        ASSERT_NE(root, nullptr);
        // Items made asynchronously advance only when an incubation controller gives them time;
        // the window's own controller does so along with its frames.
        engine().setIncubationController(window().incubationController());
        auto *slot = find<QQuickItem>(u"slot"_s);
        ASSERT_NE(slot, nullptr);
        auto item = [&] { return qvariant_cast<QQuickItem *>(slot->property("item")); };
        EXPECT_EQ(item(), nullptr);

        root->setProperty("ahead", true);
        // Stays null in the case that does not wait, which skips the comparison of the two items
        // below.
        QPointer<QQuickItem> early;
        if (c.waitsForTheItem) {
            ASSERT_TRUE(test::waitFor([&] { return item() != nullptr; }));
            early = item();
            // The item already belongs to the slot but is hidden, so preparing it does not show on
            // screen.
            EXPECT_FALSE(early->isVisible());
            EXPECT_EQ(early->parentItem(), slot);
        }
        // Without the wait, no event loop runs between the two property changes, so the activation
        // meets an item still being made.
        root->setProperty("shown", true);
        // The item has to be there at once in both cases: activation completes an unfinished one
        // on the spot instead of leaving the slot empty for some frames.
        ASSERT_NE(item(), nullptr);
        if (early) {
            EXPECT_EQ(item(), early.data());
        }
        EXPECT_TRUE(item()->isVisible());
        EXPECT_EQ(slot->implicitHeight(), 30);
        // Counts completed creations, so a second item that was made and then thrown away would be
        // noticed too.
        EXPECT_EQ(root->property("made").toInt(), 1);
        EXPECT_EQ(test::QmlTest::visualDescendants(slot, u"made"_s).size(), 1);

        root->setProperty("shown", false);
        // The property is cleared at once, while the old item may leave the visual tree later,
        // which is why that part is waited for.
        EXPECT_EQ(item(), nullptr);
        EXPECT_TRUE(
            test::waitFor([&] { return test::QmlTest::visualDescendants(slot, u"made"_s).isEmpty(); }));
    }
}

} // namespace
