/*
 * Answers the notification permission flows from one text in the settings file, without any system
 * prompt. Each query reads that text afresh and a request overwrites it, so the two share no state
 * but the key. The permission store goes another way, through two free functions that turn the
 * key-value storage's exceptions into Expected errors. User id, lock state and analytics are
 * passed on from process-wide services.
 */
#include "app/desktop_notification_permission.h"

#include "core/platform/firebase_analytics.h"
#include "core/service/qentAuth/qent_auth.h"
#include "core/storage/qent_storage.h"
#include "core/toast/qent_toast.h"
#include "core/wrapper/sessionWrapper/osvara_biometric_lock_manager.h"

#include <QJsonObject>
#include <QProcess>
#include <QSettings>

using namespace Qt::StringLiterals;

namespace osvara::app {

using notifications::NotificationAuthorization;

namespace {
// Two layers of result: an exception becomes its message as the error, while the inner optional
// leaves room for a read that succeeds without a value.
core::Expected<std::optional<QString>, QString> readStored(const QString &key)
{
    try {
        return core::QentStorage::instance().read(key);
    } catch (const std::exception &e) {
        return core::unexpected(QString::fromUtf8(e.what()));
    }
}

core::Expected<core::Done, QString> writeStored(const QString &key, const QString &value)
{
    try {
        core::QentStorage::instance().store(key, value);
        return core::Done{};
    } catch (const std::exception &e) {
        return core::unexpected(QString::fromUtf8(e.what()));
    }
}
} // namespace

DesktopNotificationPermission::DesktopNotificationPermission() : _store(readStored, writeStored) {}

QString DesktopNotificationPermission::answerKey()
{
    return u"notifications/permission"_s;
}

QString DesktopNotificationPermission::settingsCommandKey()
{
    return u"notifications/settingsCommand"_s;
}

DesktopNotificationPermission::Settings DesktopNotificationPermission::notificationSettings()
{
    // Any other stored text names nothing: the question was not answered.
    const bool authorized = QSettings().value(answerKey()).toString() == u"authorized"_s;
    return Settings::ready(authorized ? NotificationAuthorization::authorized
                                      : NotificationAuthorization::notDetermined);
}

DesktopNotificationPermission::Settings DesktopNotificationPermission::requestPermission()
{
    // The desktop shows notifications without asking: the user's enabling is the answer.
    QSettings settings;
    settings.setValue(answerKey(), u"authorized"_s);
    // Written out before authorized is reported, so a later reader of the file finds the answer.
    settings.sync();
    return Settings::ready(NotificationAuthorization::authorized);
}

core::Future<core::Done> DesktopNotificationPermission::openSettings()
{
    // An unset key gives an empty string, which splits into no words and so leads to the hint
    // below.
    const QString command = QSettings().value(settingsCommandKey()).toString().trimmed();
    // Only double quotes group words here: open "a b" gives the program open and the single
    // argument a b. Pipes and variables stay plain text, as no shell runs.
    QStringList words = QProcess::splitCommand(command);
    if (!words.isEmpty()) {
        const QString program = words.takeFirst();
        if (QProcess::startDetached(program, words))
            return core::Future<core::Done>::ready(core::Done{});
    }
    // Reached without a command and also when the program could not be started.
    core::QentToast::showHint(
        u"Desktop notifications are set in your desktop\u2019s notification settings: allow "
        u"Osvara to show them there."_s,
        u"Settings"_s);
    return core::Future<core::Done>::ready(core::Done{});
}

std::optional<QString> DesktopNotificationPermission::currentUserId() const
{
    const auto user = session::QentAuth::currentUserJson();
    if (!user)
        return std::nullopt;
    const QJsonValue id = user->value(u"id"_s);
    // A missing id is an undefined value, so isString() turns it away together with null and
    // numbers: the JSON number 7 counts as no user.
    return id.isString() && !id.toString().isEmpty() ? std::optional<QString>(id.toString()) : std::nullopt;
}

bool DesktopNotificationPermission::isAppLocked() const
{
    return session::OsvaraBiometricLockManager::instance().isLockEngaged();
}

void DesktopNotificationPermission::logEvent(const QString &name, const QVariantMap &parameters)
{
    // Analytics failures are nobody's concern here.
    (void)core::FirebaseAnalytics::logEvent(name, QJsonObject::fromVariantMap(parameters));
}

} // namespace osvara::app
