#pragma once
// OnboardingRecoveryStatus: the finishing page's reading of GET "/users/onboarding/status".
#include "core/network/server_response.h"

#include <QJsonObject>

namespace osvara::onboarding {

class OnboardingRecoveryStatus {
public:
    explicit OnboardingRecoveryStatus(QJsonObject map) : _map(std::move(map)) {}
    // The reply's data when it is a map, else the raw map; a "data" map inside it wins.
    static OnboardingRecoveryStatus fromResponse(const core::ServerResponse &response);

    bool confirming() const;   // "workspaceState" is "provisioning"
    bool needsSupport() const; // "interventionRequired" is true
    bool canEnterChat() const; // "canEnterChat" is true
    // 2 seconds during the first minute, 5 seconds from then on.
    static int pollIntervalMs(qint64 elapsedMs);

    const QJsonObject &map() const { return _map; }

private:
    QJsonObject _map;
};

} // namespace osvara::onboarding
