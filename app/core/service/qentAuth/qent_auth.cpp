/*
 * Keeps the signed-in session: the user in local storage, the access and refresh tokens in the
 * keychain, and copies in the memory cache that the synchronous getters read. Token writes go to
 * the cache first and to the keychain after, so a keychain failure is logged and reported while
 * the running session goes on. A renewal reads the refresh token, posts it, and reads the stored
 * token again before it either saves the reply or raises the expiry signal. The static methods
 * share one state object without a lock, so calls belong on one thread.
 */
#include "core/service/qentAuth/qent_auth.h"

#include "core/config/env.h"
#include "core/device/qent_device_info.h"
#include "core/http/http_client.h"
#include "core/logging/qent_logger.h"
#include "core/secure/memory_secure_storage.h"
#include "core/service/qentAuth/jwt_controller.h"
#include "core/service/qentAuth/refresh_token_response.h"
#include "core/service/qentAuth/session_keys.h"
#include "core/service/qentAuth/session_notices.h"
#include "core/storage/qent_memory_cache.h"
#include "core/storage/qent_storage.h"

#include <QJsonArray>
#include <QJsonDocument>

using namespace Qt::StringLiterals;

namespace osvara::session {

using core::Done;
using core::Expected;
using core::Future;
using core::Promise;
using core::QentMemoryCache;
using core::QentStorage;
using core::SecureStorageError;

namespace {

struct AuthState {
    std::shared_ptr<core::SecureStorage> keychain;
    std::shared_ptr<const core::QentDeviceInfo> deviceInfo;
    SessionAnalyticsHooks analytics;
    AuthRefreshFailureReason lastFailure = AuthRefreshFailureReason::none;
    // Holds the future of a running renewal, which later callers receive as well; it is emptied
    // just before the result is delivered.
    std::optional<Future<std::optional<QString>>> inFlight;
    int refreshTimeoutMs = kRefreshTimeoutMs;
    // The sign-in's refresh token could not reach the keychain: the user is kept in memory only, so a
    // later start does not take itself for signed in without any way to renew the session.
    bool userInMemoryOnly = false;
};

AuthState &state()
{
    static AuthState s;
    return s;
}

const core::QentLogger &log()
{
    static const core::QentLogger logger = core::QentLogger::load(u"QentAuth"_s);
    return logger;
}

// Treats an absent entry, an invalid variant and blank text alike as no value: " abc " gives
// "abc", and "  " gives nothing.
std::optional<QString> trimmedText(const std::optional<QVariant> &value)
{
    if (!value || !value->isValid())
        return std::nullopt;
    const QString text = value->toString().trimmed();
    if (text.isEmpty())
        return std::nullopt;
    return text;
}

// A map with text keys, any other map (keys as text), or a JSON text of a map.
std::optional<QJsonObject> userMapOf(const QVariant &value)
{
    const int type = value.typeId();
    if (type == QMetaType::QJsonObject)
        return value.toJsonObject();
    if (type == QMetaType::QJsonValue) {
        const QJsonValue v = value.value<QJsonValue>();
        if (v.isObject())
            return v.toObject();
        // A JSON string is passed once more through the text branch below, which does not recurse,
        // so text nested inside text is unwrapped no further.
        if (v.isString())
            return userMapOf(QVariant(v.toString()));
        return std::nullopt;
    }
    if (type == QMetaType::QVariantMap)
        return QJsonObject::fromVariantMap(value.toMap());
    if (type == QMetaType::QVariantHash)
        return QJsonObject::fromVariantHash(value.toHash());
    if (type == QMetaType::QString) {
        const QString text = value.toString();
        if (text.trimmed().isEmpty())
            return std::nullopt;
        QJsonParseError error;
        const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8(), &error);
        // An array parses without an error too, so the object check is what refuses a text such as
        // [1].
        if (error.error != QJsonParseError::NoError || !doc.isObject())
            return std::nullopt;
        return doc.object();
    }
    return std::nullopt;
}

void reportKeychain(const SecureStorageError &error)
{
    SessionNotices::instance().reportKeychainUnavailable(error.message);
}

// Lets Qt do the escaping by putting the text in a one-element array and cutting off the two
// brackets: the text a"b becomes ["a\"b"], and then "a\"b" with its quotes kept.
QString quotedJson(const QString &text)
{
    const QByteArray a = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(a.mid(1, a.size() - 2));
}

bool storageOpen()
{
    return QentStorage::instance().isInitialized();
}

// Writes the access token to the keychain after mirroring it; a failure is logged, the mirror stays.
Future<Done> storeAccessToken(const QString &value)
{
    QentMemoryCache::instance().set(core::Env::token(), value);
    // The returned future resolves whether or not the write worked, so steps chained after it run
    // in both cases.
    return QentAuth::secureStorage().write(core::Env::token(), value).then(nullptr, [](const auto &written) {
        if (!written) {
            log().error(u"Could not persist access token in secure storage: "_s + written.error().message);
            reportKeychain(written.error());
        }
    });
}

// Reads back the refresh token that a request was sent with, so a failed renewal can be compared
// with the token stored by then. A request without a JSON object as its body gives an empty
// string.
QString carriedRefreshToken(const core::HttpRequest &request)
{
    if (!request.json || !request.json->isObject())
        return {};
    return jsonText(request.json->toObject().value(u"refreshToken"_s)).trimmed();
}

} // namespace

