// The welcome screen's controller over a fake sign-in and a fake clock: where a Google sign-in
// leads, the order of what it records, the busy state, a sign-in that ends after the screen has
// gone, the e-mail choice, the terms address, and the size rules of the onboarding screens.
#include "auth/social_auth_response.h"
#include "core/platform/motion_policy.h"
#include "core/service/socialAuth/system_browser.h"
#include "fake_scheduler.h"
#include "feature/onboarding/controller/welcome/onboarding_layout_rules.h"
#include "feature/onboarding/controller/welcome/onboarding_screen_controller.h"
#include "feature/onboarding/controller/welcome/social_sign_in_port.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

using namespace osvara;
using namespace osvara::onboarding;
using namespace Qt::StringLiterals;

namespace {

using Reply = std::optional<auth::SocialAuthResponse>;

// Runs one sign-in at a time, as the application's controller does, until the test ends it.
class FakeSignIn : public SocialSignInPort {
public:
    auth::SocialAuthUiState state() const override { return _state; }
    core::Future<Reply> signIn(const QString &provider) override
    {
        // The provider is noted before the busy check, so a refused request also shows up here.
        // That is how the busy test can tell that a second press never reached the sign-in at all:
        // the list still holds one entry.
        asked << provider;
        if (_state.isBusy)
            return core::Future<Reply>::ready(std::nullopt);
        // The busy state is emitted while signIn is still running, so a listening controller hears
        // of it before it holds the future. The promise is replaced because the one from an
        // earlier sign-in has already been resolved.
        setState({true, provider});
        pending = core::Promise<Reply>();
        return pending.future();
    }
    void finish(const Reply &reply)
    {
        // The state goes idle before the reply is delivered, so whatever runs on the reply already
        // finds no sign-in in progress. Swapping the two lines would let the continuation see a
        // busy state.
        setState({});
        pending.resolve(reply);
    }
    // Tests also call this directly to imitate a sign-in started elsewhere with another provider;
    // no promise is involved then.
    void setState(auth::SocialAuthUiState next)
    {
        _state = std::move(next);
        emit stateChanged();
    }

    QStringList asked;
    core::Promise<Reply> pending;

private:
    auth::SocialAuthUiState _state;
};

class FakeBrowser : public session::SystemBrowser {
public:
    bool openUrl(const QUrl &url) override
    {
        // The address is kept whatever the answer is, so a test with opens set to false can still
        // see what was asked for.
        opened << url;
        return opens;
    }
    QList<QUrl> opened;
    bool opens = true;
};

// Runs the text through the real response parser. A text that does not parse fails the test with
// that text shown, and then counts as a sign-in without a reply.
Reply replyFrom(const char *json)
{
    const auto parsed = auth::SocialAuthResponse::fromJson(QJsonDocument::fromJson(json).object());
    EXPECT_TRUE(parsed.hasValue()) << json;
    return parsed.hasValue() ? Reply(parsed.value()) : std::nullopt;
}

// Turns one tracking call into a single comparable line. QVariantMap iterates in key order, so
// auth_provider comes before error_code however the caller filled the map. The flow suffix appears
// only when includeFlow is true; no expected line in this fixture has it, so the comparisons also
// pin that flag to false.
QString line(const QString &name, const QVariantMap &parameters, bool includeFlow)
{
    QStringList pairs;
    for (auto it = parameters.begin(); it != parameters.end(); ++it)
        pairs << it.key() + u'=' + it.value().toString();
    return u"track "_s + name + u" {"_s + pairs.join(u", "_s) + u"}"_s + (includeFlow ? u" flow"_s : u""_s);
}

class WelcomeController : public ::testing::Test {
protected:
    // Builds a controller over the fixture's shared fakes. The services hold pointers to members
    // and lambdas that capture the fixture, so a controller must not outlive it. Calling this
    // twice gives two controllers that see the same sign-in, clock and motion policy.
    std::unique_ptr<OnboardingScreenController> make()
    {
        OnboardingScreenController::Services s;
        s.signIn = &signIn;
        s.track = [this](const QString &name, const QVariantMap &parameters, bool includeFlow) {
            log << line(name, parameters, includeFlow);
        };
        s.recordRoute = [this](const QString &route) {
            log << u"record "_s + route;
            if (!holdRecord)
                return core::Future<core::Done>::ready(core::Done{});
            // A new promise is made for each held call, so record stands for the latest route and
            // a test can hold, release and hold again.
            record = core::Promise<core::Done>();
            return record.future();
        };
        s.clearAllTo = [this](const QString &route) { log << u"clearAllTo "_s + route; };
        s.to = [this](const QString &route) { log << u"to "_s + route; };
        s.browser = &browser;
        s.webHost = u"osvara.example"_s;
        s.scheduler = &clock;
        s.motion = &motion;
        return std::make_unique<OnboardingScreenController>(std::move(s));
    }

