/*
 * Mirrors product events to Firebase and keeps its own bounded, stored list that is posted in
 * batches. track() loads the stored state, appends a record, saves the list and starts the timer;
 * the timer calls flush(), which removes the sent records after a successful request, and
 * _finishFlush() plans another round while records remain. These steps share the queue, the flow
 * id and one single-shot timer. Their continuations are bound to the queue object, so they run on
 * its thread and are dropped once it is destroyed.
 */
#include "core/analytics/osvara_analytics_queue.h"

#include "core/analytics/analytics_keys.h"
#include "core/config/env.h"
#include "core/config/environment.h"
#include "core/device/platform_information.h"
#include "core/http/http_client.h"
#include "core/platform/firebase_analytics.h"
#include "core/storage/qent_memory_cache.h"
#include "core/storage/qent_storage.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QSet>
#include <QSysInfo>
#include <QUuid>

using namespace Qt::StringLiterals;

namespace osvara::core {
namespace {

namespace keys = analytics_keys;

QString key(const char *k)
{
    return QString::fromLatin1(k);
}

QString reportedEnvironment()
{
    const auto env = environment();
    if (!env)
        return u"unknown"_s;
    switch (env.value()) {
    case Environment::prod:
        return u"production"_s;
    case Environment::dev:
        return u"development"_s;
    case Environment::mock:
        return u"mock"_s;
    case Environment::testing:
        return u"testing"_s;
    }
    return u"unknown"_s;
}

std::optional<QString> sessionToken()
{
    const auto value = QentMemoryCache::instance().read(Env::token());
    if (!value)
        return std::nullopt;
    return value->toString();
}

// Storage that is not open (or fails) is passed over: the queue then lives in memory only.
std::optional<QString> readStored(const QString &k)
{
    try {
        return QentStorage::instance().read(k);
    } catch (...) {
        return std::nullopt;
    }
}

void writeStored(const QString &k, const QString &value)
{
    try {
        QentStorage::instance().store(k, value);
    } catch (...) {
    }
}

void removeStored(const QString &k)
{
    try {
        QentStorage::instance().deleteKey(k);
    } catch (...) {
    }
}

bool isAllowed(const QString &k)
{
    // The comparison is exact and case-sensitive: "step_id" passes, "Step_Id" does not.
    for (const auto allowed : keys::allowedParameters)
        if (k == QLatin1String(allowed.data(), qsizetype(allowed.size())))
            return true;
    return false;
}

QString newUuid()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces);
}

} // namespace

OsvaraAnalyticsQueue::OsvaraAnalyticsQueue(Options options, QObject *parent)
    : QObject(parent), _options(std::move(options))
{
    // Unset options are filled in here, so later code calls all three without checking. The token
    // is asked for at flushes and the environment for each record, while the base URL is read
    // once, when the client is built.
    if (!_options.token)
        _options.token = sessionToken;
    if (!_options.baseUrl)
        _options.baseUrl = [] { return Constant::host(); };
    if (!_options.environment)
        _options.environment = reportedEnvironment;
    _flushTimer.setSingleShot(true);
    connect(&_flushTimer, &QTimer::timeout, this, [this] {
        _scheduledDelay.reset();
        flush();
    });
    const auto facts = PlatformInformation::read();
    _platform = facts && !facts->os.isEmpty() ? facts->os.toLower() : QSysInfo::kernelType();
}

OsvaraAnalyticsQueue::~OsvaraAnalyticsQueue()
{
    dispose();
}

void OsvaraAnalyticsQueue::dispose()
{
    _flushTimer.stop();
    _scheduledDelay.reset();
}

std::optional<int> OsvaraAnalyticsQueue::scheduledFlushDelayMs() const
{
    return _flushTimer.isActive() ? _scheduledDelay : std::nullopt;
}

std::optional<QString> OsvaraAnalyticsQueue::normalizedName(const QString &name)
{
    // One letter plus 1 to 39 further characters gives the 2 to 40 range. " Sign_In " becomes
    // "sign_in" and passes; "a" and "2nd_step" are refused. Trimming and lower-casing have to come
    // before the match.
    static const QRegularExpression pattern(u"^[a-z][a-z0-9_]{1,39}$"_s);
    const QString normalized = name.trimmed().toLower();
    if (!pattern.match(normalized).hasMatch())
        return std::nullopt;
    return normalized;
}

