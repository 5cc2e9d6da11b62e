#pragma once
// The e-mail page's behaviour: normalising and checking the address, asking for a code, opening
// the code page. The page binds to it and holds no logic of its own.
#include "auth/email_auth_controller.h"
#include "auth/sign_in_navigator.h"

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

namespace osvara::auth {

class EmailAuthPageLogic : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(osvara::auth::EmailAuthController *controller READ controller WRITE setController NOTIFY
                   controllerChanged)
    Q_PROPERTY(osvara::auth::SignInNavigator *navigator MEMBER _navigator NOTIFY navigatorChanged)
    Q_PROPERTY(QString errorText READ errorText NOTIFY errorTextChanged)
public:
    using QObject::QObject;

    EmailAuthController *controller() const { return _controller; }
    void setController(EmailAuthController *controller);
    // The local error, else the controller's message.
    QString errorText() const;

    // Continue: the button or the field's done action.
    Q_INVOKABLE void submit(const QString &text);
    // Typing in the field clears a shown error.
    Q_INVOKABLE void edited();
    Q_INVOKABLE void back();

    static QString normalise(const QString &text);
    static bool isValidEmail(const QString &normalised);

signals:
    void controllerChanged();
    void navigatorChanged();
    void errorTextChanged();
    void focusField();   // the field takes the keyboard focus again
    void releaseFocus(); // the keyboard focus leaves the field

private:
    void setLocalError(const QString &error);
    QPointer<EmailAuthController> _controller;
    QPointer<SignInNavigator> _navigator;
    QString _localError;
};

} // namespace osvara::auth