void QentAuth::setSecureStorage(std::shared_ptr<core::SecureStorage> storage)
{
    state().keychain = std::move(storage);
}

const SessionAnalyticsHooks &QentAuth::analyticsHooks()
{
    return state().analytics;
}

// Without a store set, a memory store is created and kept for later calls, and tokens written to
// it are gone when the process ends. The reference may dangle once setSecureStorage replaces the
// store, so use it at once and do not keep it.
core::SecureStorage &QentAuth::secureStorage()
{
    if (!state().keychain)
        state().keychain = std::make_shared<core::MemorySecureStorage>();
    return *state().keychain;
}

void QentAuth::setAnalyticsHooks(SessionAnalyticsHooks hooks)
{
    state().analytics = std::move(hooks);
}

// Looks at the memory cache alone. After a start it gives nothing until the token has been put
// there, even if the keychain holds one.
std::optional<QString> QentAuth::token()
{
    return trimmedText(QentMemoryCache::instance().read(core::Env::token()));
}

// Tries the memory cache first and local storage second. A cached value that is not a map falls
// through to the stored one, and a usable stored text is cached as an object, so later calls need
// not parse it again.
std::optional<QJsonObject> QentAuth::currentUserJson()
{
    if (const auto mirrored = QentMemoryCache::instance().currentUser()) {
        if (auto user = userMapOf(*mirrored))
            return user;
    }
    // Before storage is open the answer is "no user" rather than an error, so an early call looks
    // signed out unless the cache has the user.
    if (!storageOpen())
        return std::nullopt;
    const std::optional<QString> stored = QentStorage::instance().read(core::Env::currentUser());
    if (!stored)
        return std::nullopt;
    auto user = userMapOf(QVariant(*stored));
    if (user)
        QentMemoryCache::instance().set(core::Env::currentUser(), QVariant::fromValue(QJsonValue(*user)));
    return user;
}

std::optional<core::CurrentUser> QentAuth::curentUser()
{
    const auto map = currentUserJson();
    if (!map)
        return std::nullopt;
    // A map that fromJson refuses counts as no user, so isLoggeIn() can be false while
    // currentUserJson() still returns a map.
    auto user = core::CurrentUser::fromJson(*map);
    if (!user)
        return std::nullopt;
    return user.value();
}

// Rests on a readable user record alone. The tokens are not looked at, so the answer stays true
// when the access token has run out or the keychain is locked.
bool QentAuth::isLoggeIn()
{
    return curentUser().has_value();
}

