#pragma once
// OnboardingJourneyTracker: the analytics events of the conversational setup. Every event starts
// with "onboarding_version" and is sent with the onboarding flow attached; a completed step carries
// the whole milliseconds since it was last shown.
#include "feature/onboarding/model/onboarding_flow.h"

#include <QString>
#include <QVariantMap>
#include <functional>
#include <optional>

namespace osvara::onboarding {

class OnboardingJourneyTracker {
public:
    struct Services {
        std::function<int()> version; // 12 for the setup screen
        std::function<void(const QString &name, const QVariantMap &parameters)> track;
        std::function<qint64()> nowMs;

        // The application's analytics queue with the onboarding flow attached, the system clock and
        // the version 12.
        static Services application();
    };

    explicit OnboardingJourneyTracker(Services services);

    // A given parameter replaces the tracker's own of the same name.
    void event(const QString &name, const QVariantMap &parameters = {}) const;
    void flowStarted() const;
    void stepViewed(const OnboardingStepDefinition &step, int position);
    void stepCompleted(const OnboardingStepDefinition &step, int position) const;
    void validationFailed(const OnboardingStepDefinition &step) const;
    void backTapped(const OnboardingStepDefinition &step) const;

private:
    Services _services;
    std::optional<qint64> _stepShownAtMs;
};

} // namespace osvara::onboarding
