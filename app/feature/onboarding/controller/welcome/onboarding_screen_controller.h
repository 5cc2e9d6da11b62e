#pragma once
// OnboardingScreenController: the welcome screen of "/onboarding". It records its analytics without
// the onboarding flow id, follows the social sign-in's busy state, and after a Google sign-in
// sends the user to the setup, or to the workspace once onboarding is completed: the target is
// stored as the last screen first, then replaces every page, but only while the screen is shown. A
// sign-in that ends after dispose still records its events and the last screen. The welcome scene
// plays once at start on the injected scheduler. UI thread only.
#include "core/async/future.h"
#include "core/async/scheduler.h"
#include "core/platform/qent_haptics_feedback.h"
#include "feature/onboarding/controller/art/onboarding_art_motion.h"
#include "feature/onboarding/controller/welcome/onboarding_screen_controller_base.h"

#include <QVariantMap>
#include <functional>

namespace osvara::core {
class MotionPolicy;
}
namespace osvara::session {
class SystemBrowser;
}
namespace osvara::auth {
struct SocialAuthResponse;
}

namespace osvara::onboarding {

class SocialSignInPort;

class OnboardingScreenController : public OnboardingScreenControllerBase {
    Q_OBJECT
public:
    struct Services {
        SocialSignInPort *signIn = nullptr; // outlives the controller
        // An analytics event; this screen always sends includeFlow false.
        std::function<void(const QString &name, const QVariantMap &parameters, bool includeFlow)> track;
        // Fires the route-history event with the route; settles once its listeners have stored it.
        std::function<core::Future<core::Done>(const QString &route)> recordRoute;
        std::function<void(const QString &route)> clearAllTo; // replaces every page
        std::function<void(const QString &route)> to;         // pushes a page
        session::SystemBrowser *browser = nullptr;            // may be null: terms open nowhere
        QString webHost;                                      // the service's public web site
        core::Scheduler *scheduler = nullptr;                 // outlives the controller
        core::QentHapticsFeedback *haptics = nullptr;         // may be null: silent
        const core::MotionPolicy *motion = nullptr;           // may be null: animations on
        std::function<bool()> applicationActive;              // empty: always active
    };

    explicit OnboardingScreenController(Services services, QObject *parent = nullptr);
    ~OnboardingScreenController() override;

    // "/home" for a user whose onboarding is completed, "/onboarding/setup" otherwise (no user
    // included); whether the user is new does not matter.
    static QString targetFor(const auth::SocialAuthResponse &response);
    // "https://" + host + "/terms", or an empty address without a host.
    static QUrl termsUrl(const QString &webHost);

    OnboardingArtMotion *artMotion() const override { return _motion; }
    bool reducedMotion() const override;

    void start() override;
    void dispose() override;
    void continueWithGoogle() override;
    void continueWithEmail() override;
    void openTerms() override;

    bool disposed() const { return _disposed; }

private:
    void syncSignInState();
    void track(const QString &name, const QVariantMap &parameters) const;

    Services _services;
    OnboardingArtMotion *_motion = nullptr;
    bool _started = false;
    bool _disposed = false;
};

} // namespace osvara::onboarding
