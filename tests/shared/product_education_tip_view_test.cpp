// The lesson tip's bubble over a control: it shows from the frame after it turns active, in the
// window's overlay beside the control with its arrow over the control's centre, the mascot, the
// copy and "Dismiss tip"; it fades in and breathes, or under reduced motion shows at full
// strength at once and holds its glow; dismissing it gives the keyboard back to the control; a
// screen on top, or the control hidden, hides it. Any QML warning fails.
#include "qml_test.h"
#include "shared_test_main.h"
#include "wait.h"

#include <QAccessible>
#include <QQuickItem>

using namespace osvara;
using namespace Qt::StringLiterals;

namespace {

class ProductEducationTipViewTest : public test::QmlTest {
protected:
    // A control at (x, y) with a tip anchored on it.
    QQuickItem *loadTip(int x, int y, bool reducedMotion)
    {
        QQuickItem *root = load(
            QByteArrayLiteral("import QtQuick\nimport Osvara.Shared\n"
                              "Rectangle {\n  id: root\n  color: \"#111216\"\n"
                              "  property bool tipActive: false\n  property bool covered: false\n"
                              "  property bool reduced: false\n  property int dismissals: 0\n"
                              "  property int controlX: 0\n  property int controlY: 0\n"
                              "  TextInput {\n    id: control\n    objectName: \"control\"\n"
                              "    x: root.controlX\n    y: root.controlY\n    width: 200\n    height: 40\n"
                              "  }\n"
                              "  ProductEducationTipAnchor {\n    target: control\n"
                              "    active: root.tipActive\n    routeCurrent: !root.covered\n"
                              "    reducedMotion: root.reduced\n    showMentionGlyph: true\n"
                              "    title: \"Type @ to choose an Agent\"\n"
                              "    message: \"The picker opens without sending anything.\"\n"
                              "    onDismissed: root.dismissals++\n  }\n}"),
            {{u"controlX"_s, x}, {u"controlY"_s, y}, {u"reduced"_s, reducedMotion}}, {1200, 800});
        return root;
    }
    QQuickItem *item(const QString &name) { return find<QQuickItem>(name); }
    bool bubbleShown()
    {
        QQuickItem *bubble = item(u"product-education-tip-bubble"_s);
        return bubble && bubble->isVisible();
    }
    QRectF sceneRect(QQuickItem *i) { return i->mapRectToScene(QRectF(0, 0, i->width(), i->height())); }
    void noWarnings() { EXPECT_TRUE(warnings().isEmpty()) << warnings().join(u'\n').toStdString(); }
};

TEST_F(ProductEducationTipViewTest, UnderReducedMotionItShowsAboveItsControlAtFullStrength)
{
    QQuickItem *root = loadTip(500, 700, true);
    ASSERT_NE(root, nullptr);
    QQuickItem *control = item(u"control"_s);
    control->forceActiveFocus();
    EXPECT_FALSE(bubbleShown());

    root->setProperty("tipActive", true);
    EXPECT_FALSE(bubbleShown()); // from the next frame on
    ASSERT_TRUE(test::waitFor([&] { return bubbleShown(); }));
    QQuickItem *bubble = item(u"product-education-tip-bubble"_s);
    QQuickItem *anchor = item(u"productEducationTipAnchor"_s);
    // In the window's overlay, not inside the screen's own items.
    EXPECT_NE(bubble->parentItem(), root);
    EXPECT_DOUBLE_EQ(bubble->opacity(), 1);
    EXPECT_DOUBLE_EQ(anchor->property("breath").toDouble(), 0.45);
    EXPECT_FALSE(find<QObject>(u"product-education-tip-breathing"_s)->property("running").toBool());
    ASSERT_TRUE(test::waitFor([&] { return sceneRect(bubble).width() > 0; }));
    // 60 px below the control and more above: the bubble stands above, its arrow pointing down
    // at the control's centre.
    const QRectF controlBox = sceneRect(control);
    EXPECT_NEAR(sceneRect(bubble).bottom(), controlBox.top() - 4, 0.5);
    QQuickItem *arrow = item(u"product-education-tip-arrow"_s);
    EXPECT_FALSE(arrow->property("pointsUp").toBool());
    EXPECT_NEAR(sceneRect(arrow).center().x(), controlBox.center().x(), 0.5);
    EXPECT_NEAR(sceneRect(bubble).width(), 282, 0.5);
    EXPECT_TRUE(item(u"product-education-tip-mascot"_s)->isVisible());
    EXPECT_TRUE(item(u"product-education-tip-surface"_s)->isVisible());
    screenshot(u"product_education_tip.png"_s);

    // Screen readers hear the bubble as one alert and find one button.
    QQuickItem *copy = item(u"product-education-tip-copy"_s);
    QAccessibleInterface *a = QAccessible::queryAccessibleInterface(copy);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->text(QAccessible::Name),
              u"Type @ to choose an Agent. The picker opens without sending anything."_s);
    QAccessibleInterface *close =
        QAccessible::queryAccessibleInterface(item(u"product-education-tip-close"_s));
    ASSERT_NE(close, nullptr);
    EXPECT_EQ(close->role(), QAccessible::Button);
    EXPECT_EQ(close->text(QAccessible::Name), u"Dismiss tip"_s);
    noWarnings();
}

