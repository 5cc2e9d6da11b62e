/*
 * Ends the session as a chain of futures in which a failed step is noted and the next one still
 * runs: auth logout, storage wipe, route event, biometrics. The steps share one optional error on
 * the heap, and the last step turns it into the result. The route event comes after the wipe, so
 * the wipe cannot take what the event records.
 */
#include "core/wrapper/sessionWrapper/log_out_controller.h"

#include "core/events/qent_event.h"
#include "core/logging/qent_logger.h"
#include "core/service/qentAuth/qent_auth.h"
#include "core/service/qentFingerPrint/qent_finger_print.h"
#include "core/storage/qent_storage.h"

#include <memory>

using namespace Qt::StringLiterals;

namespace osvara::session {

LogOutController &LogOutController::instance()
{
    static LogOutController controller;
    return controller;
}

core::Future<core::Expected<bool, QString>> LogOutController::logOut()
{
    // Shared by the continuations, which may run after this call has returned; it stays empty
    // until a step fails.
    auto failure = std::make_shared<std::optional<QString>>();
    auto note = [failure](const QString &why) {
        core::QentLogger::load(u"LogOutController"_s).error(u"Logout step failed: "_s + why);
        // If the auth logout fails with "A" and the biometrics with "B", both are logged and "A"
        // is returned.
        if (!*failure)
            *failure = why;
    };
    return QentAuth::logout()
        .then(nullptr,
              [note](const core::Expected<core::Done, QString> &session) {
                  if (!session)
                      note(session.error());
                  try {
                      core::QentStorage::instance().deleteAll();
                  } catch (const std::exception &e) {
                      note(QString::fromUtf8(e.what()));
                  }
                  try {
                      return core::eventOn(core::QentEventType::RouteHistoryEvent,
                                           QVariantMap{{core::kScreenStorageKey, u"/onboarding"_s}});
                  } catch (const std::exception &e) {
                      note(QString::fromUtf8(e.what()));
                      // A finished future keeps the chain going to the biometric step.
                      return core::Future<core::Done>::ready(core::Done{});
                  }
              })
        .then(nullptr, [](const core::Done &) { return QentFingerPrint::instance().disableAllBiometrics(); })
        .then(nullptr, [note, failure](const FingerprintResult &biometrics) -> core::Expected<bool, QString> {
            if (!biometrics.isSuccess)
                note(biometrics.message);
            if (*failure)
                return core::unexpected(**failure);
            return true;
        });
}

} // namespace osvara::session
