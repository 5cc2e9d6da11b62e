import QtQuick
import Osvara.Shared
import Osvara.Onboarding
import Osvara.Onboarding.Controller

// The message steps' illustration, full width by the height it is given: the milestone path, or
// without the milestone flag the person with its rays, at the motion's value (the final frame
// without a motion). Hidden from accessibility.
Item {
    id: art

    property OnboardingArtMotion motion: null
    property bool milestone: false

    implicitWidth: 300
    implicitHeight: 230
    Accessible.ignored: true

    OnboardingPathPainter {

        dark: QentTheme.dark
        objectName: "onboarding-path-painter"
        anchors.fill: parent
        t: art.motion !== null ? art.motion.value : 1
        milestone: art.milestone
    }

    OnboardingArtCover {
        art: art
        motion: art.motion
    }
}
