/*
 * Builds the root view's hooks so that tests can open the onboarding pages without real services.
 * The splash hooks are the starting point, and the factories for the welcome and setup screens are
 * then set on them. Each factory makes a new controller under the parent it is given, with the
 * shared clock as its scheduler or motion source. The clock is held by reference, so it has to
 * outlive the hooks and the controllers made from them.
 */
#pragma once
// Root-view hooks with the onboarding pages: the splash of splashHooks, a welcome screen whose
// controller is the application's over a sign-in that never finishes and the sign-in navigator,
// and a setup screen over a fake that records its start and dispose.
#include "feature/onboarding/controller/setup/onboarding_setup_screen_controller_base.h"
#include "feature/onboarding/controller/welcome/onboarding_screen_controller.h"
#include "feature/onboarding/controller/welcome/social_sign_in_port.h"
#include "splash_test_hooks.h"

namespace osvara::test {

class IdleSignIn : public onboarding::SocialSignInPort {
public:
    using SocialSignInPort::SocialSignInPort;
    auth::SocialAuthUiState state() const override { return {}; }
    core::Future<std::optional<auth::SocialAuthResponse>> signIn(const QString &) override
    {
        // Nothing keeps the promise, so no one can resolve it and no sign-in result ever moves the
        // test off the welcome screen.
        return core::Promise<std::optional<auth::SocialAuthResponse>>().future();
    }
};

class FakeSetupScreen : public onboarding::OnboardingSetupScreenControllerBase {
public:
    // The motion object is a child of this controller, so it is deleted with it and needs no
    // destructor here.
    FakeSetupScreen(core::Scheduler &clock, QObject *parent)
        : OnboardingSetupScreenControllerBase(parent),
          _motion(new onboarding::OnboardingArtMotion({&clock, nullptr, nullptr, {}}, this))
    {}
    onboarding::OnboardingArtMotion *artMotion() const override { return _motion; }
    bool reducedMotion() const override { return false; }
    void start() override { ++starts; }
    void dispose() override { ++disposes; }
    void continuePressed(int) override {}
    bool backRequested() override { return true; }
    void unsurePressed() override {}
    void selectCount(int) override {}
    void selectSpend(int) override {}
    void commitSpend(int) override {}
    void selectChoice(const QString &) override {}
    void setNameText(const QString &) override {}
    void submitName() override {}
    void setTimezoneText(const QString &) override {}
    void chooseTimezone(const QString &) override {}

    int starts = 0;
    int disposes = 0;

private:
    onboarding::OnboardingArtMotion *_motion;
};

inline app::OsvaraStateHooks onboardingHooks(core::Scheduler &clock, std::function<auth::AuthScope *()> scope)
{
    app::OsvaraStateHooks hooks = splashHooks(clock, scope);
    hooks.newWelcome = [&clock, scope](QObject *parent) -> onboarding::OnboardingScreenControllerBase * {
        onboarding::OnboardingScreenController::Services s;
        auto *signIn = new IdleSignIn;
        s.signIn = signIn;
        s.scheduler = &clock;
        // The scope is asked for at each call, not once when the hook is made, so the hooks can be
        // built before the scope exists. A null scope turns the move into a no-op.
        s.clearAllTo = [scope](const QString &route) {
            if (auth::AuthScope *authScope = scope())
                authScope->navigator()->clearAllTo(route);
        };
        s.to = [scope](const QString &route) {
            if (auth::AuthScope *authScope = scope())
                authScope->navigator()->openPage(route);
        };
        auto *welcome = new onboarding::OnboardingScreenController(std::move(s), parent);
        // The services need the sign-in before the controller exists, so it starts without a
        // parent and is adopted here. Without this line it would outlive the welcome screen and
        // leak.
        signIn->setParent(welcome);
        return welcome;
    };
    hooks.newSetupScreen = [&clock](QObject *parent) -> onboarding::OnboardingSetupScreenControllerBase * {
        return new FakeSetupScreen(clock, parent);
    };
    return hooks;
}

} // namespace osvara::test
