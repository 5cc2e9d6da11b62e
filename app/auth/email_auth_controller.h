#pragma once
// E-mail code sign-in: asks the backend to mail a six-digit code, verifies it, stores the session.
// One operation at a time; every failure ends in the state's message, nothing is thrown or toasted.
#include "auth/auth_network_service.h"
#include "auth/email_auth_ui_state.h"
#include "auth/social_auth_response.h"
#include "core/logging/qent_logger.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>
#include <memory>

namespace osvara::auth {

class EmailAuthController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by the application scope")
    Q_PROPERTY(osvara::auth::EmailAuthUiState state READ state NOTIFY stateChanged FINAL)
public:
    explicit EmailAuthController(std::shared_ptr<AuthNetworkService> service, QObject *parent = nullptr);

    const EmailAuthUiState &state() const { return _state; }

    // None when refused, failed, or while another call runs.
    core::Future<std::optional<EmailOtpChallenge>> requestCode(const QString &email);
    // The signed-in reply, or none.
    core::Future<std::optional<SocialAuthResponse>> verifyCode(const QString &code, const QString &email,
                                                               const QString &otpSessionId);
    // Removes the message, keeping the busy flag.
    Q_INVOKABLE void clearError();

signals:
    void stateChanged();

private:
    void setState(EmailAuthUiState next);
    void fail(const QString &message);
    std::shared_ptr<AuthNetworkService> _service;
    core::QentLogger _log;
    EmailAuthUiState _state;
};

} // namespace osvara::auth
