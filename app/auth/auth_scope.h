#pragma once
// The sign-in controllers for the life of the process (one state serves both e-mail pages and
// survives going back and forth), and the navigator the pages use.
#include "auth/email_auth_controller.h"
#include "auth/qml_sign_in_navigator.h"
#include "auth/social_auth_controller.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace osvara::auth {

class AuthScope : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by the application")
    Q_PROPERTY(osvara::auth::EmailAuthController *emailController READ emailController CONSTANT FINAL)
    Q_PROPERTY(osvara::auth::SocialAuthController *socialController READ socialController CONSTANT FINAL)
    Q_PROPERTY(osvara::auth::QmlSignInNavigator *navigator READ navigator CONSTANT FINAL)
public:
    explicit AuthScope(std::shared_ptr<AuthNetworkService> service, QObject *parent = nullptr);

    EmailAuthController *emailController() { return &_email; }
    SocialAuthController *socialController() { return &_social; }
    QmlSignInNavigator *navigator() { return &_navigator; }
    Q_INVOKABLE bool isSignedIn() const;

private:
    EmailAuthController _email;
    SocialAuthController _social;
    QmlSignInNavigator _navigator;
};

} // namespace osvara::auth
