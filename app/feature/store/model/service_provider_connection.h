#pragma once
// The user's connection to one provider of an agent.
#include "feature/store/model/store_json.h"

namespace osvara::store {

class ServiceProviderConnection {
public:
    static ServiceProviderConnection fromJson(const JsonObject &json);

    const QString &providerId() const { return _providerId; }
    const QString &status() const { return _status; }
    const std::optional<QString> &lastError() const { return _lastError; }

private:
    ServiceProviderConnection() = default;
    QString _providerId;
    QString _status;
    std::optional<QString> _lastError;
};

} // namespace osvara::store
