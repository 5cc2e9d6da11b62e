/*
 * Checks the typed address, asks the controller for a code and, once a challenge arrives, sends
 * the navigator to the code page. The error text has two sources, a local message for a malformed
 * address and the controller's state, and the local one wins. submit therefore clears it before
 * asking, or it would hide the controller's answer.
 */
#include "auth/email_auth_page_logic.h"

#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace osvara::auth {

void EmailAuthPageLogic::setController(EmailAuthController *controller)
{
    if (_controller == controller)
        return;
    // Otherwise a replaced controller would go on triggering errorTextChanged here.
    if (_controller)
        disconnect(_controller, nullptr, this, nullptr);
    _controller = controller;
    if (_controller)
        connect(_controller, &EmailAuthController::stateChanged, this, &EmailAuthPageLogic::errorTextChanged);
    emit controllerChanged();
    emit errorTextChanged();
}

QString EmailAuthPageLogic::errorText() const
{
    if (!_localError.isEmpty())
        return _localError;
    return _controller ? _controller->state().errorMessage : QString();
}

void EmailAuthPageLogic::setLocalError(const QString &error)
{
    if (_localError == error)
        return;
    _localError = error;
    emit errorTextChanged();
}

QString EmailAuthPageLogic::normalise(const QString &text)
{
    return text.trimmed().toLower();
}

bool EmailAuthPageLogic::isValidEmail(const QString &normalised)
{
    static const QRegularExpression pattern(u"^[^\\s@]+@[^\\s@]+\\.[^\\s@]+$"_s);
    return pattern.match(normalised).hasMatch();
}

void EmailAuthPageLogic::submit(const QString &text)
{
    const QString email = normalise(text);
    if (!isValidEmail(email)) {
        setLocalError(u"Enter a valid email address."_s);
        emit focusField();
        return;
    }
    setLocalError({});
    emit releaseFocus();
    if (!_controller)
        return;
    QPointer<EmailAuthPageLogic> self(this);
    _controller->requestCode(email).onFinished(
        this, [self, email](const std::optional<EmailOtpChallenge> &challenge) {
            // A failed request and a busy controller both give none, and the page then stays open.
            if (!self || !challenge || !self->_navigator)
                return;
            self->_navigator->openCodePage(EmailOtpRouteArgs{email, *challenge});
        });
}

void EmailAuthPageLogic::edited()
{
    if (errorText().isEmpty())
        return;
    // Both sources are cleared, since errorText does not tell which one was shown.
    setLocalError({});
    if (_controller)
        _controller->clearError();
}

void EmailAuthPageLogic::back()
{
    if (_navigator)
        _navigator->back();
}

} // namespace osvara::auth
