import QtQuick
import Osvara.Onboarding
import Osvara.Onboarding.Controller
import Osvara.Shared

// The page of the "onboarding-art" demo: the store grid and the reveal's card stack side by side, at
// the sizes the onboarding screens give them, on the onboarding's background.
Rectangle {
    id: root
    objectName: "onboardingArtDemo"

    property OnboardingArtMotion gridMotion: null
    property OnboardingArtMotion stackMotion: null

    color: QentTheme.tokens.neutral96c

    Row {
        anchors.centerIn: parent
        spacing: 96

        OnboardingStoreGridArt {
            objectName: "demoStoreGrid"
            anchors.verticalCenter: parent.verticalCenter
            width: 280
            height: width
            motion: root.gridMotion
        }

        OnboardingSubscriptionStackArt {
            objectName: "demoSubscriptionStack"
            anchors.verticalCenter: parent.verticalCenter
            width: 300
            height: 245
            motion: root.stackMotion
            countLabel: "×3–5"
            monthlyLabel: "~$75/mo"
        }
    }
}