// Stores the user before returning, then runs the access token, the refresh token and the
// analytics calls one after another. A failed keychain write does not break the chain, so signing
// in also completes with a locked keychain.
Future<Done> QentAuth::login(const QJsonObject &user, const std::optional<QString> &refreshToken,
                             const std::optional<QString> &accessToken)
{
    // An earlier sign-in may have left this set, and updateCurrentUser would then go on bypassing
    // storage for the new user.
    state().userInMemoryOnly = false;
    QentStorage::instance().storeJson(core::Env::currentUser(), user, true);
    Future<Done> accessStored = accessToken ? storeAccessToken(*accessToken) : Future<Done>::ready(Done{});
    return accessStored
        .then(nullptr,
              [refresh = refreshToken](const Done &) {
                  if (refresh && !refresh->trimmed().isEmpty())
                      return persistRefreshToken(refresh->trimmed());
                  // With no refresh token to save there is nothing that could fail, so the user
                  // stays in storage. Only a failed keychain write leads to the memory-only user
                  // below.
                  return Future<bool>::ready(true);
              })
        .then(nullptr, [user](bool persisted) {
            if (!persisted)
                keepUserInMemoryOnly();
            // The presence of "id" decides, not its content: {"_id":"7"} gives 7, but as soon as
            // "id" exists "_id" is not looked at.
            QString id =
                jsonText(user.contains(u"id"_s) ? user.value(u"id"_s) : user.value(u"_id"_s)).trimmed();
            // Hooks are optional, and calling an empty std::function would throw.
            if (state().analytics.identify)
                state().analytics.identify(id);
            if (state().analytics.flush)
                state().analytics.flush();
        });
}

void QentAuth::updateCurrentUser(const QJsonObject &user)
{
    // Follows what the sign-in settled: writing to storage here would bring back a stored user
    // whose refresh token was never saved.
    if (state().userInMemoryOnly) {
        QentMemoryCache::instance().set(core::Env::currentUser(), QVariant::fromValue(QJsonValue(user)));
        return;
    }
    QentStorage::instance().storeJson(core::Env::currentUser(), user, true);
}

core::CurrentUser QentAuth::updateCurrentUser(const core::CurrentUser &user)
{
    updateCurrentUser(user.toJson());
    return user;
}

// Handles local storage and the memory cache before returning, then removes the two keychain
// entries in turn, so token() is already empty while the future is pending. Keychain failures are
// logged and reported but do not show in the result; its error tells of a storage failure alone.
Future<Expected<Done, QString>> QentAuth::logout()
{
    using R = Expected<Done, QString>;
    // The controller ignores a repeated state, so without this the next session's expiry would
    // raise no signal.
    JwtController::internal().reset();
    state().userInMemoryOnly = false;
    // Taken now because the user record is deleted below, while its id is still needed to build
    // the key of that user's catalog.
    const QString userId = [] {
        const auto user = currentUserJson();
        if (!user)
            return QString();
        return jsonText(user->contains(u"id"_s) ? user->value(u"id"_s) : user->value(u"_id"_s)).trimmed();
    }();
    if (state().analytics.clearIdentity)
        state().analytics.clearIdentity();

    // Every step runs even when an earlier one fails, so nothing of the session is left behind.
    std::optional<QString> storageFailure;
    try {
        if (!userId.isEmpty())
            QentStorage::instance().deleteKey(kUserCatalogPrefix + userId);
        QentStorage::instance().deleteKey(kComposerCatalogKey);
        QentStorage::instance().deleteKey(core::Env::currentUser(), true);
    } catch (const std::exception &e) {
        storageFailure = QString::fromUtf8(e.what());
        log().error(u"Could not clear the stored session: "_s + *storageFailure);
    }
    // These removals stand outside the try block, so an exception from storage cannot leave the
    // user or the tokens readable in memory.
    QentMemoryCache::instance().remove(core::Env::currentUser());
    QentMemoryCache::instance().remove(core::Env::token());
    QentMemoryCache::instance().remove(kRefreshTokenKey);

    Future<Done> accessRemoved =
        secureStorage().remove(core::Env::token()).then(nullptr, [](const auto &removed) {
            if (!removed) {
                log().error(u"Could not delete access token from secure storage: "_s +
                            removed.error().message);
                reportKeychain(removed.error());
            }
        });
    // The second removal starts when the first has ended, whether that one succeeded or not.
    return accessRemoved
        .then(nullptr,
              [](const Done &) {
                  return secureStorage().remove(kRefreshTokenKey).then(nullptr, [](const auto &removed) {
                      if (!removed) {
                          log().error(u"Could not delete refresh token from secure storage: "_s +
                                      removed.error().message);
                          reportKeychain(removed.error());
                      }
                  });
              })
        .then(nullptr, [storageFailure](const Done &) -> R {
            // The storage failure is held back until here so that both keychain removals are
            // attempted before the caller hears of it.
            if (storageFailure)
                return core::unexpected(*storageFailure);
            return Done{};
        });
}

