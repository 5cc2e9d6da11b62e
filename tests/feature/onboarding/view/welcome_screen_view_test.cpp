// The welcome screen offscreen over a fake controller: the wide and compact layouts, the texts and
// keys, the busy state that dims both choices and spins only Google, the presses and the terms
// link, and pictures of each state to look at.
#include "fake_scheduler.h"
#include "feature/onboarding/controller/welcome/onboarding_screen_controller_base.h"
#include "qml_test.h"
#include "wait.h"

#include <QDir>
#include <QTest>

using namespace osvara;
using namespace osvara::onboarding;
using namespace Qt::StringLiterals;

namespace {

// Creates the folder when needed and returns the full path, so that each layout case can save
// under its own name, such as "onboarding_welcome_narrow.png".
QString welcomePicture(const QString &name)
{
    const QString dir = QDir::current().absoluteFilePath(u"screenshots"_s);
    QDir().mkpath(dir);
    return dir + u'/' + name;
}

// Writes each call down as a word, in the order the page makes them. A press does not make it busy
// by itself: the state changes only through setBusy(), so a test chooses when the page sees it.
class FakeWelcomeController : public OnboardingScreenControllerBase {
public:
    // The motion keeps to the fake clock, which no test here advances, so the scene does not move
    // on between the checks and the picture.
    explicit FakeWelcomeController(core::Scheduler &clock) : _motion({&clock, nullptr, nullptr, {}}) {}
    // The accessor is const but hands out a pointer that can be changed through. The cast is valid
    // because the fixture's controller is not a const object. The motion stays owned by this fake.
    OnboardingArtMotion *artMotion() const override { return const_cast<OnboardingArtMotion *>(&_motion); }
    bool reducedMotion() const override { return false; }
    void start() override { calls << u"start"_s; }
    void dispose() override { calls << u"dispose"_s; }
    void continueWithGoogle() override { calls << u"google"_s; }
    void continueWithEmail() override { calls << u"email"_s; }
    void openTerms() override { calls << u"terms"_s; }
    // The first value disables both buttons; the second says whether Google is the one at work and
    // so decides which button spins.
    void setBusy(bool busy, bool google) { setState({busy, google}); }

    QStringList calls;

private:
    OnboardingArtMotion _motion;
};

class WelcomeView : public osvara::test::QmlTest {
protected:
    // The controller is wrapped as a pointer to its base type, so the page receives the interface
    // and not the fake's own type. The size is what selects the wide or compact layout.
    QQuickItem *show(QSize size)
    {
        return load("import Osvara.Onboarding\nOnboardingScreen {}",
                    {{u"controller"_s, QVariant::fromValue<OnboardingScreenControllerBase *>(&controller)}},
                    size);
    }
    // Uses EXPECT because GoogleTest's fatal assertions can only stand in functions that return
    // void. A missing item is reported by name and null is still returned.
    QQuickItem *item(const QString &name)
    {
        auto *found = find<QQuickItem>(name);
        EXPECT_NE(found, nullptr) << name.toStdString();
        return found;
    }
    // Both provider buttons contain parts with the same names, such as "providerButtonLabel", so a
    // part has to be looked up within its own button.
    static QQuickItem *inside(QQuickItem *button, const QString &name) { return findVisual(button, name); }
    // An item that is absent, hidden or without width counts as not shown, so the page is free to
    // drop the scene in any of these ways.
    bool shown(const QString &name)
    {
        QQuickItem *i = find<QQuickItem>(name);
        return i && i->isVisible() && i->width() > 0;
    }
    // Sends a real mouse click through the window at the item's centre, so a disabled button does
    // not react to it. For a button 450 by 50 the point is (225, 25) before it is mapped to the
    // scene.
    void click(QQuickItem *target)
    {
        const QPointF centre = target->mapToScene(QPointF(target->width() / 2, target->height() / 2));
        QTest::mouseClick(&window(), Qt::LeftButton, {}, centre.toPoint());
        QCoreApplication::processEvents();
    }
    void TearDown() override
    {
        // The page calls dispose on its way out, so the check has to follow the base teardown. The
        // controller is a member of the fixture and still exists at this point.
        osvara::test::QmlTest::TearDown();
        EXPECT_EQ(controller.calls.last(), u"dispose"_s);
    }

