/*
 * Runs the welcome screen's sign-in choices and reports them to analytics. Google sign-in goes
 * through the sign-in port, whose state is mirrored into the screen's own; a reply is tracked, its
 * route recorded, and only then are the pages replaced. Email sign-in just opens its own page.
 * Once disposed, the controller starts nothing new and no longer navigates, though a late Google
 * reply is still tracked and its route recorded.
 */
#include "feature/onboarding/controller/welcome/onboarding_screen_controller.h"

#include "auth/social_auth_response.h"
#include "core/platform/motion_policy.h"
#include "core/routes/route_keys.h"
#include "core/service/socialAuth/system_browser.h"
#include "feature/onboarding/controller/welcome/social_sign_in_port.h"

#include <QPointer>

using namespace Qt::StringLiterals;

namespace osvara::onboarding {
namespace {
const QString kGoogle = u"google"_s;
const QString kProvider = u"auth_provider"_s;
} // namespace

OnboardingScreenController::OnboardingScreenController(Services services, QObject *parent)
    : OnboardingScreenControllerBase(parent), _services(std::move(services))
{
    // Owned through the parent, so it still exists when the destructor calls dispose() and stops
    // it.
    _motion = new OnboardingArtMotion(
        {_services.scheduler, _services.haptics, _services.motion, _services.applicationActive}, this);
    if (_services.signIn) {
        connect(_services.signIn, &SocialSignInPort::stateChanged, this,
                &OnboardingScreenController::syncSignInState);
        // The signal reports only later changes, so the port's present state is read once here; a
        // sign-in already running then shows as busy from the start.
        syncSignInState();
    }
    if (_services.motion)
        connect(_services.motion, &core::MotionPolicy::reducedMotionChanged, this,
                &OnboardingScreenControllerBase::reducedMotionChanged);
}

OnboardingScreenController::~OnboardingScreenController()
{
    dispose();
}

QString OnboardingScreenController::targetFor(const auth::SocialAuthResponse &response)
{
    // A reply without a user is treated as onboarding not completed and leads to the setup.
    return response.user && response.user->onboardingCompleted ? core::routes::home
                                                               : core::routes::onboardingSetup;
}

QUrl OnboardingScreenController::termsUrl(const QString &webHost)
{
    const QString host = webHost.trimmed();
    if (host.isEmpty())
        return {};
    const QUrl url(u"https://"_s + host + u"/terms"_s);
    // An empty result means there is no page to open; openTerms() checks for that before it calls
    // the browser.
    return url.isValid() && !url.host().isEmpty() ? url : QUrl();
}

bool OnboardingScreenController::reducedMotion() const
{
    return _services.motion && _services.motion->reducedMotion();
}

void OnboardingScreenController::track(const QString &name, const QVariantMap &parameters) const
{
    if (_services.track)
        _services.track(name, parameters, false);
}

void OnboardingScreenController::syncSignInState()
{
    const auth::SocialAuthUiState social = _services.signIn->state();
    // The second value is true only while the running sign-in is Google's, so another provider's
    // sign-in sets busy alone.
    setState({social.isBusy, social.isBusy && social.provider == kGoogle});
}

void OnboardingScreenController::start()
{
    // The view event is sent and the welcome motion played at most once, however often the page
    // calls start().
    if (_started || _disposed)
        return;
    _started = true;
    track(u"auth_screen_viewed"_s, {});
    _motion->playWelcome();
}

void OnboardingScreenController::dispose()
{
    if (_disposed)
        return;
    _disposed = true;
    _motion->stop();
}

void OnboardingScreenController::continueWithGoogle()
{
    // The busy check keeps a second press from starting another sign-in while one is running.
    if (_disposed || state().busy || !_services.signIn)
        return;
    track(u"auth_started"_s, {{kProvider, kGoogle}});
    // The reply may come after the screen and its controller are gone: what follows holds the
    // services by value and navigates only through a controller still shown.
    const auto trackEvent = _services.track;
    const auto recordRoute = _services.recordRoute;
    const auto clearAllTo = _services.clearAllTo;
    QPointer<OnboardingScreenController> self(this);
    _services.signIn->signIn(kGoogle).onFinished(
        nullptr,
        [self, trackEvent, recordRoute, clearAllTo](const std::optional<auth::SocialAuthResponse> &reply) {
            // Capturing by reference is enough here, because send is called only inside this
            // callback and is not kept.
            const auto send = [&trackEvent](const QString &name, const QVariantMap &parameters) {
                if (trackEvent)
                    trackEvent(name, parameters, false);
            };
            // An empty reply covers both a cancelled and a failed sign-in, so they share one error
            // code and the screen stays where it is.
            if (!reply) {
                send(u"auth_failed"_s, {{kProvider, kGoogle}, {u"error_code"_s, u"cancelled_or_failed"_s}});
                return;
            }
            // A reply that does not say whether the user is new counts as a login.
            send(reply->isNewUser.value_or(false) ? u"sign_up"_s : u"login"_s, {{kProvider, kGoogle}});
            const QString target = targetFor(*reply);
            const auto stored =
                recordRoute ? recordRoute(target) : core::Future<core::Done>::ready(core::Done{});
            // Navigation waits until the route has been recorded, or goes ahead at once when there
            // is no recorder. The screen may be disposed during that wait, so both the pointer and
            // the flag are checked again.
            stored.onFinished(nullptr, [self, clearAllTo, target](const core::Done &) {
                if (self && !self->_disposed && clearAllTo)
                    clearAllTo(target);
            });
        });
}

void OnboardingScreenController::continueWithEmail()
{
    if (_disposed || state().busy)
        return;
    track(u"auth_started"_s, {{kProvider, u"email"_s}});
    if (_services.to)
        _services.to(core::routes::emailAuth);
}

void OnboardingScreenController::openTerms()
{
    const QUrl url = termsUrl(_services.webHost);
    // The outcome is ignored: a browser that cannot open shows nothing here.
    if (url.isValid() && _services.browser)
        (void)_services.browser->openUrl(url);
}

} // namespace osvara::onboarding