// Gives the cached text as it is, possibly blank or with spaces around it; readRefreshToken does
// the trimming.
std::optional<QString> QentAuth::refreshTokenValue()
{
    const auto value = QentMemoryCache::instance().read(kRefreshTokenKey);
    if (!value || !value->isValid())
        return std::nullopt;
    return value->toString();
}

// Has three outcomes that callers must keep apart: an error when the keychain cannot be read, an
// empty optional when no usable token is stored, and otherwise a trimmed, non-empty token. A token
// found in the keychain is cached, so the next call is answered from memory.
Future<Expected<std::optional<QString>, SecureStorageError>> QentAuth::readRefreshToken()
{
    using R = Expected<std::optional<QString>, SecureStorageError>;
    const std::optional<QString> mirrored = refreshTokenValue();
    if (mirrored && !mirrored->trimmed().isEmpty())
        return Future<R>::ready(std::optional<QString>(mirrored->trimmed()));
    return secureStorage().read(kRefreshTokenKey).then(nullptr, [](const R &read) -> R {
        if (!read) {
            reportKeychain(read.error());
            return read;
        }
        const QString value = read.value().value_or(QString()).trimmed();
        if (value.isEmpty())
            return std::optional<QString>();
        QentMemoryCache::instance().set(kRefreshTokenKey, value);
        return std::optional<QString>(value);
    });
}

Future<Done> QentAuth::injectRefreshToken(const QString &refreshToken)
{
    return persistRefreshToken(refreshToken).then(nullptr, [](bool) {});
}

// The result says whether the keychain took the token; the memory cache has it either way. login
// uses the result to decide if the user may stay in storage, while injectRefreshToken drops it.
Future<bool> QentAuth::persistRefreshToken(const QString &refreshToken)
{
    QentMemoryCache::instance().set(kRefreshTokenKey, refreshToken);
    return secureStorage()
        .write(kRefreshTokenKey, refreshToken)
        .then(nullptr, [refreshToken](const auto &written) {
            if (!written) {
                log().error(u"Could not persist refresh token in secure storage: "_s +
                            written.error().message);
                reportKeychain(written.error());
            }
            QentMemoryCache::instance().set(kRefreshTokenKey, refreshToken);
            return written.hasValue();
        });
}

void QentAuth::keepUserInMemoryOnly()
{
    // Set before the deletion, so later profile updates stay out of storage even if deleting
    // fails. The exception is caught here, and login still goes on to its analytics calls.
    state().userInMemoryOnly = true;
    try {
        QentStorage::instance().deleteKey(core::Env::currentUser(), false);
    } catch (const std::exception &e) {
        log().error(u"Could not remove the stored user: "_s + QString::fromUtf8(e.what()));
    }
}

// Clears the expiry state and the last failure, then saves the access token and after it the
// refresh token. A blank token is skipped, so the value held before stays in use instead of being
// overwritten with nothing.
Future<Done> QentAuth::refreshAuthTokens(const QString &accessToken, const QString &refreshToken)
{
    JwtController::internal().reset();
    state().lastFailure = AuthRefreshFailureReason::none;
    const QString access = accessToken.trimmed();
    const QString refresh = refreshToken.trimmed();
    Future<Done> accessStored = access.isEmpty() ? Future<Done>::ready(Done{}) : storeAccessToken(access);
    return accessStored.then(nullptr, [refresh](const Done &) {
        return refresh.isEmpty() ? Future<Done>::ready(Done{}) : injectRefreshToken(refresh);
    });
}

