// The onboarding illustrations as the step views use them, offscreen: each loads without a QML
// warning with and without a motion, draws the motion's value (the final or still frame without
// one), tells the motion when it is covered, and is hidden from or announced to accessibility.
#include "core/platform/motion_policy.h"
#include "fake_scheduler.h"
#include "feature/onboarding/controller/art/onboarding_art_motion.h"
#include "qml_test.h"
#include "wait.h"

#include <QAccessible>
#include <QDir>
#include <QQuickItem>

using namespace osvara;
using namespace osvara::onboarding;
using namespace Qt::StringLiterals;

namespace {

// Builds an absolute path below the working directory, so the pictures land wherever the test is
// started from. mkpath makes the folder when it is absent and succeeds when it is already there.
QString artPicture(const QString &name)
{
    const QString dir = QDir::current().absoluteFilePath(u"screenshots"_s);
    QDir().mkpath(dir);
    return dir + u'/' + name;
}

// The motion holds raw pointers to the clock and the policy, so both are declared before it and
// outlive it when the members are destroyed in reverse order.
class ArtView : public osvara::test::QmlTest {
protected:
    osvara::test::FakeScheduler clock;
    core::MotionPolicy policy;
    std::unique_ptr<OnboardingArtMotion> motion;

    void SetUp() override
    {
        osvara::test::QmlTest::SetUp();
        // The motion is wired to the fake scheduler, so a test moves an animation by calling
        // clock.advance() instead of waiting.
        OnboardingArtMotion::Services s;
        s.scheduler = &clock;
        s.motion = &policy;
        motion = std::make_unique<OnboardingArtMotion>(s);
    }
    void TearDown() override
    {
        // The art keeps a pointer to the motion in its "motion" property, so the base tears down
        // first and the motion is released after it.
        osvara::test::QmlTest::TearDown();
        motion.reset();
    }
    // Wraps the named QML type in a plain Item and returns the art inside it, or null when the
    // load fails. The properties are pasted into the QML source, so they must be valid QML
    // separated by semicolons, as in "height: 230; milestone: true".
    QQuickItem *loadArt(const QByteArray &type, bool withMotion, QSize size = {390, 300},
                        const QByteArray &properties = {})
    {
        // Accessible is an attached QML type, which property() on the art cannot read by a plain
        // name, so the wrapper mirrors its values as ordinary properties of the root. Only the
        // width is bound to the parent; the height comes from the given properties or from the art
        // itself.
        const QByteArray qml =
            "import QtQuick\nimport Osvara.Onboarding\nItem {\n    property alias art: art\n"
            "    readonly property bool artIgnored: art.Accessible.ignored\n"
            "    readonly property int artRole: art.Accessible.role\n"
            "    readonly property string artName: art.Accessible.name\n"
            "    " +
            type + " { id: art; objectName: \"art\"; width: parent.width; " + properties + " }\n}";
        QVariantMap initial;
        QQuickItem *root = load(qml, initial, size);
        if (!root)
            return nullptr;
        auto *art = root->property("art").value<QQuickItem *>();
        // Set after the load, so each art is first built without a motion, even when the test asks
        // for one.
        if (art && withMotion)
            art->setProperty("motion", QVariant::fromValue(motion.get()));
        return art;
    }
    // On failure the warnings themselves are printed, one on each line.
    void expectNoWarnings() { EXPECT_TRUE(warnings().isEmpty()) << warnings().join(u'\n').toStdString(); }
};

struct Art {
    const char *type;
    const char *painter; // the painter's objectName
    const char *input;   // the painter's motion input
    // What the painter's input reads before a motion is set: 1.0 for a final frame, 0.75 for the
    // store grid's still one.
    double withoutMotion;
    const char *properties;
};

class EachArt : public ArtView, public ::testing::WithParamInterface<Art> {};

TEST_P(EachArt, LoadsWithoutWarningsAndDrawsTheMotionsValue)
{
    const Art a = GetParam();
    QQuickItem *art = loadArt(a.type, false, {390, 300}, a.properties);
    ASSERT_NE(art, nullptr);
    auto *painter = findVisual(art, QString::fromLatin1(a.painter));
    ASSERT_NE(painter, nullptr);
    EXPECT_DOUBLE_EQ(painter->property(a.input).toDouble(), a.withoutMotion);
    EXPECT_GT(painter->width(), 0);
    EXPECT_GT(painter->height(), 0);

    // Handing over an idle motion must drop the input from its still value to 0 at once, before
    // anything plays.
    art->setProperty("motion", QVariant::fromValue(motion.get()));
    EXPECT_DOUBLE_EQ(painter->property(a.input).toDouble(), 0.0);
    motion->playStack();
    // 900 is half of the run, so the further 1000 goes past its end (1900 in all). The exact 1.0
    // then shows that the value stops there and does not overshoot.
    clock.advance(900);
    EXPECT_NEAR(painter->property(a.input).toDouble(), 0.5, 0.01);
    clock.advance(1000);
    EXPECT_DOUBLE_EQ(painter->property(a.input).toDouble(), 1.0);
    // The painter's name is part of the file name, so the parameter sets do not overwrite each
    // other's picture.
    EXPECT_TRUE(screenshot(artPicture(u"onboarding_art_"_s + QString::fromLatin1(a.painter) + u".png"_s)));
    expectNoWarnings();
}

TEST_P(EachArt, TellsTheMotionWhenItIsHidden)
{
    QQuickItem *art = loadArt(GetParam().type, true, {390, 300}, GetParam().properties);
    ASSERT_NE(art, nullptr);
    // The uncovered start is checked first, because otherwise a motion that always reads covered
    // would pass the next check. None of these checks waits, so the art has to pass a change on
    // synchronously.
    EXPECT_FALSE(motion->covered());
    art->setVisible(false);
    EXPECT_TRUE(motion->covered());
    art->setVisible(true);
    EXPECT_FALSE(motion->covered());
    // A hidden ancestor hides it too.
    art->parentItem()->setVisible(false);
    // The art's own visible flag was not touched here. An item's visible property in Qt Quick
    // reads false as soon as an ancestor is hidden, and that effective value is what has to reach
    // the motion.
    EXPECT_TRUE(motion->covered());
    expectNoWarnings();
}

// The QML type name doubles as the test name suffix, which googletest requires to be unique and
// made of letters, digits and underscores. The store grid gets no height because it takes one from
// its width.
INSTANTIATE_TEST_SUITE_P(
    Illustrations, EachArt,
    ::testing::Values(Art{"OnboardingPathArt", "onboarding-path-painter", "t", 1.0,
                          "height: 230; milestone: true"},
                      Art{"OnboardingSubscriptionStackArt", "subscription-stack-painter", "t", 1.0,
                          "height: 245; countLabel: \"×4\"; monthlyLabel: \"~$75/mo\""},
                      Art{"OnboardingStoreGridArt", "store-grid-painter", "value", 0.75, ""},
                      Art{"WelcomeGoalScene", "welcome-steps-painter", "t", 1.0, "height: 248"}),
    [](const auto &entry) { return std::string(entry.param.type); });

TEST_F(ArtView, AnArtOnAPageThatIsNoLongerOnTopIsCovered)
{
    // The art sits one Item deeper than the page, so it is covered through an ancestor and not by
    // a change to the art itself. The push and pop name no operation, so the default transitions
    // run.
    QQuickItem *root =
        load("import QtQuick\nimport QtQuick.Controls.Basic\nimport Osvara.Onboarding\n"
             "StackView {\n"
             "    id: stack\n"
             "    property Component cover: Component { Rectangle { color: \"black\" } }\n"
             "    function pushCover() { stack.push(cover) }\n"
             "    function popCover() { stack.pop() }\n"
             "    initialItem: Item {\n"
             "        Item { OnboardingPathArt { objectName: \"art\"; width: 300; height: 230 } }\n"
             "    }\n"
             "}",
             {}, {390, 300});
    ASSERT_NE(root, nullptr);
    auto *art = find<QQuickItem>(u"art"_s);
    ASSERT_NE(art, nullptr);
    art->setProperty("motion", QVariant::fromValue(motion.get()));
    // The uncovered start has to hold before the push, or the covered state after it would prove
    // nothing. The checks wait because the page beneath is hidden only once the transition has
    // ended.
    ASSERT_TRUE(osvara::test::waitFor([&] { return !motion->covered(); }));

    ASSERT_TRUE(QMetaObject::invokeMethod(root, "pushCover"));
    ASSERT_TRUE(osvara::test::waitFor([&] { return motion->covered(); }));
    ASSERT_TRUE(QMetaObject::invokeMethod(root, "popCover"));
    ASSERT_TRUE(osvara::test::waitFor([&] { return !motion->covered(); }));
    expectNoWarnings();
}

TEST_F(ArtView, TheStoreGridIsAnnouncedAsAnImageAndTheOthersAreHidden)
{
    struct Case {
        const char *type;
        bool ignored;
        QAccessible::Role role;
        QString name;
    };
    const Case cases[] = {
        {"OnboardingStoreGridArt", false, QAccessible::Graphic, u"AI tools come together in one store"_s},
        {"OnboardingPathArt", true, QAccessible::NoRole, QString()},
        {"OnboardingSubscriptionStackArt", true, QAccessible::NoRole, QString()},
        {"OnboardingPeopleArt", true, QAccessible::NoRole, QString()},
        {"WelcomeGoalScene", true, QAccessible::NoRole, QString()},
    };
    for (const Case &c : cases) {
        QQuickItem *art = loadArt(c.type, false, {320, 320});
        ASSERT_NE(art, nullptr) << c.type;
        // The art's parent is the wrapper item from loadArt, where the mirrored accessibility
        // values live.
        QQuickItem *root = art->parentItem();
        EXPECT_EQ(root->property("artIgnored").toBool(), c.ignored) << c.type;
        EXPECT_EQ(root->property("artRole").toInt(), int(c.role)) << c.type;
        EXPECT_EQ(root->property("artName").toString(), c.name) << c.type;
    }
    // The grid is a square of its width.
    QQuickItem *grid = loadArt("OnboardingStoreGridArt", true, {320, 320});
    // No height was passed to loadArt, so the 320 comes from the grid following the width of the
    // 320 wide window.
    EXPECT_DOUBLE_EQ(grid->width(), 320.0);
    EXPECT_DOUBLE_EQ(grid->height(), 320.0);
    expectNoWarnings();
}

TEST_F(ArtView, TheWelcomeSceneScalesItsSceneIntoItsBoxWithTheWalkerInPlace)
{
    QQuickItem *scene = loadArt("WelcomeGoalScene", true, {390, 300}, "height: 248");
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(scene->objectName(), u"art"_s);
    auto *figure = findVisual(scene, u"welcome-figure"_s);
    ASSERT_NE(figure, nullptr);
    // 300 x 190 scaled by 1.3 into 390 x 248: 390 x 247, half a point from the top.
    EXPECT_NEAR(figure->x(), 35 * 1.3, 1e-6);
    EXPECT_NEAR(figure->y(), 0.5 + 4 * 1.3, 1e-6);
    EXPECT_NEAR(figure->width(), 168 * 1.3, 1e-6);
    EXPECT_NEAR(figure->height(), 178 * 1.3, 1e-6);
    // With reduced motion the welcome plays nothing: the final frame at once.
    policy.setReducedMotion(true);
    // The clock is not advanced after this call, so the 1.0 below has to be set by playWelcome()
    // itself. The policy must change before the call for that.
    motion->playWelcome();
    auto *steps = findVisual(scene, u"welcome-steps-painter"_s);
    ASSERT_NE(steps, nullptr);
    EXPECT_DOUBLE_EQ(steps->property("t").toDouble(), 1.0);
    EXPECT_TRUE(screenshot(artPicture(u"onboarding_art_welcome.png"_s)));
    expectNoWarnings();
}

TEST_F(ArtView, ThePeopleAndTheRatingStandStill)
{
    QQuickItem *people = loadArt("OnboardingPeopleArt", false, {390, 300});
    ASSERT_NE(people, nullptr);
    EXPECT_DOUBLE_EQ(people->height(), 112.0);
    // Four portraits of 65 x 82 in a centred row, 4 apart on either side, even ones up, odd down.
    for (int i = 0; i < 4; ++i) {
        auto *portrait = findVisual(people, u"portrait-"_s + QString::number(i));
        ASSERT_NE(portrait, nullptr) << i;
        EXPECT_EQ(portrait->property("index").toInt(), i);
        const QPointF at = portrait->mapToItem(people, QPointF(0, 0));
        // Each portrait takes a cell of 65 + 4 + 4 = 73. The row of 292 starts at (390 - 292) / 2
        // = 49, so the left edges are at 53, 126, 199 and 272.
        EXPECT_NEAR(at.x(), (390 - 4 * 73) / 2.0 + 4 + i * 73, 1e-6) << i;
        // 15 centres a portrait in the art's height, (112 - 82) / 2, and the offset of 8 gives
        // tops of 7 for even and 23 for odd ones.
        EXPECT_NEAR(at.y(), 15 + (i % 2 == 0 ? -8 : 8), 1e-6) << i;
        EXPECT_DOUBLE_EQ(portrait->width(), 65.0);
        EXPECT_DOUBLE_EQ(portrait->height(), 82.0);
    }
    EXPECT_TRUE(screenshot(artPicture(u"onboarding_art_people.png"_s)));
    expectNoWarnings();
}

TEST_F(ArtView, TheRatingShowsItsTextsOverTheLaurel)
{
    QQuickItem *root =
        load("import QtQuick\nimport Osvara.Onboarding\nItem { OnboardingRatingArt { objectName: "
             "\"art\"; anchors.centerIn: parent } }",
             {}, {390, 300});
    ASSERT_NE(root, nullptr);
    auto *rating = find<QQuickItem>(u"art"_s);
    ASSERT_NE(rating, nullptr);
    EXPECT_DOUBLE_EQ(rating->width(), 280.0);
    EXPECT_DOUBLE_EQ(rating->height(), 135.0);
    const QStringList names{u"rating-score"_s, u"rating-stars"_s, u"rating-store"_s};
    const QStringList texts{u"5.0"_s, u"★★★★★"_s, u"App Store"_s};
    // Each text must start at or below the bottom of the one before it. Starting from 0 also keeps
    // the first text from reaching above the art.
    double previousBottom = 0;
    for (int i = 0; i < names.size(); ++i) {
        auto *text = findVisual(rating, names[i]);
        ASSERT_NE(text, nullptr) << i;
        EXPECT_EQ(text->property("text").toString(), texts[i]);
        // The box is mapped into the art's coordinates, since the texts may sit in nested items.
        // 140 is the middle of the 280 wide art.
        const QRectF box = text->mapRectToItem(rating, QRectF(0, 0, text->width(), text->height()));
        EXPECT_NEAR(box.center().x(), 140, 1) << i;
        EXPECT_GE(box.top(), previousBottom) << i;
        previousBottom = box.bottom();
    }
    EXPECT_NE(findVisual(rating, u"rating-laurel"_s), nullptr);
    EXPECT_TRUE(screenshot(artPicture(u"onboarding_art_rating.png"_s)));
    expectNoWarnings();
}

} // namespace
