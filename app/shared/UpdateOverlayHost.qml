pragma ComponentBehavior: Bound
import QtQuick
import Osvara.Shared

// The update overlay over the whole window: a barrier that takes all input, the dimming layer, a
// soft glow and the update screen, entering over 240 ms. Back and Escape are refused.
FocusScope {
    id: root
    objectName: "updateOverlay"

    required property UpdateOverlayActions actions
    // 0 hidden … 1 shown; the exit plays it backwards.
    property real progress: 0
    readonly property real fade: fadeCurve.value
    anchors.fill: parent
    focus: true

    Component.onCompleted: enter.start()

    EasingValue {
        id: fadeCurve
        progress: root.progress
        type: Easing.OutCubic
    }
    EasingValue {
        id: scaleCurve
        progress: root.progress
        type: Easing.OutBack
    }

    NumberAnimation {
        id: enter
        target: root
        property: "progress"
        from: 0
        to: 1
        duration: 240
    }
    NumberAnimation {
        id: exit
        target: root
        property: "progress"
        to: 0
        duration: 240
        onFinished: root.actions.exitFinished()
    }
    Connections {
        target: root.actions
        function onCloseRequested() {
            enter.stop();
            exit.from = root.progress;
            exit.start();
        }
    }

    Keys.onPressed: (event) => event.accepted = true
    Keys.onReleased: (event) => event.accepted = true

    MouseArea {
        // The barrier: transparent, not dismissible; nothing beneath receives input.
        objectName: "updateBarrier"
        anchors.fill: parent
        hoverEnabled: true
        acceptedButtons: Qt.AllButtons
        preventStealing: true
        onWheel: (wheel) => wheel.accepted = true
    }

    Rectangle {
        objectName: "updateDim"
        anchors.fill: parent
        color: QentTheme.tokens.neutral5
        opacity: 0.76 * root.fade
    }

    RadialGlow {
        anchors.fill: parent
        opacity: root.fade
    }

    ForceUpdateScreen {
        id: screen
        width: root.width
        height: root.height
        actions: root.actions
        opacity: root.fade
        scale: 0.975 + 0.025 * scaleCurve.value
        transform: Translate {
            y: screen.height * 0.03 * (1 - fadeCurve.value)
        }
    }
}
