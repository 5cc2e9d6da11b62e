/*
 * Forwards state reads and sign-in calls to the controller it refers to and keeps no state of its
 * own.
 */
#include "feature/onboarding/controller/welcome/social_auth_sign_in_port.h"

namespace osvara::onboarding {

SocialAuthSignInPort::SocialAuthSignInPort(auth::SocialAuthController &controller, QObject *parent)
    : SocialSignInPort(parent), _controller(controller)
{
    // Connects signal to signal, so listeners of the port hear each controller change; Qt drops
    // the link when either object dies.
    connect(&_controller, &auth::SocialAuthController::stateChanged, this, &SocialSignInPort::stateChanged);
}

SocialAuthSignInPort::~SocialAuthSignInPort() = default;

auth::SocialAuthUiState SocialAuthSignInPort::state() const
{
    return _controller.state();
}

core::Future<std::optional<auth::SocialAuthResponse>> SocialAuthSignInPort::signIn(const QString &provider)
{
    return _controller.signIn(provider);
}

} // namespace osvara::onboarding