QJsonObject OsvaraAnalyticsQueue::safeParameters(const QVariantMap &parameters)
{
    QJsonObject out;
    for (auto it = parameters.cbegin(); it != parameters.cend(); ++it) {
        if (!isAllowed(it.key()))
            continue;
        const QVariant &v = it.value();
        // The stored type decides, not what the value could convert to: the text "5" stays a text,
        // and lists, maps and dates fall to the default and are dropped.
        switch (v.typeId()) {
        case QMetaType::Bool:
            out.insert(it.key(), v.toBool());
            break;
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
        case QMetaType::Short:
        case QMetaType::UShort:
        case QMetaType::Double:
        case QMetaType::Float:
            out.insert(it.key(), QJsonValue::fromVariant(v));
            break;
        case QMetaType::QString: {
            QString text = v.toString().trimmed();
            if (text.isEmpty())
                break;
            if (text.size() > keys::maxTextParameterLength) {
                // Sizes count UTF-16 units. If an emoji occupies units 100 and 101, the cut moves
                // back to 99 and the emoji is left out whole.
                qsizetype cut = keys::maxTextParameterLength;
                // Never split a surrogate pair.
                if (text.at(cut - 1).isHighSurrogate())
                    --cut;
                text = text.left(cut);
            }
            out.insert(it.key(), text);
            break;
        }
        default:
            break;
        }
    }
    return out;
}

Future<Done> OsvaraAnalyticsQueue::_load()
{
    // Reads storage once. This has to precede any append: a later load would put old records
    // behind newer ones, and a save made before it would overwrite the stored events. The future
    // is already settled, yet continuations bound to the queue still run on a later turn of the
    // event loop.
    if (!_loading) {
        _loadFromDisk();
        _loading = Future<Done>::ready(Done{});
    }
    return *_loading;
}

void OsvaraAnalyticsQueue::_loadFromDisk()
{
    if (const auto flow = readStored(key(keys::onboardingFlowIdKey)); flow && !flow->isEmpty())
        _flowId = *flow;
    if (const auto stored = readStored(key(keys::pendingEventsKey))) {
        // Text that does not parse gives a document that is no array, so the queue simply starts
        // empty. Inside an array, only the elements that are not objects are skipped.
        const QJsonDocument doc = QJsonDocument::fromJson(stored->toUtf8());
        if (doc.isArray()) {
            const QJsonArray events = doc.array();
            for (const auto &v : events)
                if (v.isObject())
                    _queue.append(v.toObject());
        }
    }
    // Version "1.4.0" with build "27" becomes "1.4.0+27".
    if (const auto facts = PlatformInformation::read())
        _appVersion = facts->version + u'+' + facts->buildNumber;
}

Future<Done> OsvaraAnalyticsQueue::_persistQueue()
{
    // Each save waits for the one before it, which keeps writes in order. The list is read when
    // the step runs, not when it is requested, so two quick calls may both write the newest state.
    _persistFuture = _persistFuture.then(this, [this](const Done &) {
        QJsonArray all;
        for (const QJsonObject &record : _queue)
            all.append(record);
        writeStored(key(keys::pendingEventsKey),
                    QString::fromUtf8(QJsonDocument(all).toJson(QJsonDocument::Compact)));
    });
    return _persistFuture;
}

void OsvaraAnalyticsQueue::_scheduleFlush(int delayMs)
{
    // There is one planned flush at a time and the latest call wins, whether sooner or later. A
    // new event can thus replace a 15000 ms retry with 2000 ms, and a steady trickle of events
    // keeps pushing the flush back until the threshold is reached.
    _flushTimer.stop();
    _scheduledDelay = delayMs;
    _flushTimer.start(delayMs);
    emit flushScheduled(delayMs);
}

QString OsvaraAnalyticsQueue::_ensureFlowId()
{
    // The id is stored as soon as it is made, so a restart in mid-onboarding continues the same
    // flow.
    if (_flowId && !_flowId->isEmpty())
        return *_flowId;
    _flowId = newUuid();
    writeStored(key(keys::onboardingFlowIdKey), *_flowId);
    return *_flowId;
}

QJsonObject OsvaraAnalyticsQueue::_record(const QString &name, const QJsonObject &parameters,
                                          const QString &flowId) const
{
    // Everything is captured at tracking time, so a record sent much later still carries its
    // original time and environment. flush() relies on eventId to recognise what it has sent.
    QJsonObject record{{u"eventId"_s, newUuid()},
                       {u"name"_s, name},
                       {u"occurredAt"_s, QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs)},
                       {u"schemaVersion"_s, keys::schemaVersion}};
    if (!flowId.isEmpty())
        record.insert(u"flowId"_s, flowId);
    record.insert(u"platform"_s, _platform);
    if (_appVersion && !_appVersion->isEmpty())
        record.insert(u"appVersion"_s, *_appVersion);
    record.insert(u"environment"_s, _options.environment());
    record.insert(u"parameters"_s, parameters);
    return record;
}

