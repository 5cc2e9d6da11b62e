/*
 * Checks how the root state runs update checks and reacts to changes of the application state. A
 * harness supplies hooks that count calls and answer from its fields, so a test sets the offer or
 * the login, drives the state and reads the counters. The hooks hold the harness's address, so it
 * is declared before the state and outlives it.
 */
#include "app/osvara_state.h"
#include "core/platform/app_lifecycle.h"
#include "wait.h"

#include <gtest/gtest.h>

using namespace osvara;
using namespace osvara::core;

namespace {
struct Harness {
    std::optional<app::UpdateOffer> offer;
    int checks = 0;
    int presented = 0;
    bool flag = false;
    // Kept by the harness so that the test decides when the overlay closes; until it is resolved
    // the presentation stays open.
    std::optional<Promise<Done>> pendingPresentation;
    int syncs = 0, refreshes = 0;
    bool loggedIn = false;

    app::OsvaraStateHooks hooks()
    {
        app::OsvaraStateHooks h;
        h.updateAvailable = [this] {
            ++checks;
            return Future<std::optional<app::UpdateOffer>>::ready(offer);
        };
        h.presentUpdate = [this](const app::UpdateOffer &) {
            ++presented;
            // A new promise for each presentation, since the one before may already be resolved.
            pendingPresentation.emplace();
            return pendingPresentation->future();
        };
        h.setUpdateCheckFlag = [this](bool v) { flag = v; };
        h.syncPushRegistration = [this] { ++syncs; };
        h.isLoggedIn = [this] { return loggedIn; };
        h.refreshAgentCatalog = [this] { ++refreshes; };
        return h;
    }
};
} // namespace

TEST(OsvaraState, ForcedOverlayBlocksFurtherChecks)
{
    Harness h;
    h.offer = app::UpdateOffer{QStringLiteral("2.0|true|true"), true};
    app::OsvaraState state(h.hooks());
    state.checkForUpdate();
    test::waitFor([&] { return h.presented == 1; });
    EXPECT_TRUE(state.isPresentingUpdate());
    EXPECT_TRUE(h.flag);
    // A resume during the open overlay must not ask for an offer again: checks and presented stay
    // at 1.
    state.applicationStateChanged(Qt::ApplicationActive);
    QCoreApplication::processEvents();
    EXPECT_EQ(h.checks, 1);
    EXPECT_EQ(h.presented, 1);
    EXPECT_EQ(h.syncs, 1); // push sync still starts
}

TEST(OsvaraState, SameNonForcedOfferIsShownOnce)
{
    Harness h;
    h.offer = app::UpdateOffer{QStringLiteral("1.5|false|true"), false};
    app::OsvaraState state(h.hooks());
    state.checkForUpdate();
    test::waitFor([&] { return h.presented == 1; });
    // Closing the overlay ends the check, which also drops the flag that was raised while it ran.
    h.pendingPresentation->resolve(Done{});
    test::waitFor([&] { return !state.isCheckingForUpdate(); });
    EXPECT_FALSE(h.flag);
    // The second check does ask the hook, so checks reaches 2, but the offer's signature equals
    // the last one shown and presented stays at 1.
    test::await(state.checkForUpdate());
    EXPECT_EQ(h.checks, 2);
    EXPECT_EQ(h.presented, 1);
    EXPECT_EQ(state.lastUpdateSignature().value(), QStringLiteral("1.5|false|true"));
}

TEST(OsvaraState, ResumeRefreshesCatalogOnlyWhenSignedIn)
{
    Harness h;
    app::OsvaraState state(h.hooks());
    state.applicationStateChanged(Qt::ApplicationActive);
    EXPECT_EQ(h.refreshes, 0);
    EXPECT_EQ(h.syncs, 1);
    EXPECT_EQ(h.checks, 1);
    // The first check has to end before the next resume, so that this resume starts a check of its
    // own and the count below can reach 2.
    test::waitFor([&] { return !state.isCheckingForUpdate(); });
    h.loggedIn = true;
    state.applicationStateChanged(Qt::ApplicationActive);
    EXPECT_EQ(h.refreshes, 1);
    // Going inactive starts no check: the 2 below comes from the two resumes alone.
    state.applicationStateChanged(Qt::ApplicationInactive);
    EXPECT_EQ(h.checks, 2);
}

TEST(OsvaraState, TheProcessLifecycleFollowsTheRootView)
{
    auto &lifecycle = osvara::core::AppLifecycle::instance();
    // The lifecycle is shared by the process, so it is put in a known state first; otherwise a
    // state left by another test could change the number of resumes.
    lifecycle.report(Qt::ApplicationActive);
    app::OsvaraState state({});
    int resumes = 0;
    QObject::connect(&lifecycle, &osvara::core::AppLifecycle::resumed, &state, [&] { ++resumes; });
    state.applicationStateChanged(Qt::ApplicationInactive);
    EXPECT_EQ(lifecycle.state(), Qt::ApplicationInactive);
    state.applicationStateChanged(Qt::ApplicationActive);
    EXPECT_EQ(resumes, 1);
    state.dispose();
    state.applicationStateChanged(Qt::ApplicationInactive);
    EXPECT_EQ(lifecycle.state(), Qt::ApplicationActive); // a disposed root view reports nothing
}
