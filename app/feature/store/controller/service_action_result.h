#pragma once
// ServiceActionResult: what an agent detail action answered, handed to the page.
#include <QString>
#include <QStringList>
#include <optional>

namespace osvara::store {

struct ServiceActionResult {
    bool success = false;
    std::optional<QString> message;
    std::optional<QString> errorCode; // from a provider authorisation only
    bool operationStarted = false;
    bool requiresAuth = false;
    std::optional<QString> authType;
    std::optional<QString> authSessionId;
    std::optional<QString> providerId;
    std::optional<QString> action;
    QStringList requestedScopes;

    static ServiceActionResult failure(const QString &text)
    {
        ServiceActionResult r;
        r.message = text;
        return r;
    }
    // What an action answers once its controller is gone: the page ignores it.
    static ServiceActionResult disposed() { return {}; }
    bool operator==(const ServiceActionResult &) const = default;
};

} // namespace osvara::store
