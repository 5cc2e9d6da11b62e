#pragma once
// SocialAuthSignInPort: the welcome screen's sign-in over the process's SocialAuthController,
// which must outlive it.
#include "feature/onboarding/controller/welcome/social_sign_in_port.h"

namespace osvara::onboarding {

class SocialAuthSignInPort : public SocialSignInPort {
    Q_OBJECT
public:
    explicit SocialAuthSignInPort(auth::SocialAuthController &controller, QObject *parent = nullptr);
    ~SocialAuthSignInPort() override;

    auth::SocialAuthUiState state() const override;
    core::Future<std::optional<auth::SocialAuthResponse>> signIn(const QString &provider) override;

private:
    auth::SocialAuthController &_controller;
};

} // namespace osvara::onboarding