TEST_F(ProductEducationTipViewTest, ItFadesInBelowAControlAtTheTopAndBreathes)
{
    QQuickItem *root = loadTip(0, 0, false);
    ASSERT_NE(root, nullptr);
    root->setProperty("tipActive", true);
    ASSERT_TRUE(test::waitFor([&] { return bubbleShown(); }));
    QObject *breathing = find<QObject>(u"product-education-tip-breathing"_s);
    EXPECT_TRUE(breathing->property("running").toBool());
    QQuickItem *bubble = item(u"product-education-tip-bubble"_s);
    ASSERT_TRUE(test::waitFor([&] { return bubble->opacity() == 1; }));
    QQuickItem *control = item(u"control"_s);
    EXPECT_TRUE(item(u"product-education-tip-arrow"_s)->property("pointsUp").toBool());
    EXPECT_NEAR(sceneRect(bubble).top(), sceneRect(control).bottom() + 4, 0.5);
    // At the far left the bubble keeps its margin and the arrow stays off the rounded corner.
    EXPECT_NEAR(sceneRect(bubble).left(), 12, 0.5);
    EXPECT_GE(sceneRect(item(u"product-education-tip-arrow"_s)).center().x() - sceneRect(bubble).left(),
              41.5);

    // A screen on top hides it and stops the breath; closing that screen shows it again.
    root->setProperty("covered", true);
    ASSERT_TRUE(test::waitFor([&] { return !bubbleShown(); }));
    EXPECT_FALSE(breathing->property("running").toBool());
    root->setProperty("covered", false);
    ASSERT_TRUE(test::waitFor([&] { return bubbleShown(); }));
    EXPECT_TRUE(breathing->property("running").toBool());
    // A hidden control (another destination shows) takes its bubble with it.
    control->setVisible(false);
    ASSERT_TRUE(test::waitFor([&] { return !bubbleShown(); }));
    control->setVisible(true);
    ASSERT_TRUE(test::waitFor([&] { return bubbleShown(); }));
    noWarnings();
}

TEST_F(ProductEducationTipViewTest, DismissingGivesTheKeyboardBackToTheControl)
{
    QQuickItem *root = loadTip(500, 700, true);
    ASSERT_NE(root, nullptr);
    QQuickItem *control = item(u"control"_s);
    control->forceActiveFocus();
    ASSERT_TRUE(test::waitFor([&] { return control->hasActiveFocus(); }));
    root->setProperty("tipActive", true);
    ASSERT_TRUE(test::waitFor([&] { return bubbleShown(); }));
    root->forceActiveFocus(); // something else took the keyboard meanwhile
    QMetaObject::invokeMethod(item(u"product-education-tip-close"_s), "clicked");
    EXPECT_EQ(root->property("dismissals").toInt(), 1);
    ASSERT_TRUE(test::waitFor([&] { return control->hasActiveFocus(); }));
    // The screen ends the lesson: the bubble goes at the next frame.
    root->setProperty("tipActive", false);
    ASSERT_TRUE(test::waitFor([&] { return !bubbleShown(); }));
    noWarnings();
}

} // namespace
