/*
 * Answers a locator from the cache, else from a request already in flight, else from a new GET.
 * Both maps are keyed by attachment id, so locators that differ only in their file name share one
 * address and one request. attempt schedules itself again through a timer until it has an address,
 * a final refusal or no attempts left, and the failures it meets become an empty result instead of
 * an error. resolve stores a successful answer and clears the in-flight entry when the request
 * ends.
 */
#include "feature/chat/model/access/attachment_access_resolver.h"

#include "core/network/path_segment.h"
#include "feature/chat/model/chat_model_keys.h"
#include "feature/chat/model/network/chat_network_keys.h"

#include <QJsonObject>
#include <QPointer>
#include <QTimer>
#include <QUrl>
#include <cmath>

using namespace Qt::StringLiterals;
using namespace osvara::core;

namespace osvara::chat {

AttachmentAccessResolver::AttachmentAccessResolver(std::shared_ptr<HttpClient> client, QObject *parent)
    : QObject(parent), _client(std::move(client)), _clock([] { return QDateTime::currentDateTime(); })
{}

std::optional<QString> AttachmentAccessResolver::attachmentId(const QString &locator)
{
    // The scheme is compared case-sensitively, while QUrl lower-cases the host, so ids that differ
    // only in case share a cache entry: an id written "att-7F" becomes "att-7f".
    const QString text = locator.trimmed();
    if (!text.startsWith(keys::attachmentScheme))
        return std::nullopt;
    const QUrl url(text, QUrl::TolerantMode);
    if (!url.isValid())
        return std::nullopt;
    const QString host = url.host().trimmed();
    if (host.isEmpty())
        return std::nullopt;
    return host;
}

bool AttachmentAccessResolver::isUsable(const AttachmentAccessResult &result) const
{
    // With the 30-second margin, an address that expires at 12:00:00 is used until just before
    // 11:59:30; at that moment the two sides are equal and the test fails.
    return _clock().addSecs(refreshMarginSeconds) < result.expiresAt;
}

std::optional<QString> AttachmentAccessResolver::cachedUrl(const QString &locator) const
{
    const auto id = attachmentId(locator);
    if (!id)
        return std::nullopt;
    // A stale entry is only ignored here, not removed; the next successful answer overwrites it.
    const auto it = _cache.constFind(*id);
    if (it == _cache.cend() || !isUsable(*it))
        return std::nullopt;
    return it->url;
}

void AttachmentAccessResolver::invalidate(const QString &locator)
{
    if (const auto id = attachmentId(locator))
        _cache.remove(*id);
}

Future<std::optional<QString>> AttachmentAccessResolver::resolve(const QString &locator, bool forceRefresh)
{
    using R = std::optional<QString>;
    const QString text = locator.trimmed();
    const auto id = attachmentId(text);
    if (!id)
        return Future<R>::ready(text.isEmpty() ? R() : R(text));
    // Dropping the entry before asking means that a failed refresh leaves no old address for later
    // callers.
    if (forceRefresh)
        _cache.remove(*id);
    else if (const auto cached = cachedUrl(text))
        return Future<R>::ready(cached);

    auto toUrl = [](const Access &access) -> R { return access ? R(access->url) : R(); };
    // One request per attachment at a time; a forced refresh joins the one in flight.
    if (const auto it = _inFlight.constFind(*id); it != _inFlight.cend())
        return it->future.then(nullptr, toUrl);

    const quint64 serial = ++_serial;
    Future<Access> request = requestAccess(*id);
    // Registered before the continuation is attached, so the entry is there to be removed however
    // soon the continuation runs.
    _inFlight.insert(*id, InFlight{serial, request});
    QPointer<AttachmentAccessResolver> self(this);
    // The lambda captures this by value, which copies the string behind the reference; the
    // continuation outlives the local id.
    const QString &key = *id;
    return request.then(nullptr, [self, key, serial, toUrl](const Access &access) -> R {
        if (self) {
            // Only successes are cached, so after a failure the next resolve starts a new request.
            if (access)
                self->_cache.insert(key, *access);
            // The serial ties the removal to this very request: an entry registered later under
            // the same id stays.
            const auto it = self->_inFlight.constFind(key);
            if (it != self->_inFlight.cend() && it->serial == serial)
                self->_inFlight.remove(key);
        }
        return toUrl(access);
    });
}

Future<AttachmentAccessResolver::Access> AttachmentAccessResolver::requestAccess(const QString &id)
{
    Promise<Access> promise;
    attempt(id, 1, promise);
    return promise.future();
}

bool AttachmentAccessResolver::isRetryableAccessError(const HttpError &error)
{
    // A positive status decides alone, whatever the error kind: 404 and 503 are tried again, 403
    // is final. The kind counts only when no status arrived.
    const int status = error.response ? error.response->statusCode : 0;
    if (status > 0)
        return status == 400 || status == 404 || status == 408 || status == 409 || status == 425 ||
               status == 429 || status >= 500;
    switch (error.kind) {
    case HttpErrorKind::connectionError:
    case HttpErrorKind::connectionTimeout:
    case HttpErrorKind::sendTimeout:
    case HttpErrorKind::receiveTimeout:
    case HttpErrorKind::unknown:
        return true;
    case HttpErrorKind::badCertificate:
    case HttpErrorKind::cancel:
    case HttpErrorKind::badResponse:
        return false;
    }
    return false;
}

namespace {

// The lifetime in seconds: a number truncated, a text read as a whole number; else the default.
int lifetimeOf(const QJsonValue &value)
{
    qint64 seconds = 0;
    if (value.isDouble()) {
        const double d = value.toDouble();
        seconds = std::isfinite(d) ? qint64(std::trunc(d)) : 0;
    } else if (value.isString()) {
        bool ok = false;
        seconds = value.toString().trimmed().toLongLong(&ok);
        if (!ok)
            seconds = 0;
    }
    // 90.7 gives 90 and " 120 " gives 120, while "1.5" is no whole number and gets the default, as
    // do zero and negative values. The upper bound keeps the result within int.
    return seconds > 0 && seconds < (1LL << 31) ? int(seconds)
                                                : AttachmentAccessResolver::defaultLifetimeSeconds;
}

QString accessTextOf(const QJsonValue &value)
{
    if (value.isString())
        return value.toString().trimmed();
    // 17 significant digits are enough to tell any two doubles apart. Null, arrays and objects
    // fall through to the empty text, which attempt reads as no address.
    if (value.isDouble())
        return QString::number(value.toDouble(), 'g', 17);
    if (value.isBool())
        return value.toBool() ? u"true"_s : u"false"_s;
    return {};
}

} // namespace

void AttachmentAccessResolver::attempt(const QString &id, int number, Promise<Access> promise)
{
    const auto segment = encodePathSegment(id);
    // An id that cannot form a path segment ends here, without a request or a retry.
    if (!segment) {
        promise.resolve(std::nullopt);
        return;
    }
    QPointer<AttachmentAccessResolver> self(this);
    auto retryLater = [self, id, number, promise]() {
        if (!self) {
            promise.resolve(std::nullopt);
            return;
        }
        QTimer::singleShot(number * retryStepMs, self,
                           [self, id, number, promise] { self->attempt(id, number + 1, promise); });
    };
    const QString path = netkeys::uploadAttachments + u'/' + *segment + u"/access"_s;
    _client->get(path).onFinished(nullptr, [self, number, promise, retryLater](const HttpResult &result) {
        if (!self) {
            promise.resolve(std::nullopt);
            return;
        }
        if (!result) {
            if (number < maxAttempts && isRetryableAccessError(result.error()))
                retryLater();
            else
                promise.resolve(std::nullopt);
            return;
        }
        const QJsonValue decoded = result->data;
        if (!decoded.isObject()) {
            // A reply that cannot be read is tried again like a transient failure.
            if (number < maxAttempts)
                retryLater();
            else
                promise.resolve(std::nullopt);
            return;
        }
        const QJsonObject body = decoded.toObject();
        // Takes both shapes of reply: the fields inside a "data" object, or directly at the top
        // level.
        const QJsonObject payload =
            body.value(u"data"_s).isObject() ? body.value(u"data"_s).toObject() : body;
        const QString url = accessTextOf(payload.value(u"url"_s));
        // A readable reply without an address is a final answer, unlike an unreadable one, and
        // uses up no further attempts.
        if (url.isEmpty()) {
            promise.resolve(std::nullopt);
            return;
        }
        // The lifetime counts from the arrival of the reply, on the same clock that isUsable
        // reads, so a clock set through setClock governs both.
        promise.resolve(
            AttachmentAccessResult{url, self->_clock().addSecs(lifetimeOf(payload.value(u"expiresIn"_s)))});
    });
}

} // namespace osvara::chat