AuthRefreshFailureReason QentAuth::lastRefreshFailure()
{
    return state().lastFailure;
}

// Resolves with an access token, or with nothing after a failure whose reason lastRefreshFailure()
// then gives. Calls made during a renewal share its result, and their own base URL is not used.
Future<std::optional<QString>> QentAuth::refreshAccessToken(const QString &baseUrl)
{
    using Result = std::optional<QString>;
    if (state().inFlight)
        return *state().inFlight;
    Promise<Result> promise;
    // Set before the read below begins: if that read answered at once and ended in failure, finish
    // would otherwise clear the field first and leave a finished future behind for later callers.
    state().inFlight = promise.future();
    auto finish = [promise](Result result) {
        // Emptied before resolving, so a caller that asks for a renewal again from its handler
        // starts a new one.
        state().inFlight.reset();
        promise.resolve(std::move(result));
    };
    auto fail = [finish](AuthRefreshFailureReason reason, bool expire) {
        // The reason is recorded before the expiry signal, which is emitted synchronously, so a
        // slot can already read it. The waiting callers are answered last.
        state().lastFailure = reason;
        if (expire)
            JwtController::internal().sessionExpired();
        finish(std::nullopt);
    };
    state().lastFailure = AuthRefreshFailureReason::none;
    const QString base = baseUrl.trimmed();
    const int timeoutMs = state().refreshTimeoutMs;

    readRefreshToken().onFinished(nullptr, [finish, fail, base, timeoutMs](const auto &read) {
        if (!read) {
            // A keychain that cannot be read proves nothing about the session: keep it.
            fail(AuthRefreshFailureReason::temporary, false);
            return;
        }
        const QString sent = read.value().value_or(QString()).trimmed();
        if (sent.isEmpty()) {
            // A missing token raises the expiry signal only when a user is still recorded; for
            // someone signed out it is just a failed renewal.
            fail(AuthRefreshFailureReason::missingRefreshToken, isLoggeIn());
            return;
        }
        // The fetch handler's captured copy keeps the client alive during the request. The last
        // copy may go while the client is still delivering its result, so deleteLater leaves the
        // destruction to the event loop.
        std::shared_ptr<core::HttpClient> client(new core::HttpClient,
                                                 [](core::HttpClient *c) { c->deleteLater(); });
        client->setBaseUrl(base);
        client->setTimeouts(timeoutMs, timeoutMs, timeoutMs);
        core::HttpRequest request;
        request.method = "POST";
        request.path = kRefreshPath;
        request.json = QJsonObject{{u"refreshToken"_s, sent}};
        request.setHeader(u"content-type"_s, u"application/json"_s);
        for (const auto &header : deviceHeaders())
            request.setHeader(header.first, header.second);

        client->fetch(request).onFinished(
            nullptr, [client, finish, fail, sent](const core::HttpResult &result) {
                if (!result) {
                    const core::HttpError &error = result.error();
                    // The stored token is read again because it may have changed during the
                    // request. If A was sent and B is stored now, the refusal concerns A and says
                    // nothing about B, so callers get the current access token. If A is still
                    // stored, or the read fails, the status decides.
                    readRefreshToken().onFinished(nullptr, [error, finish, fail](const auto &storedRead) {
                        const QString stored =
                            storedRead ? storedRead.value().value_or(QString()).trimmed() : QString();
                        const QString carried = carriedRefreshToken(error.request);
                        if (!carried.isEmpty() && !stored.isEmpty() && carried != stored) {
                            finish(token()); // another writer rotated the session meanwhile
                            return;
                        }
                        // No response gives status 0, so a timeout is temporary just as a 500 is,
                        // and the session is kept. Of the statuses, 401 and 403 alone end it.
                        const int status = error.response ? error.response->statusCode : 0;
                        if (status == 401 || status == 403)
                            fail(AuthRefreshFailureReason::rejected, true);
                        else
                            fail(AuthRefreshFailureReason::temporary, false);
                    });
                    return;
                }
                const QJsonValue data = result->data;
                const QJsonObject body = data.isObject() ? data.toObject() : QJsonObject();
                // A missing or null body goes on as an empty object for fromJson to judge, while
                // an array, text or number is refused here.
                if (!data.isObject() && !data.isUndefined() && !data.isNull()) {
                    fail(AuthRefreshFailureReason::rejected, true); // a body that is not an object
                    return;
                }
                const auto parsed = RefreshTokenResponse::fromJson(body);
                if (!parsed) {
                    log().error(parsed.error());
                    fail(AuthRefreshFailureReason::rejected, true);
                    return;
                }
                const RefreshTokenResponse &reply = parsed.value();
                // Compared before anything is saved, because storing this reply would overwrite
                // the tokens of a newer sign-in: with A sent and B stored, the reply to A is
                // dropped.
                readRefreshToken().onFinished(nullptr, [reply, sent, finish](const auto &storedRead) {
                    const QString stored =
                        storedRead ? storedRead.value().value_or(QString()).trimmed() : QString();
                    if (!stored.isEmpty() && stored != sent) {
                        finish(token()); // a sign-in stored newer tokens meanwhile
                        return;
                    }
                    // Callers are answered after both tokens have been handled, so by then token()
                    // gives the new access token too.
                    refreshAuthTokens(reply.accessToken, reply.refreshToken)
                        .onFinished(nullptr, [reply, finish](const Done &) {
                            const QString access = reply.accessToken.trimmed();
                            // A blank access token in the reply was not stored, so the answer is
                            // the one held before, if there is one.
                            finish(access.isEmpty() ? token() : std::optional<QString>(access));
                        });
                });
            });
    });
    return promise.future();
}

