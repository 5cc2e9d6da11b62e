import QtQuick
import Osvara.Onboarding.Controller

// Stand-in of the store grid illustration, a square of its width: its properties, nothing drawn.
Item {
    property OnboardingArtMotion motion: null
    implicitWidth: 280
    implicitHeight: width
}
