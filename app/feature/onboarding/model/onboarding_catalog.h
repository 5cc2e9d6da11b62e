#pragma once
// The small local catalog of goals (one per goal category), the visual context of the goal chosen
// for a setup with the recommendation id the server receives, and the rule that files a typed
// goal under a category with the sentence that opens the first piece of work.
#include <QList>
#include <QString>
#include <optional>

namespace osvara::onboarding {

// One of "customers", "design", "content", "business", "everyday", "other".
using GoalCategory = QString;

struct OsvaraGoalPresentation {
    QString id; // equals its category
    bool operator==(const OsvaraGoalPresentation &) const = default;
};

struct OnboardingVisualContext {
    OsvaraGoalPresentation goal;
    int catalogVersion = 1;

    // The catalog version in decimal, ":" and the goal id, e.g. "1:other".
    QString recommendationId() const;
    bool operator==(const OnboardingVisualContext &) const = default;
};

class OsvaraOnboardingCatalog {
public:
    // In the order "content", "customers", "design", "business", "everyday", "other".
    static const QList<OsvaraGoalPresentation> &goals();
    // The goal whose id equals the id exactly (letter case included).
    static std::optional<OsvaraGoalPresentation> findGoal(const QString &id);
    static std::optional<OnboardingVisualContext> visualContext(int catalogVersion, const QString &id);
};

struct OnboardingStartingPlan {
    GoalCategory category;
    QString firstStep;

    // The first pattern group found anywhere in the lower-cased text decides; "other" otherwise.
    static GoalCategory categoryFor(const QString &goalText);
    static OnboardingStartingPlan forGoal(const QString &goalText);
    static OnboardingStartingPlan forCategory(const GoalCategory &category);
};

} // namespace osvara::onboarding
