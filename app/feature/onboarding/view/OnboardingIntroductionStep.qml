import QtQuick
import Osvara.Onboarding.Controller

// The store introduction: its title and subtitle over the store grid, 280 square (230 compact).
OnboardingConversationLayout {
    id: step

    property OnboardingArtMotion motion: null

    body: Item {
        width: parent ? parent.width : 0
        height: 26 + grid.height

        OnboardingStoreGridArt {
            id: grid
            objectName: "onboarding-store-art"
            y: 26
            anchors.horizontalCenter: parent.horizontalCenter
            width: step.compact ? 230 : 280
            height: width
            motion: step.motion
        }
    }
}
