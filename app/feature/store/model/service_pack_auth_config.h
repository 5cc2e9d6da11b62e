#pragma once
// The sign-in configuration of an agent's manifest ("google-workspace", "single-connection",
// consent through "google-sign-in").
#include "feature/store/model/store_json.h"

namespace osvara::store {

class ServicePackAuthConfig {
public:
    static ServicePackAuthConfig fromJson(const JsonObject &json);

    const QString &type() const { return _type; }
    const QString &connectionModel() const { return _connectionModel; }
    const QStringList &providerIds() const { return _providerIds; }
    const std::optional<QString> &consentClient() const { return _consentClient; }

    // A Google Workspace sign-in with one connection, consented through Google sign-in or unnamed.
    bool isGoogleWorkspace() const;

private:
    ServicePackAuthConfig() = default;
    QString _type;
    QString _connectionModel;
    QStringList _providerIds;
    std::optional<QString> _consentClient;
};

} // namespace osvara::store
