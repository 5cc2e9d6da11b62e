import QtQuick
import QtQuick.Controls.Basic
import Osvara.Shared

// The page scaffold: background, padding (16 left and right by default), an optional input
// barrier, and a tap on empty space takes the focus away from text fields.
Page {
    id: root
    objectName: "qentSkeleton"

    property bool blockInput: false
    property color backgroundColor: QentTheme.colors.background
    property real paddingHorizontal: 16
    property real paddingVertical: 0
    property bool resizeToAvoidBottomInset: true
    default property alias content: holder.data

    padding: 0
    background: Rectangle {
        color: root.backgroundColor
    }

    LoadingOverlay {
        anchors.fill: parent
        loading: false

        Item {
            id: defocus
            objectName: "skeletonFocusSink"
            anchors.fill: parent
            TapHandler {
                objectName: "skeletonTap"
                onTapped: defocus.forceActiveFocus()
            }
        }

        Item {
            id: holder
            x: root.paddingHorizontal
            y: root.paddingVertical
            width: parent.width - 2 * root.paddingHorizontal
            height: parent.height - 2 * root.paddingVertical
        }

        MouseArea {
            objectName: "skeletonBarrier"
            anchors.fill: parent
            visible: root.blockInput
            enabled: root.blockInput
            hoverEnabled: true
            preventStealing: true
            onWheel: (wheel) => wheel.accepted = true
        }
    }
}
