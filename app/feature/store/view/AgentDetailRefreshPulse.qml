import QtQuick
import Osvara.Shared

// The reload sign above the header: a short glowing bar sweeping through a thin track every
// 1,250 ms; still in the middle when motion is reduced.
Item {
    id: root
    objectName: "agent-detail-refresh-indicator"

    property bool reducedMotion: false
    property real value
    readonly property real alignment: root.reducedMotion ? 0 : root.value * 2.9 - 1.45

    implicitHeight: 12
    Accessible.role: Accessible.Indicator
    Accessible.name: "Refreshing details"

    NumberAnimation on value {
        from: 0
        to: 1
        duration: 1250
        loops: Animation.Infinite
        running: !root.reducedMotion
    }

    Rectangle {
        id: track
        width: 92
        height: 3
        radius: 1.5
        anchors.centerIn: parent
        color: QentTheme.tokens.neutral19d
        clip: true
        Rectangle {
            objectName: "refreshComet"
            width: 34
            height: parent.height
            radius: 1.5
            x: (track.width - width) / 2 * (1 + root.alignment)
            gradient: Gradient {
                orientation: Gradient.Horizontal
                GradientStop { position: 0; color: QentTheme.tokens.violet77Alpha0 }
                GradientStop { position: 0.5; color: QentTheme.tokens.violet77c }
                GradientStop { position: 1; color: QentTheme.tokens.violet77Alpha0 }
            }
        }
    }
}
