import QtQuick
import Osvara.Onboarding.Controller

// The conversational setup of "/onboarding/setup"; its steps are laid out by the setup's views.
Item {
    required property OnboardingSetupScreenControllerBase controller
}
