#pragma once
// SocialSignInPort: the social sign-in as the welcome screen sees it: the watched busy state with
// the provider that spins, and the call that signs in. The application adapts its
// SocialAuthController; tests fake it. UI thread only.
#include "auth/social_auth_controller.h"
#include "core/async/future.h"

#include <QObject>
#include <optional>

namespace osvara::onboarding {

class SocialSignInPort : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    ~SocialSignInPort() override = default;

    virtual auth::SocialAuthUiState state() const = 0;
    // The signed-in reply, or none when the sign-in was cancelled, refused or failed (the user has
    // been told why) or another one was running.
    virtual core::Future<std::optional<auth::SocialAuthResponse>> signIn(const QString &provider) = 0;

signals:
    void stateChanged();
};

} // namespace osvara::onboarding
