import QtQuick
import Osvara.Onboarding.Controller

// The welcome screen's illustration box; the scene itself is drawn by the illustrations' owner.
Item {
    property OnboardingArtMotion motion: null
    implicitWidth: 390
    implicitHeight: 248
}
