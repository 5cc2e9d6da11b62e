/*
 * Checks, logs and reports analytics calls within the process. Both calls pack their data into a
 * FirebaseAnalyticsCall and pass it with a log line to deliver(), which answers with a future that
 * is already complete.
 */
#include "core/platform/firebase_analytics.h"

#include "core/logging/qent_logger.h"
#include "core/platform/firebase_core.h"

#include <QJsonDocument>

using namespace Qt::StringLiterals;

namespace osvara::core {
namespace {

// One slot for the whole process, built on first use; setObserver() overwrites it, so at most one
// observer is installed.
std::function<void(const FirebaseAnalyticsCall &)> &observerSlot()
{
    static std::function<void(const FirebaseAnalyticsCall &)> observer;
    return observer;
}

Future<Expected<Done, QString>> deliver(const FirebaseAnalyticsCall &call, const QString &line)
{
    // A call refused here is neither logged nor shown to the observer, so initializeApp() has to
    // come first.
    if (!FirebaseCore::isInitialized())
        return Future<Expected<Done, QString>>::ready(unexpected(u"no default app"_s));
    QentLogger::load(u"FirebaseAnalytics"_s).debug(line);
    // The observer runs inside the call, before the caller holds the future.
    if (observerSlot())
        observerSlot()(call);
    return Future<Expected<Done, QString>>::ready(Done{});
}

} // namespace

Future<Expected<Done, QString>> FirebaseAnalytics::logEvent(const QString &name,
                                                            const QJsonObject &parameters)
{
    FirebaseAnalyticsCall call{FirebaseAnalyticsCall::Kind::logEvent, name, parameters, std::nullopt};
    return deliver(call, u"logEvent "_s + name + u' ' +
                             QString::fromUtf8(QJsonDocument(parameters).toJson(QJsonDocument::Compact)));
}

Future<Expected<Done, QString>> FirebaseAnalytics::setUserId(const std::optional<QString> &userId)
{
    FirebaseAnalyticsCall call{FirebaseAnalyticsCall::Kind::setUserId, {}, {}, userId};
    // Only an absent id counts as cleared; a present but empty text is still passed on as an id.
    return deliver(call, userId ? u"setUserId "_s + *userId : u"setUserId (cleared)"_s);
}

void FirebaseAnalytics::setObserver(std::function<void(const FirebaseAnalyticsCall &)> observer)
{
    observerSlot() = std::move(observer);
}

} // namespace osvara::core