void QentAuth::setDeviceInfo(std::shared_ptr<const core::QentDeviceInfo> deviceInfo)
{
    state().deviceInfo = std::move(deviceInfo);
}

// Returns an empty list until device information has been set and filled in, so a request made
// earlier goes out without these headers.
HeaderList QentAuth::deviceHeaders()
{
    HeaderList headers;
    if (!state().deviceInfo)
        return headers;
    const auto &info = state().deviceInfo->information;
    if (!info)
        return headers;
    // Has the form name/version (os; model), for example "App/1.2 (Linux; X1)".
    headers.append({u"user-agent"_s, info->package.appName + u'/' + info->package.version + u" ("_s +
                                         info->device.os + u"; "_s + info->device.model + u')'});
    // Keys in the order of the device map (a JSON object would sort them).
    QStringList members;
    for (const auto &pair : info->toMap())
        members << quotedJson(pair.first) + u':' + quotedJson(pair.second);
    // The pairs a=1 and b=2 give {"a":"1","b":"2"}; each value is sent as a JSON string, even one
    // that looks like a number.
    headers.append({u"x-device-meta"_s, u'{' + members.join(u',') + u'}'});
    const QString id = info->device.deviceId.value_or(QString()).trimmed();
    if (!id.isEmpty())
        headers.append({u"x-device-id"_s, id});
    return headers;
}

void QentAuth::setRefreshTimeoutForTesting(int ms)
{
    state().refreshTimeoutMs = ms;
}

// Puts the shared state back to its defaults but leaves the keychain object, the memory cache and
// local storage alone, so a test that needs those empty has to clear them itself.
void QentAuth::resetForTesting()
{
    AuthState &s = state();
    s.lastFailure = AuthRefreshFailureReason::none;
    s.inFlight.reset();
    s.refreshTimeoutMs = kRefreshTimeoutMs;
    s.analytics = {};
    s.deviceInfo.reset();
    s.userInMemoryOnly = false;
    JwtController::internal().reset();
}

} // namespace osvara::session
