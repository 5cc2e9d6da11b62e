import QtQuick
import QtQuick.Shapes
import Osvara.Shared

// A circular spinner: a three-quarter arc turning once a second, still with reduced motion.
Item {
    id: spinner

    property color color: QentTheme.tokens.neutral100
    property real stroke: 2
    property bool reducedMotion: false

    implicitWidth: 18
    implicitHeight: 18

    Shape {
        anchors.fill: parent
        RotationAnimator on rotation {
            from: 0
            to: 360
            duration: 1000
            loops: Animation.Infinite
            running: !spinner.reducedMotion && spinner.visible
        }
        ShapePath {
            strokeColor: spinner.color
            strokeWidth: spinner.stroke
            fillColor: "transparent"
            capStyle: ShapePath.RoundCap
            PathAngleArc {
                centerX: spinner.width / 2
                centerY: spinner.height / 2
                radiusX: (spinner.width - spinner.stroke) / 2
                radiusY: (spinner.height - spinner.stroke) / 2
                startAngle: -90
                sweepAngle: 270
            }
        }
    }
}
