import QtQuick
import QtQuick.Shapes
import Osvara.Shared

// The spinner: an indeterminate arc on a faint track, optionally with a label below it.
Item {
    id: root
    objectName: "osvaraLoadingIndicator"

    property real size: 24
    property string label: ""
    readonly property real strokeWidth: AppTheme.loadingStrokeWidth(size)

    implicitWidth: label.length > 0 ? Math.max(size, labelText.implicitWidth) : size
    implicitHeight: label.length > 0 ? size + 10 + labelText.implicitHeight : size

    Item {
        id: spinner
        width: root.size
        height: root.size
        anchors.horizontalCenter: parent.horizontalCenter

        Shape {
            anchors.fill: parent
            ShapePath {
                strokeColor: QentTheme.tokens.neutral24Alpha13
                strokeWidth: root.strokeWidth
                fillColor: "transparent"
                PathAngleArc {
                    centerX: root.size / 2
                    centerY: root.size / 2
                    radiusX: (root.size - root.strokeWidth) / 2
                    radiusY: (root.size - root.strokeWidth) / 2
                    startAngle: 0
                    sweepAngle: 360
                }
            }
        }
        Shape {
            objectName: "loadingArc"
            anchors.fill: parent
            RotationAnimator on rotation {
                from: 0
                to: 360
                duration: 1000
                loops: Animation.Infinite
                running: root.visible
            }
            ShapePath {
                strokeColor: QentTheme.tokens.neutral51
                strokeWidth: root.strokeWidth
                fillColor: "transparent"
                capStyle: ShapePath.RoundCap
                PathAngleArc {
                    centerX: root.size / 2
                    centerY: root.size / 2
                    radiusX: (root.size - root.strokeWidth) / 2
                    radiusY: (root.size - root.strokeWidth) / 2
                    startAngle: -90
                    sweepAngle: 100
                }
            }
        }
    }

    Text {
        id: labelText
        objectName: "loadingLabel"
        visible: root.label.length > 0
        anchors.top: spinner.bottom
        anchors.topMargin: 10
        anchors.horizontalCenter: parent.horizontalCenter
        horizontalAlignment: Text.AlignHCenter
        textFormat: Text.PlainText
        text: root.label
        color: QentTheme.colors.grey1
        font.family: "Inter"
        font.pixelSize: 13
        font.weight: Font.Medium
    }
}
