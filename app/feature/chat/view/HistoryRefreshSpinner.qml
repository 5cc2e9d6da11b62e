import QtQuick
import QtQuick.Shapes
import Osvara.Shared

// The refresh spinner of the work history: a dark disc whose accent arc grows while the list is
// pulled past its top and turns while the list reloads.
Item {
    id: root

    // How far the pull has come towards the distance that reloads (0 to 1).
    property real progress: 0
    property bool running: false
    readonly property real strokeWidth: 2.5

    implicitWidth: 36
    implicitHeight: 36

    Rectangle {
        anchors.fill: parent
        radius: width / 2
        color: QentTheme.tokens.neutral9b
        border.width: 0.5
        border.color: QentTheme.tokens.veil6b
    }
    Shape {
        objectName: "historyRefreshArc"
        anchors.fill: parent
        anchors.margins: 9
        RotationAnimator on rotation {
            from: 0
            to: 360
            duration: 1000
            loops: Animation.Infinite
            running: root.running && root.visible
        }
        ShapePath {
            strokeColor: QentTheme.tokens.violet77
            strokeWidth: root.strokeWidth
            fillColor: "transparent"
            capStyle: ShapePath.RoundCap
            PathAngleArc {
                centerX: (root.width - 18) / 2
                centerY: (root.height - 18) / 2
                radiusX: (root.width - 18 - root.strokeWidth) / 2
                radiusY: radiusX
                startAngle: -90
                sweepAngle: root.running ? 270 : Math.max(8, root.progress * 270)
            }
        }
    }
}
