import QtQuick
import Osvara.Onboarding.Controller

// Stand-in of the milestone path illustration: its properties, nothing drawn.
Item {
    property OnboardingArtMotion motion: null
    property bool milestone: false
}
