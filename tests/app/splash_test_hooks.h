/*
 * Makes a splash controller factory for root views under test, which captures the clock by
 * reference, so the clock must outlive the splash controllers made from it.
 */
#pragma once
// Root-view hooks whose splash routes through the session and the sign-in navigator on a fake clock.
#include "app/osvara_state.h"
#include "auth/auth_scope.h"
#include "core/service/qentAuth/qent_auth.h"
#include "fake_scheduler.h"

#include <functional>

namespace osvara::test {

inline app::OsvaraStateHooks splashHooks(core::Scheduler &clock, std::function<auth::AuthScope *()> scope)
{
    app::OsvaraStateHooks hooks;
    hooks.newSplash = [&clock, scope](QObject *parent) {
        onboarding::SplashScreenController::Services s;
        s.scheduler = &clock;
        s.isLoggedIn = [] { return session::QentAuth::isLoggeIn(); };
        s.currentUser = [] { return session::QentAuth::curentUser(); };
        s.clearAllTo = [scope](const QString &route) {
            // The scope is asked for at each routing call, so it may be created after these hooks;
            // while it is null, the route is dropped.
            if (auth::AuthScope *authScope = scope())
                authScope->navigator()->clearAllTo(route);
        };
        return new onboarding::SplashScreenController(std::move(s), parent);
    };
    return hooks;
}

} // namespace osvara::test
