// Onboarding as boot leaves it: one setup controller for the process, a splash routing per page
// from the root view's state, and finishing controllers that follow the application's lifecycle.
#include "app/app_main.h"
#include "app/inject_dependency.h"
#include "app/osvara_state.h"
#include "core/locator/service_locator.h"
#include "core/platform/app_lifecycle.h"
#include "core/platform/motion_policy.h"
#include "core/platform/platform_channels.h"
#include "core/storage/qent_memory_cache.h"
#include "core/storage/qent_storage.h"
#include "feature/onboarding/controller/onboarding_finishing_controller.h"
#include "feature/onboarding/controller/onboarding_setup_controller.h"
#include "feature/onboarding/controller/setup/onboarding_setup_screen_controller.h"
#include "wait.h"

#include <QPointer>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace osvara;
using namespace osvara::core;
using namespace Qt::StringLiterals;

TEST(OnboardingWiring, OneSetupControllerASplashPerPageAndFinishingFollowsTheLifecycle)
{
    // Declared first, so the directory is removed last, after the application that uses the
    // database file in it.
    QTemporaryDir dir;
    // The cache and the locator are shared by the whole process, so they are emptied before start
    // or an earlier test's entries would show up here.
    QentMemoryCache::instance().deleteAll();
    locator().reset();
    PlatformChannels channels;
    app::Application application(channels);
    test::await(application.start({dir.filePath(u"kv.sqlite"_s)}));
    ASSERT_FALSE(application.failed()) << application.failure().toStdString();

    auto &setup = locator().get<onboarding::OnboardingSetupController>();
    EXPECT_EQ(&setup, &locator().get<onboarding::OnboardingSetupController>());

    // A QPointer turns null when its object is deleted, which lets the test watch the release
    // without touching a dead controller.
    QPointer<onboarding::SplashScreenController> first = application.state()->newSplash();
    ASSERT_TRUE(first);
    QPointer<onboarding::SplashScreenController> second = application.state()->newSplash();
    ASSERT_TRUE(second);
    EXPECT_NE(first.data(), second.data());
    // Objects passed to deleteLater wait for the event loop, which does not run here. Sending the
    // deferred deletes by hand makes the release visible to the next check.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(first.isNull()); // the previous page's routing is released

    // A setup screen per page, over the one setup controller; the previous one is released.
    QPointer<onboarding::OnboardingSetupScreenControllerBase> screen = application.state()->newSetupScreen();
    ASSERT_TRUE(screen);
    // The base type is what the state returns; the cast proves that boot wired the real controller
    // and not another subclass.
    EXPECT_NE(qobject_cast<onboarding::OnboardingSetupScreenController *>(screen.data()), nullptr);
    QPointer<onboarding::OnboardingSetupScreenControllerBase> nextScreen =
        application.state()->newSetupScreen();
    ASSERT_TRUE(nextScreen);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(screen.isNull());

    // The finishing page is asked of the root view; a later request releases the earlier controller.
    QList<onboarding::OnboardingFinishingController *> requested;
    app::OsvaraState *state = application.state();
    // The state is also the context object, so the connection ends with it and the lambda is not
    // called later with a dead list.
    QObject::connect(state, &app::OsvaraState::finishingPageRequested, state,
                     [&requested](onboarding::OnboardingFinishingController *c) { requested << c; });
    QPointer<onboarding::OnboardingFinishingController> firstPage = app::newFinishingController(state);
    state->showFinishingPage(firstPage);
    QPointer<onboarding::OnboardingFinishingController> secondPage = app::newFinishingController(state);
    state->showFinishingPage(secondPage);
    // Compared before the deferred deletes are sent: afterwards firstPage would be null and no
    // longer match the recorded pointer.
    EXPECT_EQ(requested, (QList<onboarding::OnboardingFinishingController *>{firstPage, secondPage}));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(firstPage.isNull());
    EXPECT_FALSE(secondPage.isNull());

    // This controller hangs on a local owner and is never shown through the state, so the page
    // requests above cannot release it during the lifecycle checks.
    QObject owner;
    auto *finishing = app::newFinishingController(&owner);
    ASSERT_NE(finishing, nullptr);
    EXPECT_FALSE(finishing->state().paused);
    // Reported straight to the process-wide lifecycle, not through the root view, so the
    // controller must be listening to that object itself.
    AppLifecycle::instance().report(Qt::ApplicationInactive);
    EXPECT_TRUE(finishing->state().paused);
    AppLifecycle::instance().report(Qt::ApplicationActive);
    EXPECT_FALSE(finishing->state().paused);
    finishing->contactSupport(); // without a navigator nothing is pushed
    finishing->dispose();

    // The storage is a process-wide instance, so it is closed while its file still exists, before
    // the temporary directory goes at the end of the scope.
    QentStorage::instance().close();
    locator().reset();
}

TEST(OnboardingWiring, TheOneMotionPolicyTakesTheOverrideAndThePagesReadItWhenBuilt)
{
    QTemporaryDir dir;
    QentMemoryCache::instance().deleteAll();
    locator().reset();
    // The variable is set only around start. Since it is unset before the checks, a true value
    // below must have been taken during start and kept in the policy.
    qputenv("OSVARA_REDUCED_MOTION", "1");
    PlatformChannels channels;
    app::Application application(channels);
    test::await(application.start({dir.filePath(u"kv.sqlite"_s)}));
    qunsetenv("OSVARA_REDUCED_MOTION");
    ASSERT_FALSE(application.failed()) << application.failure().toStdString();

    auto &policy = locator().get<MotionPolicy>();
    EXPECT_TRUE(policy.reducedMotion());
    QObject owner;
    EXPECT_TRUE(application.state()->newSplash()->reducedMotion());
    auto *still = app::newFinishingController(&owner);
    EXPECT_TRUE(still->reducedMotion());
    still->dispose();

    // The policy is changed in place, and only controllers built after this line are checked: the
    // new splash and the new finishing controller must both read false, where those built before
    // read true.
    policy.setReducedMotion(false);
    EXPECT_FALSE(application.state()->newSplash()->reducedMotion());
    auto *moving = app::newFinishingController(&owner);
    EXPECT_FALSE(moving->reducedMotion());
    moving->dispose();

    QentStorage::instance().close();
    locator().reset();
}
