#pragma once
// The own analytics queue: product events go to the vendor at once (no guarantee) and into a queue
// that survives restarts (key-value storage) and is sent in batches to "/analytics/events" while a
// user is signed in. Every operation completes; failures inside are swallowed. UI thread only.
#include "core/async/future.h"

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>
#include <QVariantMap>
#include <functional>
#include <memory>
#include <optional>

namespace osvara::core {

class HttpClient;

class OsvaraAnalyticsQueue : public QObject {
    Q_OBJECT
public:
    struct Options {
        std::function<std::optional<QString>()> token; // default: the session's access token mirror
        std::function<QString()> baseUrl;              // default: Constant::host, read at first send
        std::function<QString()> environment;          // default: the process's environment
    };

    explicit OsvaraAnalyticsQueue(Options options = {}, QObject *parent = nullptr);
    ~OsvaraAnalyticsQueue() override;

    // Records one event; a name that is not 2..40 of [a-z0-9_] starting with a letter (after trimming
    // and lower-casing) is dropped. includeFlow adds the onboarding flow id (creating one).
    Future<Done> track(const QString &name, const QVariantMap &parameters = {}, bool includeFlow = true);
    // Sends the 50 oldest records when someone is signed in; retries every 15 s while records remain.
    Future<Done> flush();
    // Sets the vendor's user id (clears it for none or blank) and, for an id, flushes soon.
    Future<Done> identify(const std::optional<QString> &userId);
    // Forgets the user id, the queue and the flow id, in memory and in storage.
    Future<Done> clearIdentity();
    // The current onboarding flow id, created and stored when there is none.
    Future<QString> beginOnboardingFlow();
    Future<Done> completeOnboardingFlow();
    // Stops the flush timer.
    void dispose();

    // Inspection, for diagnostics and tests.
    const QList<QJsonObject> &pending() const { return _queue; }
    std::optional<int> scheduledFlushDelayMs() const;
    bool isFlushing() const { return _flushing; }
    std::optional<QString> flowId() const { return _flowId; }

    static std::optional<QString> normalizedName(const QString &name);
    // Allow-listed keys only; booleans and numbers unchanged; texts trimmed, non-empty, at most 100
    // characters; anything else dropped.
    static QJsonObject safeParameters(const QVariantMap &parameters);

signals:
    // A flush was scheduled after the delay (0: at the next turn of the event loop).
    void flushScheduled(int delayMs);

private:
    Future<Done> _load();
    void _loadFromDisk();
    Future<Done> _persistQueue();
    void _scheduleFlush(int delayMs);
    void _finishFlush();
    QString _ensureFlowId();
    QJsonObject _record(const QString &name, const QJsonObject &parameters, const QString &flowId) const;
    HttpClient &_client();

    Options _options;
    QList<QJsonObject> _queue;
    std::unique_ptr<HttpClient> _http;
    Future<Done> _persistFuture = Future<Done>::ready(Done{});
    std::optional<Future<Done>> _loading;
    QTimer _flushTimer;
    std::optional<int> _scheduledDelay;
    bool _flushing = false;
    std::optional<QString> _flowId;
    std::optional<QString> _appVersion;
    QString _platform;
};

} // namespace osvara::core
