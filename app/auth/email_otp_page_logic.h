#pragma once
// The code page's behaviour: the six-digit code (digits only), one automatic submit per complete
// code, the resend countdown, and where a signed-in user goes next.
#include "auth/email_auth_controller.h"
#include "auth/sign_in_navigator.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

namespace osvara::auth {

class EmailOtpPageLogic : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(osvara::auth::EmailAuthController *controller MEMBER _controller NOTIFY controllerChanged)
    Q_PROPERTY(osvara::auth::SignInNavigator *navigator MEMBER _navigator NOTIFY navigatorChanged)
    Q_PROPERTY(QString email READ email WRITE setEmail NOTIFY emailChanged)
    Q_PROPERTY(QString otpSessionId READ otpSessionId WRITE setOtpSessionId NOTIFY challengeChanged)
    Q_PROPERTY(
        QDateTime resendAvailableAt READ resendAvailableAt WRITE setResendAvailableAt NOTIFY challengeChanged)
    Q_PROPERTY(QString maskedEmail READ maskedEmail NOTIFY emailChanged)
    Q_PROPERTY(QString code READ code NOTIFY codeChanged)
    Q_PROPERTY(int secondsLeft READ secondsLeft NOTIFY secondsLeftChanged)
    Q_PROPERTY(QString resendLabel READ resendLabel NOTIFY secondsLeftChanged)
public:
    explicit EmailOtpPageLogic(QObject *parent = nullptr);
    ~EmailOtpPageLogic() override;

    QString email() const { return _email; }
    void setEmail(const QString &email);
    QString otpSessionId() const { return _challenge.otpSessionId; }
    void setOtpSessionId(const QString &id);
    QDateTime resendAvailableAt() const { return _challenge.resendAvailableAt; }
    void setResendAvailableAt(const QDateTime &at);
    QString maskedEmail() const { return maskEmail(_email); }
    QString code() const { return _code; }
    int secondsLeft() const { return _secondsLeft; }
    QString resendLabel() const;

    // Every edit of the hidden field: keeps digits, at most six; a complete code submits once.
    Q_INVOKABLE void setCode(const QString &text);
    Q_INVOKABLE void verify();
    Q_INVOKABLE void resend();
    Q_INVOKABLE void changeEmail();
    // Starts the countdown (the page calls it once it is shown).
    Q_INVOKABLE void start();

    static QString maskEmail(const QString &email);
    static QString digitsOnly(const QString &text);
    // Seconds from now until the time, cut toward zero and kept within 0..30.
    static int secondsUntil(const QDateTime &at, const QDateTime &now);

signals:
    void controllerChanged();
    void navigatorChanged();
    void emailChanged();
    void challengeChanged();
    void codeChanged();
    void secondsLeftChanged();
    void focusCode();

private:
    void tick();
    void startCountdown();
    QPointer<EmailAuthController> _controller;
    QPointer<SignInNavigator> _navigator;
    QString _email;
    EmailOtpChallenge _challenge;
    QString _code;
    int _secondsLeft = 0;
    bool _autoSubmitted = false;
    QTimer _countdown;
};

} // namespace osvara::auth
