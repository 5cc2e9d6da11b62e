#pragma once
// OnboardingDraftSnapshot: one saved local draft of the setup, with its JSON form (exactly 21 keys,
// in a fixed order, absent values as null) and the resume rule that picks the first step whose
// answer is missing or no longer valid, mapping the steps of the older flows onto this one.
#include "core/json/json_value.h"

#include <QString>
#include <functional>
#include <optional>

namespace osvara::onboarding {

struct OnboardingDraftSnapshot {
    qint64 step = 0;
    QString flowVariant = QStringLiteral("mobile");
    std::optional<QString> discoverySource;
    QString displayName;
    QString timezone;
    QString goalText;
    QString goalId;
    std::optional<QString> goalSuggestionId;
    std::optional<QString> motivationId;
    std::optional<QString> obstacleId;
    std::optional<QString> workingStyleId;
    std::optional<QString> subscriptionCountId;
    std::optional<qint64> subscriptionCountNumber;
    std::optional<QString> monthlySpendId;
    std::optional<qint64> monthlySpendUsd;
    std::optional<QString> forgottenChargeId;
    std::optional<QString> subscriptionPainId;
    std::optional<QString> weeklyUseId;
    QString timing = QStringLiteral("This week");
    qint64 checkInHour = 9;
    qint64 checkInMinute = 0;

    // Fails (with the key) when "step" or one of the four whole-number keys holds neither a number
    // nor null; strings take the text form of any other value. "step" is rounded, the other numbers
    // cut toward zero, the check-in time clamped.
    static core::Expected<OnboardingDraftSnapshot, QString> fromJson(const core::JsonObject &json);
    core::JsonObject toJson() const;

    bool operator==(const OnboardingDraftSnapshot &) const = default;
};

// The flow position to resume a restored draft at; the time-zone test decides whether its time
// zone is still offered.
int safeOnboardingResumeStep(const OnboardingDraftSnapshot &draft,
                             const std::function<bool(const QString &)> &isSupportedTimezone);

} // namespace osvara::onboarding
