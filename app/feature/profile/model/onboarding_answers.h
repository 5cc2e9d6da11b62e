#pragma once
// The onboarding answers that the draft and the completion requests carry, and their body.
#include "core/json/json_value.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace osvara::profile {

// What the onboarding subsystem hands over. Keys of the always-sent answers go out with whatever
// is given (null when absent); the optional ones only when given.
struct OnboardingAnswers {
    qint64 catalogVersion = 0;
    std::optional<QString> discoverySource; // only when given
    std::optional<QString> displayName;
    std::optional<QString> forgottenChargeId;
    QStringList goalIds;
    std::optional<QString> goalText;
    std::optional<QString> monthlySpendId; // only when given
    std::optional<double> monthlySpendUsd; // only when given
    std::optional<QString> recommendationId;
    std::optional<QString> subscriptionCountId;
    std::optional<QString> subscriptionPainId; // only when given
    std::optional<QString> timezone;
    std::optional<QString> weeklyUseId; // only when given

    bool operator==(const OnboardingAnswers &) const = default;
};

// The body in its fixed key order; "memorySeedEnabled" (true) only for the completion.
core::JsonObject onboardingBody(const OnboardingAnswers &answers, bool complete);

} // namespace osvara::profile
