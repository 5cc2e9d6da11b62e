#pragma once
// Where the sign-in pages go: back, to the code page, or to a destination that replaces the whole
// stack. The application adapts its navigation service; tests record the calls.
#include "auth/email_auth_ui_state.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace osvara::auth {

class SignInNavigator : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Provided by the application")
public:
    using QObject::QObject;
    virtual void back() = 0;
    virtual void openCodePage(const EmailOtpRouteArgs &args) = 0;
    virtual void clearAllTo(const QString &route) = 0;
};

} // namespace osvara::auth
