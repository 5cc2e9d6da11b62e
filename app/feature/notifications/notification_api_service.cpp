/*
 * Carries the notification calls to the backend and hands results back as futures. Registration is
 * a chain of platform token, installation id, push token and PUT, where each link starts from the
 * answer before it and a missing piece ends the chain early. Withdrawal sends a DELETE and then,
 * if asked, deletes the local token whatever the DELETE gave. The other calls are single requests
 * whose failures become a message or a plain false. Callbacks of the two long flows hold the
 * promise by value and the service through a QPointer.
 */
#include "feature/notifications/notification_api_service.h"

#include "core/async/scheduler.h"
#include "core/http/http_client.h"
#include "core/network/path_segment.h"
#include "feature/notifications/notification_keys.h"
#include "feature/notifications/notification_rules.h"
#include "feature/notifications/push_messaging_service.h"

#include <QJsonObject>
#include <QLocale>
#include <QPointer>
#include <QSettings>
#include <QUrlQuery>
#include <QUuid>

using namespace Qt::StringLiterals;

namespace osvara::notifications {

using core::Done;
using core::Expected;
using core::Future;
using core::Promise;

namespace {
QString httpFailure(const core::HttpError &error)
{
    return error.message.isEmpty() ? u"The request failed"_s : error.message;
}

// Both kinds of denial are sent as one value, and a permission not yet read is sent as null. The
// spelling not_determined differs from authorizationName, so the two functions are not
// interchangeable.
QJsonValue permissionStatusName(std::optional<NotificationAuthorization> status)
{
    if (!status)
        return QJsonValue::Null;
    switch (*status) {
    case NotificationAuthorization::authorized:
        return u"authorized"_s;
    case NotificationAuthorization::provisional:
        return u"provisional"_s;
    case NotificationAuthorization::denied:
    case NotificationAuthorization::deniedPermanently:
        return u"denied"_s;
    case NotificationAuthorization::notDetermined:
        return u"not_determined"_s;
    }
    return QJsonValue::Null;
}

QJsonValue orNull(const std::optional<QString> &value)
{
    return value ? QJsonValue(*value) : QJsonValue(QJsonValue::Null);
}
} // namespace

NotificationApiService::NotificationApiService(Services services, QObject *parent)
    : QObject(parent), _services(std::move(services))
{
    // Filled in once here, so the methods below can call the reader without checking it.
    if (!_services.readInstallationId)
        _services.readInstallationId = &NotificationApiService::installationIdFromSettings;
    // Qt writes en_US where a language tag has en-US.
    if (_services.locale.isEmpty())
        _services.locale = QLocale::system().name().replace(u'_', u'-');
}

Expected<QString, QString> NotificationApiService::installationIdFromSettings()
{
    QSettings settings;
    const QString stored = settings.value(keys::installationIdSetting).toString().trimmed();
    // An absent, blank or damaged value does not parse as a UUID and is replaced by a new one.
    if (!QUuid::fromString(stored).isNull())
        return stored;
    const QString made = QUuid::createUuid().toString(QUuid::WithoutBraces);
    settings.setValue(keys::installationIdSetting, made);
    // Writes the value out now, so that the status below reflects the store and not just a pending
    // change.
    settings.sync();
    if (settings.status() != QSettings::NoError)
        return core::unexpected(u"The installation id could not be stored"_s);
    return made;
}

NotificationApiService::Result<QString> NotificationApiService::installationId()
{
    if (_installationId)
        return Result<QString>::ready(*_installationId);
    Expected<QString, QString> read = _services.readInstallationId();
    // Only a success is kept, so after an error the next call reads again.
    if (read)
        _installationId = read.value();
    return Result<QString>::ready(std::move(read));
}

QList<int> NotificationApiService::appleTokenSchedule(bool waitForAppleToken)
{
    // Each number is the wait before its own try, not a time from the start: the four tries begin
    // after total waits of 0, 250, 1000 and 2500.
    return waitForAppleToken ? QList<int>{0, 250, 750, 1500} : QList<int>{0};
}

// Makes one try and calls itself with the rest of the schedule until a token turns up or the list
// is empty. The caller must have checked that push is set.
void NotificationApiService::tryAppleToken(QList<int> schedule, Promise<bool> found)
{
    if (schedule.isEmpty())
        return found.resolve(false);
    const int delay = schedule.takeFirst();
    QPointer<NotificationApiService> self(this);
    auto attempt = [self, schedule, found] {
        // The scheduler may run this after the service is gone; the promise is still resolved, so
        // the caller is not left waiting.
        if (!self)
            return found.resolve(false);
        self->_services.push->appleToken().onFinished(
            self, [self, schedule, found](const Expected<QString, QString> &token) {
                // An error and a blank token are treated alike: both lead to the next try.
                if (token && !token.value().trimmed().isEmpty())
                    return found.resolve(true);
                if (self)
                    self->tryAppleToken(schedule, found);
                else
                    found.resolve(false);
            });
    };
    // Without a scheduler all the tries follow one another with no wait.
    if (delay <= 0 || !_services.scheduler)
        attempt();
    else
        _services.scheduler->start(delay, attempt);
}

NotificationApiService::Result<PushRegistrationStatus>
NotificationApiService::syncRegistration(std::optional<NotificationAuthorization> authorization,
                                         bool waitForAppleToken)
{
    using R = Expected<PushRegistrationStatus, QString>;
    PushMessagingService *push = _services.push;
    // Checked before anything else, so an unconfigured application makes no token and sends no
    // request.
    if (!push || !push->hasConfiguredApplication())
        return Result<PushRegistrationStatus>::ready(PushRegistrationStatus::firebaseUnavailable);
    push->setAutoInitEnabled(true);
    Promise<R> done;
    Promise<bool> found;
    QPointer<NotificationApiService> self(this);
    found.future().onFinished(this, [self, done, authorization](const bool &hasToken) {
        // A missing token is a normal outcome and comes back as a status; the error side is for
        // failed reads and requests.
        if (!hasToken)
            return done.resolve(PushRegistrationStatus::apnsTokenUnavailable);
        self->installationId().onFinished(self, [self, done,
                                                 authorization](const Expected<QString, QString> &id) {
            if (!id)
                return done.resolve(core::unexpected(id.error()));
            self->_services.push->pushToken().onFinished(
                self, [self, done, authorization, id = id.value()](const Expected<QString, QString> &token) {
                    if (!token)
                        return done.resolve(core::unexpected(token.error()));
                    if (token.value().isEmpty())
                        return done.resolve(PushRegistrationStatus::fcmTokenUnavailable);
                    // The device id is asked for at sending time, and without a provider the field
                    // goes out as null instead of being left out.
                    const std::optional<QString> device =
                        self->_services.deviceId ? self->_services.deviceId() : std::nullopt;
                    const QJsonObject body{{u"installationId"_s, id},
                                           {u"fcmToken"_s, token.value()},
                                           {u"deviceId"_s, orNull(device)},
                                           {u"platform"_s, u"macos"_s},
                                           {u"appVersion"_s, orNull(self->_services.appVersion)},
                                           {u"locale"_s, self->_services.locale},
                                           {u"permissionStatus"_s, permissionStatusName(authorization)}};
                    self->_services.http->put(keys::pushRegistrationPath, body)
                        .onFinished(self, [done](const core::HttpResult &result) {
                            if (!result)
                                return done.resolve(core::unexpected(httpFailure(result.error())));
                            done.resolve(PushRegistrationStatus::registered);
                        });
                });
        });
    });
    // Started last, when the chain is already attached to found, because the first try has no
    // delay.
    tryAppleToken(appleTokenSchedule(waitForAppleToken), found);
    return done.future();
}

NotificationApiService::Result<Done> NotificationApiService::deleteLocalTokenNow()
{
    // With no push service there is no token to delete, which counts as success.
    if (!_services.push)
        return Result<Done>::ready(Done{});
    // The counterpart of syncRegistration, which switches auto-init on again.
    _services.push->setAutoInitEnabled(false);
    return _services.push->deleteToken();
}

NotificationApiService::Result<Done> NotificationApiService::disableCurrentRegistration(bool deleteLocalToken)
{
    using R = Expected<Done, QString>;
    Promise<R> done;
    QPointer<NotificationApiService> self(this);
    // The second step, reached from every path below, so the local token is dealt with whether the
    // request succeeded, failed or was skipped. An empty firstError means nothing has gone wrong
    // so far.
    auto finish = [self, done, deleteLocalToken](std::optional<QString> firstError) {
        if (!deleteLocalToken || !self)
            return done.resolve(firstError ? R(core::unexpected(*firstError)) : R(Done{}));
        self->deleteLocalTokenNow().onFinished(self, [done, firstError](const R &deleted) {
            // The earlier error wins: if the request and the deletion both fail, the caller sees
            // the request's message.
            if (firstError)
                return done.resolve(core::unexpected(*firstError));
            done.resolve(deleted);
        });
    };
    std::optional<QString> bearer;
    // No bearer function at all lets the request go out without an explicit header; a function
    // that returns nothing or blank skips the request and is not an error.
    if (_services.bearer) {
        bearer = _services.bearer();
        if (!bearer || bearer->trimmed().isEmpty()) {
            finish(std::nullopt);
            return done.future();
        }
    }
    installationId().onFinished(this, [self, finish, bearer](const Expected<QString, QString> &id) {
        // Without an id there is nothing to withdraw by, but finish still deletes the local token
        // if asked.
        if (!id)
            return finish(id.error());
        core::HttpRequest request;
        request.method = "DELETE";
        request.path = keys::pushRegistrationPath;
        request.json = QJsonObject{{u"installationId"_s, id.value()}};
        // Uses the token captured at the start, not the one the session holds by now.
        if (bearer)
            request.setHeader(u"authorization"_s, u"Bearer "_s + bearer->trimmed());
        self->_services.http->fetch(std::move(request))
            .onFinished(self, [finish](const core::HttpResult &result) {
                finish(result ? std::nullopt : std::optional<QString>(httpFailure(result.error())));
            });
    });
    return done.future();
}

// Posts to prefix, encoded id and suffix joined together. The caller learns only whether it
// worked; the reason for a failure is dropped.
Future<bool> NotificationApiService::acknowledge(const QString &prefix, const QString &id,
                                                 const QString &suffix, const QJsonValue &body)
{
    if (id.trimmed().isEmpty())
        return Future<bool>::ready(true);
    // The id becomes part of the path, so one that cannot be encoded is answered with false and no
    // request.
    const auto segment = core::encodePathSegment(id);
    if (!segment)
        return Future<bool>::ready(false);
    // The callback captures nothing, so it does not depend on this object still existing.
    return _services.http->post(prefix + *segment + suffix, body)
        .then(nullptr, [](const core::HttpResult &result) { return result.hasValue(); });
}

Future<bool> NotificationApiService::markOpened(const QString &notificationId)
{
    // A default QJsonValue is null: the path alone tells what was opened.
    return acknowledge(keys::notificationsPathPrefix, notificationId, u"/opened"_s, QJsonValue());
}

Future<bool> NotificationApiService::markAssistantSeen(const QString &messageId,
                                                       const QString &installationId)
{
    return acknowledge(keys::assistantMessagesPathPrefix, messageId, u"/seen"_s,
                       QJsonObject{{u"installationId"_s, installationId}});
}

NotificationApiService::Result<NotificationStatePage>
NotificationApiService::notificationState(const std::optional<QString> &cursor)
{
    QUrlQuery query;
    const QString c = cursor.value_or(QString()).trimmed();
    // A missing or blank cursor adds no query item at all, rather than an empty one.
    if (!c.isEmpty())
        query.addQueryItem(u"cursor"_s, c);
    return _services.http->get(keys::notificationStatePath, query)
        .then(nullptr, [](const core::HttpResult &result) -> Expected<NotificationStatePage, QString> {
            if (!result)
                return core::unexpected(httpFailure(result.error()));
            // The page comes from the reply's data; only a failed request is turned into an error
            // message here.
            return readStatePage(result.value().data);
        });
}

NotificationApiService::Result<OsvaraNotificationPreferences> NotificationApiService::getPreferences()
{
    return _services.http->get(keys::preferencesPath)
        .then(nullptr,
              [](const core::HttpResult &result) -> Expected<OsvaraNotificationPreferences, QString> {
                  if (!result)
                      return core::unexpected(httpFailure(result.error()));
                  // The reply is unwrapped before reading, as the preferences may not be its
                  // outermost object.
                  return OsvaraNotificationPreferences::fromJson(unwrapReply(result.value().data));
              });
}

NotificationApiService::Result<OsvaraNotificationPreferences>
NotificationApiService::updatePreferences(const OsvaraNotificationPreferences &preferences)
{
    return _services.http->patch(keys::preferencesPath, preferences.toJson())
        .then(nullptr,
              [](const core::HttpResult &result) -> Expected<OsvaraNotificationPreferences, QString> {
                  if (!result)
                      return core::unexpected(httpFailure(result.error()));
                  // The result is what the server answered, not the preferences passed in, so
                  // callers should take over the returned value.
                  return OsvaraNotificationPreferences::fromJson(unwrapReply(result.value().data));
              });
}

} // namespace osvara::notifications
