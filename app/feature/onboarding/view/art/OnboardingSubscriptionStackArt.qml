import QtQuick
import Osvara.Onboarding.Controller

// Stand-in of the subscription stack illustration: its properties, nothing drawn.
Item {
    property OnboardingArtMotion motion: null
    property string countLabel
    property string monthlyLabel
}