Future<Done> OsvaraAnalyticsQueue::track(const QString &name, const QVariantMap &parameters, bool includeFlow)
{
    const std::optional<QString> normalized = normalizedName(name);
    if (!normalized)
        return Future<Done>::ready(Done{});
    return _load().then(this, [this, name = *normalized, parameters, includeFlow](const Done &) {
        const QJsonObject cleaned = safeParameters(parameters);
        const QString flow = includeFlow ? _ensureFlowId() : QString();

        // The allow list contains none of these three names, so an event's own parameters cannot
        // overwrite them.
        QJsonObject vendorParameters{{u"schema_version"_s, keys::schemaVersion}, {u"platform"_s, _platform}};
        if (!flow.isEmpty())
            vendorParameters.insert(u"flow_id"_s, flow);
        for (auto it = cleaned.begin(); it != cleaned.end(); ++it)
            vendorParameters.insert(it.key(), it.value());
        FirebaseAnalytics::logEvent(name, vendorParameters); // not awaited; its outcome does not matter

        _queue.append(_record(name, cleaned, flow));
        // The oldest record goes first: the 101st event pushes out the first. Being a loop, it
        // also shortens a stored list that was over the limit.
        while (_queue.size() > keys::maxQueued)
            _queue.removeFirst();
        _persistQueue();
        _scheduleFlush(_queue.size() < keys::immediateFlushThreshold ? keys::flushDelayMs : 0);
    });
}

HttpClient &OsvaraAnalyticsQueue::_client()
{
    // Built at the first send, after which the base URL stays fixed for the life of the queue.
    if (!_http) {
        _http = std::make_unique<HttpClient>();
        _http->setBaseUrl(_options.baseUrl());
        _http->setTimeouts(keys::clientTimeoutMs, keys::clientTimeoutMs, keys::clientTimeoutMs);
    }
    return *_http;
}

void OsvaraAnalyticsQueue::_finishFlush()
{
    // Failure and partial success share this path. With 70 records, a successful flush sends 50
    // and the other 20 wait for the retry delay, unless a later call reschedules.
    _flushing = false;
    if (!_queue.isEmpty())
        _scheduleFlush(keys::retryDelayMs);
}

Future<Done> OsvaraAnalyticsQueue::flush()
{
    // A second request during the first would send the same oldest records twice.
    if (_flushing || _queue.isEmpty())
        return Future<Done>::ready(Done{});
    // Without a token the records stay queued and no retry is planned; the next track() or
    // identify() with an id starts the timer again.
    const QString token = _options.token().value_or(QString()).trimmed();
    if (token.isEmpty())
        return Future<Done>::ready(Done{});
    _flushing = true;

    QJsonArray batch;
    QSet<QString> sent;
    for (qsizetype i = 0; i < _queue.size() && i < keys::batchSize; ++i) {
        batch.append(_queue.at(i));
        // Ids mark what was sent because positions can shift: track() may drop records from the
        // front while the request is under way.
        sent.insert(_queue.at(i).value(u"eventId"_s).toString());
    }
    HttpRequest request;
    request.method = "POST";
    request.path = key(keys::eventsEndpoint);
    request.json = QJsonObject{{u"events"_s, batch}};
    request.setHeader(u"Authorization"_s, u"Bearer "_s + token);

    return _client()
        .fetch(std::move(request))
        .then(this, [this, sent](const HttpResult &result) -> Future<Done> {
            if (!result) {
                _finishFlush(); // the batch stays for the next try
                return Future<Done>::ready(Done{});
            }
            // Records tracked during the request stay.
            _queue.removeIf(
                [&sent](const QJsonObject &r) { return sent.contains(r.value(u"eventId"_s).toString()); });
            // The flushing flag stays set until the shortened list has been handed to storage, so
            // no new flush starts in between.
            return _persistQueue().then(this, [this](const Done &) { _finishFlush(); });
        });
}

Future<Done> OsvaraAnalyticsQueue::identify(const std::optional<QString> &userId)
{
    const QString id = userId.value_or(QString()).trimmed();
    // The vendor's outcome is ignored: a flush is planned for a non-blank id even if setting it
    // failed.
    return FirebaseAnalytics::setUserId(id.isEmpty() ? std::nullopt : std::optional<QString>(id))
        .then(this, [this, id](const Expected<Done, QString> &) {
            if (!id.isEmpty())
                _scheduleFlush(keys::identifyFlushDelayMs);
        });
}

Future<Done> OsvaraAnalyticsQueue::clearIdentity()
{
    dispose();
    // Loading comes first so that a later first load cannot bring old events back before the empty
    // list is written.
    return _load().then(this, [this](const Done &) -> Future<Done> {
        _queue.clear();
        _flowId.reset();
        removeStored(key(keys::onboardingFlowIdKey));
        return _persistQueue().then(this, [](const Done &) -> Future<Done> {
            // The inner continuation only turns the vendor's result into Done, which keeps a
            // failure from the caller.
            return FirebaseAnalytics::setUserId(std::nullopt)
                .then(nullptr, [](const Expected<Done, QString> &) {});
        });
    });
}

Future<QString> OsvaraAnalyticsQueue::beginOnboardingFlow()
{
    // Waits for the load so that a stored id is reused instead of replaced.
    return _load().then(this, [this](const Done &) { return _ensureFlowId(); });
}

Future<Done> OsvaraAnalyticsQueue::completeOnboardingFlow()
{
    // Needs no load: with the stored key removed, a load that happens later finds no id to
    // restore.
    _flowId.reset();
    removeStored(key(keys::onboardingFlowIdKey));
    return Future<Done>::ready(Done{});
}

} // namespace osvara::core
