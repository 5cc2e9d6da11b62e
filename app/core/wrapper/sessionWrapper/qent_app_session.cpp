/*
 * Ends a session by calling functions that other areas registered, around the credential logout of
 * LogOutController. Clearing and resetting run first, within the call; navigation and the socket's
 * disconnect wait for the credential part and run whether or not it failed. A participant left
 * empty is skipped.
 */
#include "core/wrapper/sessionWrapper/qent_app_session.h"

#include "core/logging/qent_logger.h"
#include "core/wrapper/sessionWrapper/log_out_controller.h"

using namespace Qt::StringLiterals;

namespace osvara::session {
namespace {

LogoutParticipants &stored()
{
    static LogoutParticipants p;
    return p;
}

// Logs what derives from std::exception with the step's name, so that one failing participant does
// not keep the next from running.
void guarded(const char *step, const std::function<void()> &action)
{
    if (!action)
        return;
    try {
        action();
    } catch (const std::exception &e) {
        core::QentLogger::load(u"QentAppSession"_s)
            .error(QString::fromLatin1(step) + u" failed during logout: "_s + QString::fromUtf8(e.what()));
    }
}

} // namespace

void QentAppSession::setParticipants(LogoutParticipants participants)
{
    stored() = std::move(participants);
}

const LogoutParticipants &QentAppSession::participants()
{
    return stored();
}

core::Future<core::Done>
QentAppSession::ignoreFailure(const std::function<core::Future<core::Done>()> &action)
{
    if (!action)
        return core::Future<core::Done>::ready(core::Done{});
    // A throw from the call itself becomes a finished future; a future the action returns is
    // handed on as it is.
    try {
        return action();
    } catch (...) {
        return core::Future<core::Done>::ready(core::Done{});
    }
}

core::Future<core::Expected<core::Done, QString>> QentAppSession::logOut(const QString &route)
{
    // A copy, held by the continuation too: setParticipants() called during a logout does not
    // change the functions that logout uses.
    const LogoutParticipants p = stored();
    guarded("journey clear", p.clearJourney);
    guarded("user scope reset", p.invalidateUserScope);
    (void)ignoreFailure(p.disableNotificationRegistration); // not waited for
    return LogOutController::instance().logOut().then(
        nullptr, [p, route](const core::Expected<bool, QString> &done) {
            guarded("navigation", [&] {
                if (p.clearAllTo)
                    p.clearAllTo(route);
            });
            (void)ignoreFailure(p.disconnectSocket); // not waited for
            if (!done)
                return core::Expected<core::Done, QString>(core::unexpected(done.error()));
            return core::Expected<core::Done, QString>(core::Done{});
        });
}

} // namespace osvara::session
