// A new user signs in through both pages against the stand-in backend with the code it issued,
// lands in onboarding, and is still signed in after the application starts again.
#include "auth/auth_scope.h"
#include "auth_test_env.h"
#include "core/events/qent_event.h"
#include "qml_test.h"

#include <QTest>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace osvara;

namespace {

// Wires the pages to a real AuthScope and a running DevServer. The scope's navigator only emits
// signals, so the test itself plays the router and loads the second page by hand.
class SignInFlowTest : public test::QmlTest {
protected:
    void SetUp() override
    {
        QmlTest::SetUp();
        // A fatal failure in SetUp skips the test body, but TearDown still runs; the pointers are
        // then null and resetting them does nothing.
        ASSERT_TRUE(server.start());
        stack = std::make_unique<test::AuthStack>(server.url());
        core::QentEventBus::instance().registerDefaults(stack->env.keychain);
        scope = std::make_unique<auth::AuthScope>(stack->service);
    }
    // Taken down in reverse: the page first, then the scope whose controller it uses, then the
    // stack whose service the scope uses.
    void TearDown() override
    {
        QmlTest::TearDown();
        scope.reset();
        stack.reset();
    }
    void type(const QString &keys)
    {
        for (const QChar c : keys)
            QTest::keyClick(&window(), c.toLatin1());
        QCoreApplication::processEvents();
    }

    test::DevServer server;
    std::unique_ptr<test::AuthStack> stack;
    std::unique_ptr<auth::AuthScope> scope;
};

TEST_F(SignInFlowTest, NewUserSignsInWithTheIssuedCodeAndStaysSignedInAfterARestart)
{
    QStringList moves;
    auth::EmailOtpRouteArgs args;
    QObject::connect(scope->navigator(), &auth::QmlSignInNavigator::codePageRequested, scope.get(),
                     [&](const QString &email, const QString &id, const QDateTime &at) {
                         moves << u"code"_s;
                         // Keeps the challenge as the signal delivered it, since the code page has
                         // to be opened with the same session id.
                         args = {email, {id, at}};
                     });
    QObject::connect(scope->navigator(), &auth::QmlSignInNavigator::clearAllRequested, scope.get(),
                     [&](const QString &route) { moves << route; });
    const QVariantMap pageProperties{
        {u"controller"_s, QVariant::fromValue(scope->emailController())},
        {u"navigator"_s, QVariant::fromValue<auth::SignInNavigator *>(scope->navigator())}};
    ASSERT_TRUE(load("import Osvara.Auth\nEmailAuthPage {}", pageProperties));
    ASSERT_TRUE(test::waitFor([&] { return find<QQuickItem>(u"email-auth-field"_s)->hasActiveFocus(); }));
    type(u"First.User@Example.com"_s);
    QTest::keyClick(&window(), Qt::Key_Return);
    // The longer limit allows for real HTTP requests to the server.
    ASSERT_TRUE(test::waitFor([&] { return moves == QStringList{u"code"_s}; }, 10000));
    EXPECT_EQ(args.email, u"first.user@example.com"_s);

    // The copy keeps controller and navigator, so both pages work on the same ones, as in one
    // continuous sign-in.
    QVariantMap codeProperties = pageProperties;
    codeProperties.insert(u"email"_s, args.email);
    codeProperties.insert(u"otpSessionId"_s, args.challenge.otpSessionId);
    codeProperties.insert(u"resendAvailableAt"_s, args.challenge.resendAvailableAt);
    ASSERT_TRUE(load("import Osvara.Auth\nEmailOtpPage {}", codeProperties));
    ASSERT_TRUE(
        test::waitFor([&] { return find<QQuickItem>(u"email-otp-hidden-field"_s)->hasActiveFocus(); }));
    // The issued code is read from the server's control address in place of a mailbox. Typing its
    // last digit submits it, so no Return follows.
    type(server.get(u"/__control/auth/otp?email="_s + args.email).value(u"code"_s).toString());
    ASSERT_TRUE(test::waitFor([&] { return moves.size() == 2; }, 10000));
    EXPECT_EQ(moves.last(), u"/onboarding/setup"_s);
    EXPECT_TRUE(session::QentAuth::isLoggeIn());

    // Quit and start again: storage reopened, memory gone, the keychain kept.
    const QString path = core::QentStorage::instance().path();
    core::QentStorage::instance().close();
    // With the memory cache emptied, the signed-in state can only come back from what was kept in
    // storage and the keychain.
    core::QentMemoryCache::instance().deleteAll();
    ASSERT_TRUE(core::QentStorage::instance().initializeDataBase(path).hasValue());
    // This event refills the cache, so it has to finish before the checks below read from it.
    test::settle(core::eventOn(core::QentEventType::SyncToQentCache));
    EXPECT_TRUE(session::QentAuth::isLoggeIn());
    ASSERT_TRUE(session::QentAuth::token().has_value());
    // A request to the backend shows that the restored token is still accepted, not merely
    // present.
    const auto me = test::settle(stack->client.get(u"/users/me"_s));
    ASSERT_TRUE(me.hasValue());
    EXPECT_EQ(me->data.toObject().value(u"data"_s).toObject().value(u"email"_s).toString(), args.email);
    EXPECT_EQ(core::QentStorage::instance().read(core::kScreenStorageKey), u"/onboarding/setup"_s);
}

} // namespace
