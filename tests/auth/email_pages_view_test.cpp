// The e-mail sign-in pages, offscreen, through the real module, with a scripted REST service:
// keyboard-only use, texts, the local check, the one auto-submit, the countdown and where the
// signed-in user lands.
#include "auth/email_auth_controller.h"
#include "auth/email_otp_page_logic.h"
#include "auth/sign_in_navigator.h"
#include "core/events/qent_event.h"
#include "core/theme/color_tokens.h"
#include "core/theme/qent_theme_manager.h"
#include "qml_test.h"
#include "session_env.h"
#include "theme_pixels.h"
#include "wait.h"

#include <QDir>
#include <QQmlEngineExtensionPlugin>
#include <QTest>
#include <gtest/gtest.h>

// Drives the two e-mail pages with key events and checks what leaves them at either end. Keys
// reach the focused QML item, the page calls a real EmailAuthController, and that controller talks
// to ScriptedAuthService, which logs each request and answers it. Results come back as texts and
// item states on the page, or as strings in RecordingNavigator. Storage, event bus and theme
// manager are process-wide singletons, so the fixtures set them up before a page is loaded. Tests
// wait for focus before typing, because keys are sent to the window and not to a named field.
Q_IMPORT_QML_PLUGIN(Osvara_AuthPlugin)
Q_IMPORT_QML_PLUGIN(Osvara_SharedPlugin)

using namespace Qt::StringLiterals;
using namespace osvara;
using auth::AuthCallResult;

