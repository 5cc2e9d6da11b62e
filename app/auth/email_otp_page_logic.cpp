/*
 * Collects the code, submits it when it reaches six digits, and runs the wait before another code
 * may be requested. setCode, verify and resend share _autoSubmitted, which blocks a second
 * automatic submit until the code gets shorter, an attempt fails or a new challenge arrives. The
 * countdown compares the challenge's resend time with the clock, so the challenge must be set
 * before start is called. After a successful verification the destination is sent out as an event,
 * and navigation follows.
 */
#include "auth/email_otp_page_logic.h"

#include "core/events/qent_event.h"

using namespace Qt::StringLiterals;

namespace osvara::auth {

EmailOtpPageLogic::EmailOtpPageLogic(QObject *parent) : QObject(parent)
{
    _countdown.setInterval(1000);
    // tick works the seconds out from the clock instead of subtracting one, so a late timeout
    // causes no drift.
    connect(&_countdown, &QTimer::timeout, this, &EmailOtpPageLogic::tick);
}

EmailOtpPageLogic::~EmailOtpPageLogic()
{
    _countdown.stop();
}

void EmailOtpPageLogic::setEmail(const QString &email)
{
    if (_email == email)
        return;
    _email = email;
    emit emailChanged();
}

void EmailOtpPageLogic::setOtpSessionId(const QString &id)
{
    if (_challenge.otpSessionId == id)
        return;
    _challenge.otpSessionId = id;
    emit challengeChanged();
}

void EmailOtpPageLogic::setResendAvailableAt(const QDateTime &at)
{
    if (_challenge.resendAvailableAt == at)
        return;
    // Setting the time does not start the countdown; start or a successful resend does.
    _challenge.resendAvailableAt = at;
    emit challengeChanged();
}

QString EmailOtpPageLogic::resendLabel() const
{
    if (_secondsLeft <= 0)
        return u"Resend code"_s;
    // The fixed "00:" holds because _secondsLeft never exceeds 30; 7 is shown as 00:07.
    return u"Resend code in 00:"_s + QString::number(_secondsLeft).rightJustified(2, u'0');
}

QString EmailOtpPageLogic::maskEmail(const QString &email)
{
    const QStringList pieces = email.split(u'@');
    if (pieces.size() != 2 || pieces[0].isEmpty())
        return email;
    const QString &local = pieces[0];
    return (local.size() > 2 ? local.left(2) : local.left(1)) + u"•••@"_s + pieces[1];
}

QString EmailOtpPageLogic::digitsOnly(const QString &text)
{
    QString digits;
    // Only ASCII digits pass, whereas QChar::isDigit would accept those of other scripts too.
    // "12-34 5678" gives 123456.
    for (const QChar c : text)
        if (c >= u'0' && c <= u'9')
            digits.append(c);
    return digits.left(6);
}

int EmailOtpPageLogic::secondsUntil(const QDateTime &at, const QDateTime &now)
{
    if (!at.isValid())
        return 0;
    const qint64 ms = now.msecsTo(at);
    const qint64 seconds = ms / 1000; // toward zero
    // 12.9 s gives 12 and a past time gives 0. With 45 s to go the result stays at 30 until the
    // real wait drops below that.
    return static_cast<int>(std::clamp<qint64>(seconds, 0, 30));
}

void EmailOtpPageLogic::start()
{
    startCountdown();
    emit focusCode();
}

void EmailOtpPageLogic::startCountdown()
{
    _countdown.stop();
    // Shows the right value at once instead of a second later.
    tick();
    if (secondsUntil(_challenge.resendAvailableAt, QDateTime::currentDateTimeUtc()) >= 1)
        _countdown.start();
}

void EmailOtpPageLogic::tick()
{
    const qint64 raw = _challenge.resendAvailableAt.isValid()
                           ? QDateTime::currentDateTimeUtc().msecsTo(_challenge.resendAvailableAt) / 1000
                           : 0;
    const int left = secondsUntil(_challenge.resendAvailableAt, QDateTime::currentDateTimeUtc());
    if (left != _secondsLeft) {
        _secondsLeft = left;
        emit secondsLeftChanged();
    }
    if (raw < 1)
        _countdown.stop();
}

void EmailOtpPageLogic::setCode(const QString &text)
{
    const QString digits = digitsOnly(text);
    if (digits == _code)
        return; // a dropped character leaves the code as it was: no edit
    if (_controller)
        _controller->clearError();
    _code = digits;
    emit codeChanged();
    if (_code.size() < 6) {
        _autoSubmitted = false;
    } else if (!_autoSubmitted) {
        _autoSubmitted = true;
        // Queued, so the edit that completed the code returns first. verify then reads the code as
        // it stands and does nothing if it is no longer six digits.
        QTimer::singleShot(0, this, &EmailOtpPageLogic::verify);
    }
}

void EmailOtpPageLogic::verify()
{
    if (_code.size() != 6 || !_controller)
        return;
    QPointer<EmailOtpPageLogic> self(this);
    _controller->verifyCode(_code, _email, _challenge.otpSessionId)
        .onFinished(this, [self](const std::optional<SocialAuthResponse> &reply) {
            if (!self)
                return;
            if (!reply) {
                // Lets a corrected code submit itself even when six digits are replaced by six
                // others in one edit.
                self->_autoSubmitted = false;
                return;
            }
            const bool completed = reply->user && reply->user->onboardingCompleted;
            const QString destination = completed ? u"/home"_s : u"/onboarding/setup"_s;
            // Navigation waits for the event to finish, and self is checked again because the page
            // may have closed meanwhile.
            core::eventOn(core::QentEventType::RouteHistoryEvent,
                          QVariantMap{{core::kScreenStorageKey, destination}})
                .onFinished(self, [self, destination](const core::Done &) {
                    if (self && self->_navigator)
                        self->_navigator->clearAllTo(destination);
                });
        });
}

void EmailOtpPageLogic::resend()
{
    if (_secondsLeft > 0 || !_controller)
        return;
    QPointer<EmailOtpPageLogic> self(this);
    _controller->requestCode(_email).onFinished(this,
                                                [self](const std::optional<EmailOtpChallenge> &challenge) {
                                                    // None also comes back while another call runs; the
                                                    // old challenge, code and countdown then stay in
                                                    // place.
                                                    if (!self || !challenge)
                                                        return;
                                                    self->_challenge = *challenge;
                                                    emit self->challengeChanged();
                                                    self->_code.clear();
                                                    emit self->codeChanged();
                                                    self->_autoSubmitted = false;
                                                    // Must follow the new challenge, whose resend time
                                                    // it reads.
                                                    self->startCountdown();
                                                    emit self->focusCode();
                                                });
}

void EmailOtpPageLogic::changeEmail()
{
    // The e-mail page can show this controller's message too, so one left here would reappear
    // there after going back.
    if (_controller)
        _controller->clearError();
    if (_navigator)
        _navigator->back();
}

} // namespace osvara::auth