    // Must stay above the controller: members are built in the order of declaration, and the
    // controller takes the clock's address.
    osvara::test::FakeScheduler clock;
    FakeWelcomeController controller{clock};
};

struct LayoutCase {
    const char *name;
    QSize size;
    bool wide;
};

// GoogleTest finds this overload by the argument's type and prints the case name in failures
// instead of the raw bytes.
void PrintTo(const LayoutCase &c, std::ostream *os)
{
    *os << c.name;
}

// WelcomeView already brings the test base class with it, so only the parameter interface is
// added; TestWithParam would bring a second one.
class WelcomeLayouts : public WelcomeView, public ::testing::WithParamInterface<LayoutCase> {};

TEST_P(WelcomeLayouts, TheSceneStandsBesideTheActionsOnlyWhenWide)
{
    const LayoutCase &c = GetParam();
    ASSERT_TRUE(show(c.size));
    // Comparing the whole list also shows that loading calls start once and nothing else.
    EXPECT_EQ(controller.calls, QStringList{u"start"_s});
    EXPECT_EQ(shown(u"welcomeArtBox"_s), c.wide);
    EXPECT_EQ(shown(u"welcome-goal-scene"_s), c.wide);
    EXPECT_EQ(item(u"welcomeBrandGap"_s)->height(), c.wide ? 34 : 28);
    QQuickItem *actions = item(u"welcomeActions"_s);
    // The compact column keeps 64 free in total and stops growing at 480: a window 979 wide gives
    // 480, one 420 wide gives 356.
    EXPECT_EQ(actions->width(), c.wide ? 450 : std::min(480, c.size.width() - 64));
    if (c.wide) {
        QQuickItem *art = item(u"welcomeArtBox"_s);
        EXPECT_EQ(art->size(), QSizeF(400, 430));
        EXPECT_EQ(item(u"welcome-goal-scene"_s)->size(), QSizeF(390, 248));
        // The scene must hold the controller's own motion object, not one of its own.
        EXPECT_EQ(item(u"welcome-goal-scene"_s)->property("motion").value<QObject *>(),
                  controller.artMotion());
        // The scene on the left, 86 before the actions.
        EXPECT_DOUBLE_EQ(actions->mapToScene({0, 0}).x() - art->mapToScene({400, 0}).x(), 86);
    }
    // The column is centred in the window.
    const double left = actions->mapToScene({0, 0}).x() - (c.wide ? 486 : 0);
    // When wide, left was moved back by 486, the 400 of the scene plus the gap of 86, so both
    // values are outer margins. At 1280 the row takes 400 + 86 + 450 = 936 and leaves 172 on each
    // side; at 980 it leaves 22.
    const double right = c.size.width() - actions->mapToScene({actions->width(), 0}).x();
    EXPECT_NEAR(left, right, 1.0);
    EXPECT_TRUE(
        screenshot(welcomePicture(u"onboarding_welcome_"_s + QString::fromLatin1(c.name) + u".png"_s)));
}

// 980 by 650 is the smallest wide window in the table; one pixel less in either direction gives
// the compact layout. The case names become test names, so they can hold no spaces.
INSTANTIATE_TEST_SUITE_P(Cases, WelcomeLayouts,
                         ::testing::Values(LayoutCase{"wide", {1280, 800}, true},
                                           LayoutCase{"justWide", {980, 650}, true},
                                           LayoutCase{"narrow", {979, 650}, false},
                                           LayoutCase{"low", {980, 649}, false},
                                           LayoutCase{"small", {420, 640}, false}),
                         [](const auto &p) { return std::string(p.param.name); });

TEST_F(WelcomeView, ShowsThePromiseTheTwoChoicesAndTheTerms)
{
    ASSERT_TRUE(show({1280, 800}));
    EXPECT_EQ(item(u"welcomeTitle"_s)->property("text").toString(), u"Your AI tools. Zero subscriptions."_s);
    EXPECT_EQ(item(u"welcomeTitle"_s)->property("color").value<QColor>(), QColor(u"#F4F5F8"_s));
    EXPECT_EQ(item(u"welcomeSubtitle"_s)->property("text").toString(),
              u"Sign in to find the tools you need, all in one place."_s);
    EXPECT_EQ(item(u"welcomeSubtitle"_s)->property("color").value<QColor>(), QColor(u"#A7AAB4"_s));
    EXPECT_EQ(item(u"desktop-osvara-brand-mascot"_s)->size(), QSizeF(34, 34));
    EXPECT_TRUE(item(u"auth-or-divider"_s)->isVisible());

    const struct {
        const char *key;
        QString label;
        QColor background, foreground, border;
    } buttons[] = {
        {"continue-with-google", u"Continue with Google"_s, QColor(u"#F4F5F8"_s), QColor(u"#17181B"_s),
         QColor(u"#F4F5F8"_s)},
        {"continue-with-email", u"Continue with email"_s, QColor(u"#29263B"_s), QColor(u"#F4F5F8"_s),
         QColor(u"#514978"_s)},
    };
    for (const auto &b : buttons) {
        QQuickItem *button = item(QString::fromLatin1(b.key));
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->property("text").toString(), b.label);
        EXPECT_GE(button->height(), 50);
        EXPECT_EQ(button->width(), 450);
        // The label is checked on the button and again on the text item inside it, so a label that
        // is set but not passed on is noticed.
        EXPECT_EQ(inside(button, u"providerButtonLabel"_s)->property("text").toString(), b.label);
        EXPECT_EQ(inside(button, u"providerButtonLabel"_s)->property("color").value<QColor>(), b.foreground);
        QQuickItem *background = inside(button, u"providerButtonBackground"_s);
        EXPECT_EQ(background->property("color").value<QColor>(), b.background);
        EXPECT_EQ(background->property("radius").toDouble(), 11);
        // The border is a grouped property, so it is read as an object first and its colour from
        // that.
        EXPECT_EQ(background->property("border").value<QObject *>()->property("color").value<QColor>(),
                  b.border);
        EXPECT_FALSE(inside(button, u"providerButtonSpinner"_s)->isVisible());
    }
    // Google shows its picture, e-mail the outlined mail glyph.
    EXPECT_TRUE(inside(item(u"continue-with-google"_s), u"providerButtonIcon"_s)->isVisible());
    EXPECT_TRUE(inside(item(u"continue-with-email"_s), u"providerButtonGlyph"_s)->isVisible());
    // The glyph is a private use character without a meaning of its own outside an icon font, so
    // it is compared by its code.
    EXPECT_EQ(inside(item(u"continue-with-email"_s), u"providerButtonGlyph"_s)->property("text").toString(),
              QString(QChar(0xe10f)));
    const QString terms = item(u"welcomeTerms"_s)->property("text").toString();
    // Only the opening words and the visible link text are compared; the markup between them can
    // change without breaking the test.
    EXPECT_TRUE(terms.startsWith(u"By continuing, you agree to the "_s)) << terms.toStdString();
    EXPECT_TRUE(terms.contains(u">Terms and conditions</a>"_s)) << terms.toStdString();
    EXPECT_EQ(item(u"welcomeTerms"_s)->property("linkColor").value<QColor>(), QColor(u"#B9ABFF"_s));
}

