/*
 * Keeps one process-wide flag that lets the first report through to the log and the signal and
 * drops later ones.
 */
#include "core/service/qentAuth/session_notices.h"

#include "core/logging/qent_logger.h"

using namespace Qt::StringLiterals;

namespace osvara::session {

SessionNotices &SessionNotices::instance()
{
    static SessionNotices *notices = new SessionNotices; // lives for the process
    return *notices;
}

void SessionNotices::reportKeychainUnavailable(const QString &reason)
{
    if (_keychainUnavailable)
        return;
    // Set before the signal, so a slot reads true and a nested report returns early.
    _keychainUnavailable = true;
    core::QentLogger::load(u"QentAuth"_s).warning(u"The system keychain is unavailable: "_s + reason);
    emit keychainUnavailableChanged();
}

} // namespace osvara::session
