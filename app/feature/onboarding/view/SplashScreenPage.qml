pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Shapes
import Osvara.Shared
import Osvara.Onboarding.Controller

// The page of "/": the mascot on a dark diagonal gradient while the controller waits its second
// and picks where the start goes.
Rectangle {
    id: page
    objectName: "splashScreenPage"

    required property SplashScreenController controller

    color: QentTheme.tokens.neutral5b

    Shape {
        anchors.fill: parent
        ShapePath {
            strokeWidth: 0
            strokeColor: "transparent"
            fillGradient: LinearGradient {
                x1: 0
                y1: 0
                x2: page.width
                y2: page.height
                GradientStop { position: 0.0; color: QentTheme.tokens.neutral5b }
                GradientStop { position: 0.5; color: QentTheme.tokens.neutral7 }
                GradientStop { position: 1.0; color: QentTheme.tokens.neutral8f }
            }
            startX: 0
            startY: 0
            PathLine { x: page.width; y: 0 }
            PathLine { x: page.width; y: page.height }
            PathLine { x: 0; y: page.height }
            PathLine { x: 0; y: 0 }
        }
    }

    Image {
        id: mascot
        objectName: "splashMascot"
        // How far above its place the mascot starts, as a share of its height.
        property real lift: page.controller.reducedMotion ? 0 : 0.3
        width: 80
        height: 80
        anchors.centerIn: parent
        anchors.verticalCenterOffset: -lift * height
        opacity: page.controller.reducedMotion ? 1 : 0
        scale: page.controller.reducedMotion ? 1 : 0.8
        source: AppTheme.asset("assets/images/pngs/mascot_face.png")
        sourceSize.width: 160
        sourceSize.height: 160
        fillMode: Image.PreserveAspectFit
        smooth: true
    }

    ParallelAnimation {
        id: entrance
        SequentialAnimation {
            PauseAnimation { duration: 100 }
            NumberAnimation { target: mascot; property: "opacity"; to: 1; duration: 300 }
        }
        NumberAnimation {
            target: mascot
            property: "lift"
            to: 0
            duration: 400
            easing.type: Easing.OutBack
            easing.overshoot: 0.8
        }
        NumberAnimation { target: mascot; property: "scale"; to: 1; duration: 400; easing.type: Easing.OutCubic }
    }

    Component.onCompleted: {
        if (!page.controller.reducedMotion)
            entrance.start()
        page.controller.start()
    }
    Component.onDestruction: page.controller.stop()
}
