#pragma once
// The conversational setup's twelve steps, in order, each with its analytics id, the label of its
// continue button and whether its text field takes the focus. Steps are addressed by position.
#include <QList>
#include <QString>

namespace osvara::onboarding {

enum class OnboardingStepId {
    belief,
    preferredName,
    subscriptionCount,
    monthlySpend,
    forgottenCharge,
    weeklyUse,
    subscriptionReveal,
    appIntro,
    subscriptionProof,
    timezone,
    discovery,
    socialProof,
};

// The analytics identifier of a step kind, e.g. "preferred_name".
QString stepIdString(OnboardingStepId id);

struct OnboardingStepDefinition {
    OnboardingStepId id = OnboardingStepId::belief;
    QString continueLabel = QStringLiteral("Continue");
    bool takesFocus = false;

    QString stepId() const { return stepIdString(id); }
};

class OsvaraOnboardingFlow {
public:
    static constexpr int length = 12;

    static const QList<OnboardingStepDefinition> &steps();
    // The definition at the position, clamped into 0..11 first.
    static const OnboardingStepDefinition &at(int position);
    static int clamp(int position);
    // The position of the first step of that kind, or -1.
    static int indexOf(OnboardingStepId id);
    // The position of the step with that analytics id, or -1.
    static int indexOf(const QString &stepId);
};

} // namespace osvara::onboarding
