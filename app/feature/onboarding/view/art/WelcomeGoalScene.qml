import QtQuick
import Osvara.Shared
import Osvara.Onboarding
import Osvara.Onboarding.Controller

// The welcome screen's illustration: the 300 by 190 scene scaled to fit its box (390 by 248) with
// its proportions kept, the staircase and the flag drawn at the motion's value (the final frame
// without a motion) behind the walker. Hidden from accessibility.
Item {
    id: scene
    objectName: "welcome-goal-scene"

    property OnboardingArtMotion motion: null

    // The scene's scale and its top-left corner in the box.
    readonly property real fit: Math.min(width / 300, height / 190)
    readonly property real sceneLeft: (width - 300 * fit) / 2
    readonly property real sceneTop: (height - 190 * fit) / 2

    implicitWidth: 390
    implicitHeight: 248
    Accessible.ignored: true

    WelcomeStepsPainter {

        dark: QentTheme.dark
        objectName: "welcome-steps-painter"
        anchors.fill: parent
        t: scene.motion !== null ? scene.motion.value : 1
    }

    WelcomeFigurePainter {

        dark: QentTheme.dark
        objectName: "welcome-figure"
        x: scene.sceneLeft + 35 * scene.fit
        y: scene.sceneTop + (190 - 8 - 178) * scene.fit
        width: 168 * scene.fit
        height: 178 * scene.fit
    }

    OnboardingArtCover {
        art: scene
        motion: scene.motion
    }
}
