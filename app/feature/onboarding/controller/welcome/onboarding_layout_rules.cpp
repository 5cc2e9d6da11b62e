/*
 * Turns measured sizes into the wide or compact layout and the dimensions that go with it.
 */
#include "feature/onboarding/controller/welcome/onboarding_layout_rules.h"

namespace osvara::onboarding {

bool OnboardingLayoutRules::isWide(double width, double height)
{
    // Both limits are inclusive and both must hold: 1200 by 600 is not wide.
    return width >= wideMinWidth && height >= wideMinHeight;
}

bool OnboardingLayoutRules::isCompactWindow(double windowHeight)
{
    return windowHeight < compactWindowBelow;
}

int OnboardingLayoutRules::brandGap(bool wide)
{
    return wide ? 34 : 28;
}

int OnboardingLayoutRules::maxContentWidth(bool wide)
{
    return wide ? 960 : 480;
}

} // namespace osvara::onboarding
