#pragma once
// Stand-in for the analytics vendor's SDK: its calls are written to the log ("FirebaseAnalytics")
// and handed to an observer that tests can install. Nothing leaves the machine.
#include "core/async/expected.h"
#include "core/async/future.h"

#include <QJsonObject>
#include <QString>
#include <functional>
#include <optional>

namespace osvara::core {

struct FirebaseAnalyticsCall {
    enum class Kind { logEvent, setUserId };
    Kind kind = Kind::logEvent;
    QString name;                  // the event name (logEvent)
    QJsonObject parameters;        // logEvent
    std::optional<QString> userId; // setUserId; absent clears it
};

class FirebaseAnalytics {
public:
    // Fail when the platform services were not initialised (no default app).
    static Future<Expected<Done, QString>> logEvent(const QString &name, const QJsonObject &parameters);
    static Future<Expected<Done, QString>> setUserId(const std::optional<QString> &userId);

    // Sees every call that reached the vendor; an empty function removes the observer.
    static void setObserver(std::function<void(const FirebaseAnalyticsCall &)> observer);
};

} // namespace osvara::core
