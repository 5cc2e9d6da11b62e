#pragma once
// State of e-mail code sign-in, shared by both pages: busy while a call runs, and the message to show.
#include <QDateTime>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace osvara::auth {

struct EmailAuthUiState {
    Q_GADGET
    QML_VALUE_TYPE(emailAuthUiState)
    Q_PROPERTY(bool isBusy MEMBER isBusy)
    Q_PROPERTY(QString errorMessage MEMBER errorMessage)
    Q_PROPERTY(bool hasError READ hasError)
public:
    bool isBusy = false;
    QString errorMessage; // empty: none

    bool hasError() const { return !errorMessage.isEmpty(); }
    // A copy with the given busy flag; every copy clears the error.
    EmailAuthUiState copyWith(std::optional<bool> busy = std::nullopt) const
    {
        EmailAuthUiState next;
        next.isBusy = busy.value_or(isBusy);
        return next;
    }
    bool operator==(const EmailAuthUiState &) const = default;
};

// The outcome of a successful code request.
struct EmailOtpChallenge {
    QString otpSessionId; // never empty
    QDateTime resendAvailableAt;
    bool operator==(const EmailOtpChallenge &) const = default;
};

// What the code page is opened with.
struct EmailOtpRouteArgs {
    QString email;
    EmailOtpChallenge challenge;
    bool operator==(const EmailOtpRouteArgs &) const = default;
};

} // namespace osvara::auth

Q_DECLARE_METATYPE(osvara::auth::EmailOtpRouteArgs)