    osvara::test::FakeScheduler clock;
    core::MotionPolicy motion;
    FakeSignIn signIn;
    FakeBrowser browser;
    // Tracking, route recording and navigation share one list, which is what lets a test compare
    // the order across these services and not just within one of them.
    QStringList log;
    // While false, recordRoute answers at once and navigation follows directly. When true, the
    // answer waits until the test resolves record, which opens a gap between storing the target
    // and moving to it.
    bool holdRecord = false;
    core::Promise<core::Done> record;
};

struct TargetCase {
    const char *name;
    const char *reply;
    const char *event;
    const char *target;
};

// GoogleTest finds this overload and prints the case name on a failure; without it the struct
// would be shown as raw bytes.
void PrintTo(const TargetCase &c, std::ostream *os)
{
    *os << c.name;
}

class WelcomeTargets : public WelcomeController, public ::testing::WithParamInterface<TargetCase> {};

TEST_P(WelcomeTargets, AGoogleSignInRecordsItsEventsThenTheTargetThenReplacesEveryPage)
{
    const TargetCase &c = GetParam();
    auto controller = make();
    controller->start();
    controller->continueWithGoogle();
    signIn.finish(replyFrom(c.reply));
    const QString target = QString::fromLatin1(c.target);
    // Comparing the whole list checks order and absence together: the view, the start, the outcome
    // event, the stored target, then the navigation, with nothing extra in between.
    EXPECT_EQ(log,
              (QStringList{u"track auth_screen_viewed {}"_s, u"track auth_started {auth_provider=google}"_s,
                           u"track "_s + QString::fromLatin1(c.event) + u" {auth_provider=google}"_s,
                           u"record "_s + target, u"clearAllTo "_s + target}));
    EXPECT_EQ(signIn.asked, QStringList{u"google"_s});
    EXPECT_EQ(controller->state(), OnboardingScreenUiState{});
}

// The event is sign_up only when isNewUser is true; null or missing gives login. The target is
// /home only when onboardingCompleted is the JSON value true, so the string "true" still leads to
// /onboarding/setup. The user is found under data as well as at the top level, and a reply without
// a user is still a successful sign-in.
INSTANTIATE_TEST_SUITE_P(
    Cases, WelcomeTargets,
    ::testing::Values(
        TargetCase{"completedReturning",
                   R"({"isNewUser":false,"data":{"user":{"id":"u","onboardingCompleted":true}}})", "login",
                   "/home"},
        TargetCase{"completedNew", R"({"isNewUser":true,"user":{"id":"u","onboardingCompleted":true}})",
                   "sign_up", "/home"},
        TargetCase{"notCompletedNew", R"({"isNewUser":true,"user":{"id":"u","onboardingCompleted":false}})",
                   "sign_up", "/onboarding/setup"},
        TargetCase{"notCompletedReturning",
                   R"({"isNewUser":false,"user":{"id":"u","onboardingCompleted":false}})", "login",
                   "/onboarding/setup"},
        TargetCase{"flagMissing", R"({"user":{"id":"u","email":"a@b.co"}})", "login", "/onboarding/setup"},
        TargetCase{"flagNotTrue", R"({"isNewUser":null,"user":{"id":"u","onboardingCompleted":"true"}})",
                   "login", "/onboarding/setup"},
        TargetCase{"noUserNew", R"({"isNewUser":true,"data":{"accessToken":"t"}})", "sign_up",
                   "/onboarding/setup"},
        TargetCase{"noUserAtAll", R"({})", "login", "/onboarding/setup"}),
    [](const auto &p) { return std::string(p.param.name); });

TEST_F(WelcomeController, AFailedSignInRecordsItsFailureAndStays)
{
    auto controller = make();
    controller->continueWithGoogle();
    signIn.finish(std::nullopt);
    EXPECT_EQ(log,
              (QStringList{u"track auth_started {auth_provider=google}"_s,
                           u"track auth_failed {auth_provider=google, error_code=cancelled_or_failed}"_s}));
    EXPECT_FALSE(controller->state().busy);
}

TEST_F(WelcomeController, WhileASignInRunsBothChoicesAreBusyAndOnlyGoogleSpins)
{
    auto controller = make();
    int changes = 0;
    QObject::connect(controller.get(), &OnboardingScreenControllerBase::stateChanged, controller.get(),
                     [&] { ++changes; });
    controller->continueWithGoogle();
    // The first flag marks the choices as busy, the second makes the Google button spin. They
    // differ only for a sign-in by another provider, as the last part of this test shows.
    EXPECT_EQ(controller->state(), (OnboardingScreenUiState{true, true}));
    EXPECT_EQ(changes, 1);
    // Emptied after the first press, so that any line from the two refused presses below would
    // stand out.
    log.clear();
    controller->continueWithGoogle();
    controller->continueWithEmail();
    EXPECT_TRUE(log.isEmpty()) << log.join(u'\n').toStdString();
    EXPECT_EQ(signIn.asked.size(), 1);
    signIn.finish(std::nullopt);
    EXPECT_EQ(controller->state(), OnboardingScreenUiState{});
    // One change for the start and one for the end: the refused presses in between emitted none.
    EXPECT_EQ(changes, 2);

    // Another provider's sign-in dims both choices and spins neither.
    signIn.setState({true, u"apple"_s});
    EXPECT_EQ(controller->state(), (OnboardingScreenUiState{true, false}));
    // A controller made while a sign-in runs starts busy.
    auto second = make();
    EXPECT_EQ(second->state(), (OnboardingScreenUiState{true, false}));
}

// Disposing the controller withholds only the navigation. The outcome event and the target route
// are still recorded, because the account is signed in whether or not the screen is there to see
// it.
TEST_F(WelcomeController, ASignInThatEndsAfterTheScreenHasGoneRecordsButNavigatesNowhere)
{
    auto controller = make();
    controller->continueWithGoogle();
    controller->dispose();
    signIn.finish(replyFrom(R"({"isNewUser":true,"user":{"id":"u"}})"));
    EXPECT_EQ(log, (QStringList{u"track auth_started {auth_provider=google}"_s,
                                u"track sign_up {auth_provider=google}"_s, u"record /onboarding/setup"_s}));

    // The controller itself may be gone by then.
    log.clear();
    controller = make();
    controller->continueWithGoogle();
    // Destroys the controller with its sign-in still pending, so the continuation must not depend
    // on the controller being alive. The recorded lines match those of a finished sign-in, minus
    // clearAllTo.
    controller.reset();
    signIn.finish(replyFrom(R"({"user":{"id":"u","onboardingCompleted":true}})"));
    EXPECT_EQ(log, (QStringList{u"track auth_started {auth_provider=google}"_s,
                                u"track login {auth_provider=google}"_s, u"record /home"_s}));
}

TEST_F(WelcomeController, TheTargetReplacesThePagesOnlyOnceStoredAndWhileTheScreenIsShown)
{
    holdRecord = true;
    auto controller = make();
    controller->continueWithGoogle();
    signIn.finish(replyFrom(R"({"user":{"id":"u","onboardingCompleted":true}})"));
    // With the record held, this is the last line: clearAllTo waits for the store to finish and
    // does not run alongside it.
    EXPECT_EQ(log.last(), u"record /home"_s);
    record.resolve(core::Done{});
    EXPECT_EQ(log.last(), u"clearAllTo /home"_s);

    log.clear();
    controller->continueWithGoogle();
    signIn.finish(replyFrom(R"({"user":{"id":"u"}})"));
    controller->dispose(); // left while the listeners store the target
    record.resolve(core::Done{});
    EXPECT_EQ(log.last(), u"record /onboarding/setup"_s);
    controller->continueWithGoogle(); // a disposed screen starts nothing
    // Two sign-ins were asked for before the disposal. The fake notes even refused requests, so a
    // count of two proves that the third press was stopped in the controller.
    EXPECT_EQ(signIn.asked.size(), 2);
}

TEST_F(WelcomeController, StartRecordsTheViewOnceAndPlaysTheWelcomeScene)
{
    auto controller = make();
    controller->start();
    controller->start();
    EXPECT_EQ(log, QStringList{u"track auth_screen_viewed {}"_s});
    EXPECT_TRUE(controller->artMotion()->running());
    // Half of the scene's progress is reached after about 800 ms, and the second advance, to 1700
    // ms in total, passes its end. The value then rests exactly at 1.0.
    clock.advance(800);
    EXPECT_NEAR(controller->artMotion()->value(), 0.5, 0.02);
    clock.advance(900);
    EXPECT_DOUBLE_EQ(controller->artMotion()->value(), 1.0);
    EXPECT_FALSE(controller->artMotion()->running());

    // With animations disabled the scene shows its final frame at once.
    motion.setReducedMotion(true);
    // The policy is shared by pointer, so the change reaches this new controller. Its scene goes
    // straight to 1.0 without the clock moving.
    auto still = make();
    EXPECT_TRUE(still->reducedMotion());
    still->start();
    EXPECT_DOUBLE_EQ(still->artMotion()->value(), 1.0);
    EXPECT_FALSE(still->artMotion()->running());
}

TEST_F(WelcomeController, DisposeStopsTheScene)
{
    auto controller = make();
    controller->start();
    controller->dispose();
    EXPECT_FALSE(controller->artMotion()->running());
    controller->start();
    EXPECT_EQ(log.size(), 1);
}

TEST_F(WelcomeController, EmailRecordsItsStartThenPushesTheEmailPage)
{
    auto controller = make();
    controller->continueWithEmail();
    EXPECT_EQ(log, (QStringList{u"track auth_started {auth_provider=email}"_s, u"to /email-auth"_s}));
    EXPECT_TRUE(signIn.asked.isEmpty());
}

TEST_F(WelcomeController, TermsOpenInTheBrowserWhateverItAnswers)
{
    auto controller = make();
    // Even a browser that refuses leaves no trace: no event is logged, and the next press asks for
    // the same address again.
    browser.opens = false;
    controller->openTerms();
    controller->openTerms();
    EXPECT_EQ(browser.opened, (QList<QUrl>{QUrl(u"https://osvara.example/terms"_s),
                                           QUrl(u"https://osvara.example/terms"_s)}));
    EXPECT_TRUE(log.isEmpty());
}

// The host is trimmed before the address is built, and a host that is empty or only spaces gives
// an empty QUrl instead of an address without a host.
TEST(WelcomeTermsUrl, IsTheWebHostsTermsPathOrNothing)
{
    const struct {
        QString host;
        QUrl url;
    } cases[] = {
        {u"osvara.example"_s, QUrl(u"https://osvara.example/terms"_s)},
        {u"  www.osvara.example "_s, QUrl(u"https://www.osvara.example/terms"_s)},
        {u""_s, QUrl()},
        {u"   "_s, QUrl()},
    };
    for (const auto &c : cases)
        EXPECT_EQ(OnboardingScreenController::termsUrl(c.host), c.url) << c.host.toStdString();
}

// Both limits must be met and both are inclusive: 980 by 650 is wide, while 979 by 900 fails on
// width alone and 980 by 649 on height alone. The compact test looks only at the height and
// excludes its limit, so 719.5 is compact and 720 is not.
TEST(OnboardingLayoutRulesTest, TheWelcomeScreenIsWideFrom980By650AndAWindowCompactBelow720)
{
    const struct {
        double width, height;
        bool wide;
    } spaces[] = {{979, 650, false}, {980, 649, false}, {980, 650, true},  {1440, 900, true},
                  {979, 900, false}, {400, 300, false}, {980.5, 650, true}};
    for (const auto &s : spaces) {
        EXPECT_EQ(OnboardingLayoutRules::isWide(s.width, s.height), s.wide) << s.width << "x" << s.height;
        EXPECT_EQ(OnboardingLayoutRules::brandGap(s.wide), s.wide ? 34 : 28);
        EXPECT_EQ(OnboardingLayoutRules::maxContentWidth(s.wide), s.wide ? 960 : 480);
    }
    const struct {
        double height;
        bool compact;
    } windows[] = {{719, true}, {719.5, true}, {720, false}, {1080, false}, {0, true}};
    for (const auto &w : windows)
        EXPECT_EQ(OnboardingLayoutRules::isCompactWindow(w.height), w.compact) << w.height;
}

} // namespace