TEST_F(WelcomeView, PressesReachTheControllerAndTheTermsLinkOpensTheTerms)
{
    ASSERT_TRUE(show({1280, 800}));
    click(item(u"continue-with-google"_s));
    click(item(u"continue-with-email"_s));
    // The signal is emitted directly, which avoids having to know where the link lies within the
    // laid out text.
    QMetaObject::invokeMethod(item(u"welcomeTerms"_s), "linkActivated", Q_ARG(QString, u"terms"_s));
    EXPECT_EQ(controller.calls, (QStringList{u"start"_s, u"google"_s, u"email"_s, u"terms"_s}));
}

TEST_F(WelcomeView, BusyDimsBothChoicesToThreeQuartersAndOnlyGoogleSpins)
{
    ASSERT_TRUE(show({1280, 800}));
    QQuickItem *google = item(u"continue-with-google"_s);
    QQuickItem *email = item(u"continue-with-email"_s);
    controller.setBusy(true, true);
    for (QQuickItem *button : {google, email}) {
        EXPECT_FALSE(button->isEnabled());
        // Read right after setBusy() without a wait, so the dimming has to apply at once and not
        // through an animation.
        EXPECT_DOUBLE_EQ(inside(button, u"providerButtonBackground"_s)->opacity(), 0.75);
    }
    EXPECT_TRUE(inside(google, u"providerButtonSpinner"_s)->isVisible());
    EXPECT_FALSE(inside(google, u"providerButtonIcon"_s)->isVisible());
    EXPECT_FALSE(inside(email, u"providerButtonSpinner"_s)->isVisible());
    EXPECT_TRUE(inside(email, u"providerButtonGlyph"_s)->isVisible());
    EXPECT_TRUE(screenshot(welcomePicture(u"onboarding_welcome_busy.png"_s)));
    // The fake records presses even while busy, so it is the page that has to hold them back.
    click(google);
    click(email);
    EXPECT_EQ(controller.calls, QStringList{u"start"_s}); // presses are ignored while busy

    // Another provider busy: both dimmed, nothing spins.
    controller.setBusy(true, false);
    EXPECT_FALSE(inside(google, u"providerButtonSpinner"_s)->isVisible());
    controller.setBusy(false, false);
    for (QQuickItem *button : {google, email}) {
        EXPECT_TRUE(button->isEnabled());
        EXPECT_DOUBLE_EQ(inside(button, u"providerButtonBackground"_s)->opacity(), 1.0);
    }
    // Only this press is added to the list, so the two made while busy were dropped and not kept
    // for later.
    click(google);
    EXPECT_EQ(controller.calls, (QStringList{u"start"_s, u"google"_s}));
}

} // namespace
