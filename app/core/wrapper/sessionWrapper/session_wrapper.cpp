/*
 * Listens to two process-wide signals: an expired sign-in starts a logout with a notice, and an
 * unavailable keychain shows a hint. During the logout leaving is true; at its end the expiry
 * state is reset before leaving turns false.
 */
#include "core/wrapper/sessionWrapper/session_wrapper.h"

#include "core/service/qentAuth/jwt_controller.h"
#include "core/service/qentAuth/qent_auth.h"
#include "core/service/qentAuth/session_notices.h"
#include "core/toast/qent_toast.h"
#include "core/wrapper/sessionWrapper/qent_app_session.h"

#include <QPointer>

using namespace Qt::StringLiterals;

namespace osvara::session {

SessionWrapper::SessionWrapper(QQuickItem *parent) : QQuickItem(parent)
{
    connect(&JwtController::internal(), &JwtController::jwtStateChanged, this, [this] { handleJwtState(); });
    connect(&SessionNotices::instance(), &SessionNotices::keychainUnavailableChanged, this, [] {
        if (SessionNotices::instance().keychainUnavailable())
            core::QentToast::showHint(kKeychainUnavailableMessage, kKeychainUnavailableTitle);
    });
}

void SessionWrapper::handleJwtState()
{
    JwtController &jwt = JwtController::internal();
    if (jwt.jwtState() != JwtState::expired)
        return;
    // With nobody signed in there is no session to end, so the expiry state is just cleared.
    if (!QentAuth::isLoggeIn()) {
        jwt.reset();
        return;
    }
    core::QentToast::showHint(u"Please sign in again."_s, u"Login Expired"_s);
    setLeaving(true);
    // The wrapper may be destroyed before the logout ends. Without a context object the callback
    // still resets the expiry state, and the guarded pointer keeps it from touching a dead
    // wrapper.
    QPointer<SessionWrapper> self(this);
    QentAppSession::logOut().onFinished(nullptr, [self](const auto &) {
        JwtController::internal().reset();
        if (self)
            self->setLeaving(false);
    });
}

void SessionWrapper::setLeaving(bool leaving)
{
    if (_leaving == leaving)
        return;
    _leaving = leaving;
    emit leavingChanged();
}

} // namespace osvara::session
