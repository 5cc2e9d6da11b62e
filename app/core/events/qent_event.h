#pragma once
// The in-process event bus: an event's listeners run in order; the first that answers false
// stops the rest.
#include "core/async/future.h"

#include <QString>
#include <QVariantMap>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace osvara::core {

class SecureStorage;

enum class QentEventType { RouteHistoryEvent, SyncToQentCache };

inline const QString kScreenStorageKey = QStringLiteral("screenStorageScreen.key");

class QentEventListener {
public:
    virtual ~QentEventListener() = default;
    virtual Future<std::optional<bool>> handle(const std::optional<QVariantMap> &params) = 0;
};

class QentEventBus {
public:
    static QentEventBus &instance();

    // Replaces the listeners of an event (boot and tests).
    void setListeners(QentEventType type, std::vector<std::shared_ptr<QentEventListener>> listeners);
    const std::vector<std::shared_ptr<QentEventListener>> &listeners(QentEventType type) const;

    // Registers the application's events: route history, and the cache sync that reads the keychain.
    void registerDefaults(std::shared_ptr<SecureStorage> keychain);

    Future<Done> raise(QentEventType type, const std::optional<QVariantMap> &params = std::nullopt);

private:
    std::map<QentEventType, std::vector<std::shared_ptr<QentEventListener>>> _listeners;
};

// Raises an event on the process-wide bus.
Future<Done> eventOn(QentEventType type, const std::optional<QVariantMap> &params = std::nullopt);

} // namespace osvara::core
