/*
 * Holds the setup's fixed step table and answers lookups by position, by step kind and by text id.
 * The table is built once on first use and then shared, so the references handed out stay valid
 * while the program runs. Position lookups are clamped first, whereas the searches report a miss
 * as -1. The text ids are spelled in one switch, which the search by text goes through as well.
 */
#include "feature/onboarding/model/onboarding_flow.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace osvara::onboarding {

QString stepIdString(OnboardingStepId id)
{
    switch (id) {
    case OnboardingStepId::belief:
        return u"belief"_s;
    case OnboardingStepId::preferredName:
        return u"preferred_name"_s;
    case OnboardingStepId::subscriptionCount:
        return u"subscription_count"_s;
    case OnboardingStepId::monthlySpend:
        return u"monthly_spend"_s;
    case OnboardingStepId::forgottenCharge:
        return u"forgotten_charge"_s;
    case OnboardingStepId::weeklyUse:
        return u"weekly_use"_s;
    case OnboardingStepId::subscriptionReveal:
        return u"subscription_reveal"_s;
    case OnboardingStepId::appIntro:
        return u"app_intro"_s;
    case OnboardingStepId::subscriptionProof:
        return u"subscription_proof"_s;
    case OnboardingStepId::timezone:
        return u"timezone"_s;
    case OnboardingStepId::discovery:
        return u"discovery"_s;
    case OnboardingStepId::socialProof:
        return u"social_proof"_s;
    }
    // Reached only for a value outside the enumerators; the empty result matches no step.
    return {};
}

const QList<OnboardingStepDefinition> &OsvaraOnboardingFlow::steps()
{
    // The order here is the order of the flow, and the number of rows must equal length, because
    // clamping relies on length and not on the list's size.
    static const QList<OnboardingStepDefinition> flow{
        {OnboardingStepId::belief, u"Let’s count"_s, false},
        {OnboardingStepId::preferredName, u"That’s me"_s, true},
        {OnboardingStepId::subscriptionCount, u"Continue"_s, false},
        {OnboardingStepId::monthlySpend, u"Continue"_s, false},
        {OnboardingStepId::forgottenCharge, u"Continue"_s, false},
        {OnboardingStepId::weeklyUse, u"Continue"_s, false},
        {OnboardingStepId::subscriptionReveal, u"Show me how"_s, false},
        {OnboardingStepId::appIntro, u"Show me the tools"_s, false},
        {OnboardingStepId::subscriptionProof, u"I’m in"_s, false},
        {OnboardingStepId::timezone, u"Use this time zone"_s, false},
        {OnboardingStepId::discovery, u"Continue"_s, false},
        {OnboardingStepId::socialProof, u"Count me in"_s, false},
    };
    return flow;
}

int OsvaraOnboardingFlow::clamp(int position)
{
    // With twelve steps, -1 becomes 0 and 12 becomes 11.
    return std::clamp(position, 0, length - 1);
}

const OnboardingStepDefinition &OsvaraOnboardingFlow::at(int position)
{
    return steps().at(clamp(position));
}

int OsvaraOnboardingFlow::indexOf(OnboardingStepId id)
{
    const auto &flow = steps();
    for (int i = 0; i < flow.size(); ++i)
        if (flow.at(i).id == id)
            return i;
    return -1;
}

int OsvaraOnboardingFlow::indexOf(const QString &stepId)
{
    // A linear scan is enough for so short a table; "weekly_use" gives 5, and an unknown or empty
    // id gives -1.
    const auto &flow = steps();
    for (int i = 0; i < flow.size(); ++i)
        if (flow.at(i).stepId() == stepId)
            return i;
    return -1;
}

} // namespace osvara::onboarding
