/*
 * Reads the onboarding status reply into a map and answers yes-or-no questions from it, treating a
 * missing or wrongly typed field as no.
 */
#include "feature/onboarding/controller/onboarding_recovery_status.h"

#include "feature/onboarding/model/onboarding_keys.h"

using namespace Qt::StringLiterals;

namespace osvara::onboarding {

OnboardingRecoveryStatus OnboardingRecoveryStatus::fromResponse(const core::ServerResponse &response)
{
    QJsonObject map = response.data().isObject() ? response.data().toObject() : response.json();
    const QJsonValue inner = map.value(u"data"_s);
    // Handles a reply wrapped once more; without an inner data map the outer one is kept.
    if (inner.isObject())
        map = inner.toObject();
    return OnboardingRecoveryStatus(map);
}

bool OnboardingRecoveryStatus::confirming() const
{
    const QJsonValue v = _map.value(keys::workspaceState);
    return v.isString() && v.toString() == keys::provisioning;
}

bool OnboardingRecoveryStatus::needsSupport() const
{
    const QJsonValue v = _map.value(keys::interventionRequired);
    return v.isBool() && v.toBool();
}

bool OnboardingRecoveryStatus::canEnterChat() const
{
    const QJsonValue v = _map.value(keys::canEnterChat);
    return v.isBool() && v.toBool();
}

int OnboardingRecoveryStatus::pollIntervalMs(qint64 elapsedMs)
{
    // At 59999 ms the answer is still 2000; at 60000 it becomes 5000.
    return elapsedMs < 60000 ? 2000 : 5000;
}

} // namespace osvara::onboarding
