import QtQuick
import Osvara.Shared
import Osvara.Onboarding
import Osvara.Onboarding.Controller

// The store introduction's loop, a square of its width: scattered tools with their prices gather
// into one store. Without a motion it rests on its still frame.
Item {
    id: art

    property OnboardingArtMotion motion: null

    implicitWidth: 280
    implicitHeight: width
    Accessible.role: Accessible.Graphic
    Accessible.name: "AI tools come together in one store"

    StoreGridPainter {

        dark: QentTheme.dark
        objectName: "store-grid-painter"
        anchors.fill: parent
        value: art.motion !== null ? art.motion.value : 0.75
    }

    OnboardingArtCover {
        art: art
        motion: art.motion
    }
}