namespace {

core::ServerResponse envelope(const QJsonObject &json)
{
    // value() takes for granted that the JSON parses, so a scripted answer has to carry a form
    // ServerResponse accepts.
    return core::ServerResponse::fromJson(json).value();
}

// Code requests and wrong codes are answered at once with ready futures. The right code, 123456,
// gets a future that stays open until answerVerify, which lets a test look at the page while the
// check is still running.
class ScriptedAuthService : public auth::AuthNetworkService {
public:
    ScriptedAuthService() : AuthNetworkService(nullptr) {}
    core::Future<AuthCallResult> requestEmailOtp(const QString &email) override
    {
        // Logged before the answer is built, because the session id is made from the list's size:
        // the first request gets otp-1, the second otp-2.
        requested << email;
        return core::Future<AuthCallResult>::ready(std::optional<core::ServerResponse>(
            envelope({{u"statusCode"_s, 200},
                      {u"data"_s,
                       QJsonObject{{u"otpSessionId"_s, u"otp-%1"_s.arg(requested.size())},
                                   {u"expiresAt"_s, u"2099-01-01T00:00:00Z"_s},
                                   {u"resendAvailableAt"_s,
                                    QDateTime::currentDateTimeUtc().addSecs(30).toString(Qt::ISODate)}}}})));
    }
    core::Future<AuthCallResult> verifyEmailOtp(const QString &, const QString &otpSessionId,
                                                const QString &code) override
    {
        // Wrong codes are logged too, so the list's size counts every submission, and an entry
        // such as 123456/otp-1 shows which challenge it was sent for.
        verified << code + u'/' + otpSessionId;
        if (code != u"123456"_s)
            return core::Future<AuthCallResult>::ready(std::optional<core::ServerResponse>(
                envelope({{u"statusCode"_s, 400},
                          {u"message"_s, u"That code is not correct. Check it and try again."_s}})));
        // The caller is left waiting here; nothing more happens until the test resolves the
        // promise.
        return pendingVerify.future();
    }
    // The flag travels in the user object and decides the landing page: with false, the tests
    // expect /onboarding/setup.
    void answerVerify(bool onboardingCompleted)
    {
        pendingVerify.resolve(std::optional<core::ServerResponse>(
            envelope({{u"statusCode"_s, 200},
                      {u"data"_s,
                       QJsonObject{{u"user"_s, QJsonObject{{u"id"_s, u"u1"_s},
                                                           {u"onboardingCompleted"_s, onboardingCompleted}}},
                                   {u"accessToken"_s, u"a"_s},
                                   {u"refreshToken"_s, u"r"_s}}}})));
    }
    QStringList requested;
    QStringList verified;
    core::Promise<AuthCallResult> pendingVerify;
};

// Turns each navigation into one string, in call order. Comparing the whole list with a single
// expected entry therefore also proves that no other navigation took place.
class RecordingNavigator : public auth::SignInNavigator {
public:
    void back() override { calls << u"back"_s; }
    void openCodePage(const auth::EmailOtpRouteArgs &args) override
    {
        calls << u"code:"_s + args.email + u':' + args.challenge.otpSessionId;
    }
    void clearAllTo(const QString &route) override { calls << u"clearAllTo:"_s + route; }
    QStringList calls;
};

class EmailPagesViewTest : public test::QmlTest {
protected:
    // The environment comes before the event handlers because they are registered with its
    // keychain, and the service before the controller that is built on it.
    void SetUp() override
    {
        QmlTest::SetUp();
        env = std::make_unique<test::SessionEnv>();
        core::QentEventBus::instance().registerDefaults(env->keychain);
        service = std::make_shared<ScriptedAuthService>();
        controller = std::make_unique<auth::EmailAuthController>(service);
    }
    // The page was given raw pointers to the controller, so the base is torn down while the
    // controller still exists. The environment goes last, after everything that was set up on it.
    void TearDown() override
    {
        QmlTest::TearDown();
        controller.reset();
        env.reset();
    }
    QQuickItem *loadEmailPage()
    {
        // A QVariant remembers the exact pointer type it was made from. The cast stores the
        // interface type that the page is given, not RecordingNavigator.
        return load(
            "import Osvara.Auth\nEmailAuthPage {}",
            {{u"controller"_s, QVariant::fromValue(controller.get())},
             {u"navigator"_s, QVariant::fromValue(static_cast<auth::SignInNavigator *>(&navigator))}});
    }
    // The resend time sets the state of the resend link: a future time starts the page in its
    // countdown, a past one shows the plain "Resend code".
    QQuickItem *loadCodePage(const QDateTime &resendAt)
    {
        return load("import Osvara.Auth\nEmailOtpPage {}",
                    {{u"controller"_s, QVariant::fromValue(controller.get())},
                     {u"navigator"_s, QVariant::fromValue(static_cast<auth::SignInNavigator *>(&navigator))},
                     {u"email"_s, u"ada@example.com"_s},
                     {u"otpSessionId"_s, u"otp-1"_s},
                     {u"resendAvailableAt"_s, resendAt}});
    }
    QString text(const QString &name) { return find<QQuickItem>(name)->property("text").toString(); }
    void type(const QString &keys)
    {
        // toLatin1 turns a character outside Latin-1 into zero, so this helper suits plain ASCII
        // input. Each key goes to whichever item has the focus at that moment.
        for (const QChar c : keys)
            QTest::keyClick(&window(), c.toLatin1());
        QCoreApplication::processEvents();
    }

