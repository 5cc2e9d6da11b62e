#pragma once
// A SignInNavigator for a QML navigator: each move becomes a signal that the root view carries out
// on its stack (until the application's navigation service takes over).
#include "auth/sign_in_navigator.h"

#include <QDateTime>
#include <QtQml/qqmlregistration.h>

namespace osvara::auth {

// The base is named in full so that Qt 6.4's type registrar records it, and QML sees a SignInNavigator.
class QmlSignInNavigator : public osvara::auth::SignInNavigator {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Provided by the application")
public:
    using SignInNavigator::SignInNavigator;
    void back() override { emit backRequested(); }
    void openCodePage(const EmailOtpRouteArgs &args) override
    {
        emit codePageRequested(args.email, args.challenge.otpSessionId, args.challenge.resendAvailableAt);
    }
    void clearAllTo(const QString &route) override { emit clearAllRequested(route); }
    // Pushes the page of a route over the current one (the welcome screen's e-mail choice).
    void openPage(const QString &route) { emit pageRequested(route); }

signals:
    void backRequested();
    void codePageRequested(const QString &email, const QString &otpSessionId,
                           const QDateTime &resendAvailableAt);
    void clearAllRequested(const QString &route);
    void pageRequested(const QString &route);
};

} // namespace osvara::auth