    std::unique_ptr<test::SessionEnv> env;
    std::shared_ptr<ScriptedAuthService> service;
    std::unique_ptr<auth::EmailAuthController> controller;
    RecordingNavigator navigator;
};

TEST_F(EmailPagesViewTest, EmailPageByKeyboardTrimsLowerCasesAndOpensTheCodePage)
{
    ASSERT_TRUE(loadEmailPage());
    EXPECT_EQ(text(u"email-auth-title"_s), u"Continue with email"_s);
    auto *field = find<QQuickItem>(u"email-auth-field"_s);
    // The page is expected to take the focus by itself; the test never clicks the field. Keys sent
    // earlier would not land in it.
    ASSERT_TRUE(test::waitFor([&] { return field->hasActiveFocus(); }));
    type(u"  Ada@Example.COM "_s);
    QTest::keyClick(&window(), Qt::Key_Return);
    ASSERT_TRUE(test::waitFor([&] { return !navigator.calls.isEmpty(); }));
    EXPECT_EQ(service->requested, QStringList{u"ada@example.com"_s});
    EXPECT_EQ(navigator.calls, QStringList{u"code:ada@example.com:otp-1"_s});
}

TEST_F(EmailPagesViewTest, MalformedAddressesAreRefusedLocally)
{
    ASSERT_TRUE(loadEmailPage());
    auto *field = find<QQuickItem>(u"email-auth-field"_s);
    ASSERT_TRUE(test::waitFor([&] { return field->hasActiveFocus(); }));
    // One address for each kind of mistake: a domain without a dot, a space inside the name, and
    // two at signs.
    for (const QString &bad : {u"ada@example"_s, u"a da@example.com"_s, u"a@b@example.com"_s}) {
        // Setting the property replaces the former address; typed keys would be added to it.
        field->setProperty("text", bad);
        QTest::keyClick(&window(), Qt::Key_Return);
        QCoreApplication::processEvents();
        EXPECT_EQ(text(u"email-auth-error"_s), u"Enter a valid email address."_s) << bad.toStdString();
        // The focus stays in the field, so the user can correct the address without reaching for
        // the mouse.
        EXPECT_TRUE(field->hasActiveFocus());
    }
    // No request was logged for any of the three, so the check runs before the network is used.
    EXPECT_TRUE(service->requested.isEmpty());
    type(u"x"_s); // typing clears the message
    EXPECT_FALSE(find<QQuickItem>(u"email-auth-error"_s)->isVisible());
}

TEST_F(EmailPagesViewTest, SixthDigitSubmitsOnceAndANewUserLandsInOnboarding)
{
    ASSERT_TRUE(loadCodePage(QDateTime::currentDateTimeUtc().addSecs(90)));
    EXPECT_EQ(text(u"email-otp-title"_s), u"Check your email"_s);
    // The resend time is 90 seconds away but the label starts at 00:30, since the countdown is
    // capped at 30 seconds.
    EXPECT_EQ(text(u"email-otp-resend"_s), u"Resend code in 00:30"_s);
    auto *verifyButton = find<QQuickItem>(u"email-otp-verify"_s);
    ASSERT_TRUE(
        test::waitFor([&] { return find<QQuickItem>(u"email-otp-hidden-field"_s)->hasActiveFocus(); }));
    type(u"12345"_s);
    // Five digits leave the button disabled; the sixth completes the code and submits it without a
    // key press on the button.
    EXPECT_FALSE(verifyButton->isEnabled());
    type(u"6"_s);
    ASSERT_TRUE(test::waitFor([&] { return service->verified.size() == 1; }));
    QTest::keyClick(&window(), Qt::Key_Return); // "Verify" while the auto-submit runs does nothing
    // The condition never holds, so this wait runs to its limit and keeps the event loop turning.
    // A second submission would have time to show up in the list before it is compared.
    test::waitFor([] { return false; }, 50);
    EXPECT_EQ(service->verified, QStringList{u"123456/otp-1"_s});
    service->answerVerify(false);
    ASSERT_TRUE(test::waitFor([&] { return !navigator.calls.isEmpty(); }));
    EXPECT_EQ(navigator.calls, QStringList{u"clearAllTo:/onboarding/setup"_s});
    // The landing route is also written to storage, not only passed to the navigator, so it can be
    // read back after a restart.
    EXPECT_EQ(core::QentStorage::instance().read(core::kScreenStorageKey), u"/onboarding/setup"_s);
    EXPECT_TRUE(session::QentAuth::isLoggeIn());
}

TEST_F(EmailPagesViewTest, VerifyShowsItsSpinnerWhileTheCodeIsChecked)
{
    ASSERT_TRUE(loadCodePage(QDateTime::currentDateTimeUtc().addSecs(90)));
    ASSERT_TRUE(
        test::waitFor([&] { return find<QQuickItem>(u"email-otp-hidden-field"_s)->hasActiveFocus(); }));
    auto *spinner = find<QQuickItem>(u"authButtonSpinner"_s);
    ASSERT_NE(spinner, nullptr);
    // The spinner exists from the start and is only hidden, so the pointer found here stays useful
    // for the later checks.
    EXPECT_FALSE(spinner->isVisible());
    type(u"123456"_s);
    ASSERT_TRUE(test::waitFor([&] { return service->verified.size() == 1; }));
    ASSERT_TRUE(test::waitFor([&] { return spinner->isVisible(); }));
    auto *verifyButton = find<QQuickItem>(u"email-otp-verify"_s);
    // Ties the spinner to the verify button, so one shown elsewhere on the page would not pass.
    EXPECT_TRUE(verifyButton->isAncestorOf(spinner));
    EXPECT_EQ(spinner->width(), 20);
    // The picture once the page's entry fade has ended.
    test::waitFor([&] {
        // An item's opacity property holds only its own value. What is seen is the product up the
        // parent chain: an opaque spinner in a page at 0.5 is drawn at 0.5.
        qreal opacity = 1;
        for (QQuickItem *item = spinner; item; item = item->parentItem())
            opacity *= item->opacity();
        return opacity > 0.99;
    });
    // The path is relative to the working directory, and mkpath also succeeds when the folder is
    // already there.
    QDir().mkpath(u"screenshots"_s);
    screenshot(u"screenshots/verify_busy.png"_s);
    service->answerVerify(true);
    // The spinner goes away once the answer is in, which shows that the busy state ends with the
    // request.
    ASSERT_TRUE(test::waitFor([&] { return !spinner->isVisible(); }));
}

TEST_F(EmailPagesViewTest, CodePagePushedOntoAStackTakesTheFocus)
{
    // Focus taken while the page is being pushed is lost to the stack's own focus handling.
    QQuickItem *root = load(R"(
import QtQuick
import QtQuick.Controls.Basic
import Osvara.Auth
StackView {
    id: stack
    focus: true
    initialItem: Item {}
    Component { id: codePage; EmailOtpPage {} }
    function open(properties) { stack.push(codePage, properties) }
})");
    ASSERT_TRUE(root);
    // The properties go along with the push, so the page has its controller and navigator from its
    // creation.
    const QVariantMap properties{
        {u"controller"_s, QVariant::fromValue(controller.get())},
        {u"navigator"_s, QVariant::fromValue(static_cast<auth::SignInNavigator *>(&navigator))},
        {u"email"_s, u"ada@example.com"_s},
        {u"otpSessionId"_s, u"otp-1"_s},
        {u"resendAvailableAt"_s, QDateTime::currentDateTimeUtc().addSecs(30)}};
    // A QML function with untyped parameters takes QVariant arguments, so the map is wrapped in
    // one; a bare QVariantMap would not match its signature.
    QMetaObject::invokeMethod(root, "open", Q_ARG(QVariant, QVariant(properties)));
    // The field is looked up again on each pass, because the page is created by the push and may
    // not exist on the first one.
    ASSERT_TRUE(test::waitFor([&] {
        auto *field = root->findChild<QQuickItem *>(u"email-otp-hidden-field"_s);
        return field && field->hasActiveFocus();
    }));
}

TEST_F(EmailPagesViewTest, PastedCodeKeepsDigitsAndAWrongCodeShowsTheMessage)
{
    // A resend time in the past leaves nothing to count, so the label has no clock.
    ASSERT_TRUE(loadCodePage(QDateTime::currentDateTimeUtc().addSecs(-5)));
    EXPECT_EQ(text(u"email-otp-resend"_s), u"Resend code"_s);
    auto *field = find<QQuickItem>(u"email-otp-hidden-field"_s);
    ASSERT_TRUE(test::waitFor([&] { return field->hasActiveFocus(); }));
    // The dash, the space and the x are dropped, which leaves 6, 5, 4, 3, 2, 1 as the code. The 9
    // comes after the sixth digit and neither changes the field nor submits again.
    type(u"65-43 21x9"_s);
    ASSERT_TRUE(test::waitFor([&] { return service->verified.size() == 1; }))
        << field->property("text").toString().toStdString();
    ASSERT_TRUE(test::waitFor([&] { return service->verified.size() == 1; }));
    EXPECT_EQ(service->verified.first(), u"654321/otp-1"_s);
    EXPECT_EQ(field->property("text").toString(), u"654321"_s);
    ASSERT_TRUE(test::waitFor([&] { return find<QQuickItem>(u"email-otp-error"_s)->isVisible(); }));
    EXPECT_EQ(text(u"email-otp-error"_s), u"That code is not correct. Check it and try again."_s);
    // Correcting the code clears the message and submits again.
    QTest::keyClick(&window(), Qt::Key_Backspace);
    QCoreApplication::processEvents();
    EXPECT_FALSE(find<QQuickItem>(u"email-otp-error"_s)->isVisible());
    // The backspace left 65432, so this digit makes the code complete again. The same code is sent
    // a second time: submission follows completion, not a change of value.
    type(u"1"_s);
    ASSERT_TRUE(test::waitFor([&] { return service->verified.size() == 2; }));
    // Two refused codes moved the user nowhere.
    EXPECT_TRUE(navigator.calls.isEmpty());
}

TEST_F(EmailPagesViewTest, ResendRestartsTheChallengeAndChangeEmailGoesBack)
{
    ASSERT_TRUE(loadCodePage(QDateTime::currentDateTimeUtc().addSecs(-1)));
    // Emits the button's clicked signal directly, so the test does not depend on where the link is
    // laid out.
    QMetaObject::invokeMethod(find<QQuickItem>(u"email-otp-resend"_s), "clicked");
    ASSERT_TRUE(test::waitFor([&] { return service->requested.size() == 1; }));
    // Only the start of the label is compared, because the seconds are already running down from
    // the 30 that the service grants.
    ASSERT_TRUE(
        test::waitFor([&] { return text(u"email-otp-resend"_s).startsWith(u"Resend code in 00:"_s); }));
    auto *logic = find<QQuickItem>(u"email-otp-resend"_s); // the label counts down from the new challenge
    EXPECT_FALSE(logic->isEnabled());
    QMetaObject::invokeMethod(find<QQuickItem>(u"email-otp-change-email"_s), "clicked");
    // The exact list shows that asking for a new code caused no navigation; only the change of
    // address did.
    EXPECT_EQ(navigator.calls, QStringList{u"back"_s});
}

TEST(EmailOtpLogicTest, MaskingAndCountdown)
{
    using L = auth::EmailOtpPageLogic;
    // Two characters of a three-letter name stay readable. The shorter names below keep one, so
    // "ab" is not shown in full.
    EXPECT_EQ(L::maskEmail(u"ada@example.com"_s), u"ad•••@example.com"_s);
    EXPECT_EQ(L::maskEmail(u"ab@example.com"_s), u"a•••@example.com"_s);
    EXPECT_EQ(L::maskEmail(u"a@example.com"_s), u"a•••@example.com"_s);
    // Text without exactly one at sign is not taken for an address and comes back unchanged, as
    // does a@b@c below.
    EXPECT_EQ(L::maskEmail(u"no-at-sign"_s), u"no-at-sign"_s);
    EXPECT_EQ(L::maskEmail(u"a@b@c"_s), u"a@b@c"_s);
    const QDateTime now = QDateTime::currentDateTimeUtc();
    // The three cases cover both ends and the rounding: 90 seconds are cut to 30, 12.9 seconds
    // count as 12, and a time already past gives 0 instead of a negative number.
    EXPECT_EQ(L::secondsUntil(now.addSecs(90), now), 30);
    EXPECT_EQ(L::secondsUntil(now.addMSecs(12900), now), 12);
    EXPECT_EQ(L::secondsUntil(now.addSecs(-3), now), 0);
    // The input holds seven digits; the first six are kept and the 7 is dropped.
    EXPECT_EQ(L::digitsOnly(u"1 2-3a4567"_s), u"123456"_s);
}

// The sign-in page in the light and the dark theme, under the real theme wrapper: its ground, the
// field's surface and the title's strongest pixel are the theme's tokens and stand apart.
class EmailPageThemes : public EmailPagesViewTest, public ::testing::WithParamInterface<bool> {
protected:
    // The theme manager outlives the fixture, so it is reset here to keep this theme from reaching
    // the next test.
    void TearDown() override
    {
        EmailPagesViewTest::TearDown();
        core::QentThemeManager::instance().resetForTest();
    }
};

TEST_P(EmailPageThemes, WearTheThemesTokens)
{
    const bool dark = GetParam();
    // The reset comes before the mode is stored, so that the wrapper picks up the stored mode and
    // not one left in the manager.
    core::QentThemeManager::instance().resetForTest();
    test::storeThemeMode(dark);
    QQuickItem *root = load(
        "import Osvara.Auth\nimport Osvara.Shared\nQentThemeModeWrapper { id: root\n"
        "required property EmailAuthController controller\n"
        "required property SignInNavigator navigator\n"
        "EmailAuthPage { anchors.fill: parent; controller: root.controller; navigator: root.navigator } }",
        {{u"controller"_s, QVariant::fromValue(controller.get())},
         {u"navigator"_s, QVariant::fromValue(static_cast<auth::SignInNavigator *>(&navigator))}},
        {430, 700});
    ASSERT_TRUE(root);
    // Both conditions are needed: before loading has finished, the dark property could match by
    // its default alone.
    ASSERT_TRUE(test::waitFor(
        [&] { return root->property("loaded").toBool() && root->property("dark").toBool() == dark; }));
    auto *title = find<QQuickItem>(u"email-auth-title"_s);
    auto *field = find<QQuickItem>(u"email-auth-field"_s);
    auto *canvas = find<QQuickItem>(u"email-auth-background"_s);
    ASSERT_TRUE(title && field && canvas);
    const core::ColorTokens &tokens = core::ColorTokens::of(dark);
    EXPECT_EQ(canvas->property("color").value<QColor>(), tokens.neutral6);
    // The entry fades and lifts the controls in together; the picture is taken once it has ended.
    ASSERT_TRUE(test::waitFor([&] {
        // Full opacity is required here, because a half-faded control would blend with the ground
        // and spoil the pixel comparisons.
        qreal opacity = 1;
        for (QQuickItem *i = title; i; i = i->parentItem())
            opacity *= i->opacity();
        return opacity == 1;
    }));
    const QImage frame = window().grabWindow();
    // Four pixels in from the lower left corner, a spot away from the controls, shows the bare
    // ground.
    const QColor ground = test::pixelOf(frame, canvas, {4, canvas->height() - 4});
    EXPECT_EQ(ground, tokens.neutral6) << ground.name().toStdString();
    const QColor fieldPixel = test::pixelOf(frame, field, {4, field->height() / 2});
    EXPECT_LE(test::channelDistance(fieldPixel, tokens.neutral10b), 1) << fieldPixel.name().toStdString();
    // Glyph edges are blended with the ground, so even the strongest pixel of the title may miss
    // the token; hence the wide tolerance of 48 against 1 for the flat field.
    const QColor ink = test::strongestInk(frame, title, ground);
    EXPECT_LE(test::channelDistance(ink, tokens.neutral96), 48) << ink.name().toStdString();
    EXPECT_GE(test::contrast(ink, ground), 7.0) << ink.name().toStdString();
    // Lightness runs from 0 to 255, so 128 splits it in the middle. This catches light and dark
    // tokens being swapped, which the comparisons with the tokens alone would not.
    EXPECT_EQ(ground.lightness() < 128, dark);
    EXPECT_EQ(fieldPixel.lightness() < 128, dark);
    QDir().mkpath(u"theme_fixtures"_s);
    EXPECT_TRUE(
        screenshot(dark ? u"theme_fixtures/sign_in_dark.png"_s : u"theme_fixtures/sign_in_light.png"_s));
}

// The returned word becomes the end of the test's name, so a failure reads as dark or light and
// not as an index.
INSTANTIATE_TEST_SUITE_P(Themes, EmailPageThemes, ::testing::Values(false, true), [](const auto &entry) {
    return entry.param ? std::string("dark") : std::string("light");
});

} // namespace
