import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Shapes
import Osvara.Shared

// One sign-in choice: full width, a leading icon or spinner, the label optically centred. A
// disabled button draws its background at 75 % and takes no press.
AbstractButton {
    id: button

    property url iconSource
    property string iconGlyph: ""
    property color iconColor: "transparent"
    property int iconSize: 22
    property color backgroundColor: QentTheme.tokens.neutral96c
    property color foregroundColor: QentTheme.tokens.neutral10e
    property color borderColor: QentTheme.tokens.neutral96c
    property bool loading: false
    property bool reducedMotion: false
    readonly property int decorationMs: reducedMotion ? 0 : 140

    implicitWidth: 450
    implicitHeight: Math.max(50, implicitContentHeight + topPadding + bottomPadding)
    leftPadding: 20
    rightPadding: 20
    topPadding: 11
    bottomPadding: 11
    focusPolicy: Qt.StrongFocus
    hoverEnabled: true

    Accessible.role: Accessible.Button
    Accessible.name: button.text
    Keys.onReturnPressed: button.clicked()
    Keys.onEnterPressed: button.clicked()

    FontLoader {
        id: iconFont
        source: "qrc:/qt/qml/Osvara/Shared/fonts/lucide.ttf"
    }

    background: Rectangle {
        objectName: "providerButtonBackground"
        radius: 11
        color: button.backgroundColor
        opacity: button.enabled ? 1 : 0.75
        border.width: 1
        border.color: button.borderColor
        Behavior on color { ColorAnimation { duration: button.decorationMs } }
        Behavior on border.color { ColorAnimation { duration: button.decorationMs } }

        Rectangle {
            // Hover and keyboard focus in the accent violet.
            anchors.fill: parent
            radius: parent.radius
            color: button.visualFocus ? QentTheme.tokens.violet70Alpha33 : button.hovered && button.enabled ? QentTheme.tokens.violet70Alpha13 : QentTheme.tokens.violet70Alpha0b
            Behavior on color { ColorAnimation { duration: button.decorationMs } }
        }
    }

    contentItem: Row {
        spacing: 0
        Item {
            // The leading slot: the spinner while loading, else the icon.
            width: 28
            height: 28
            Item {
                objectName: "providerButtonSpinner"
                visible: button.loading
                width: 18
                height: 18
                anchors.centerIn: parent
                Shape {
                    anchors.fill: parent
                    RotationAnimator on rotation {
                        from: 0
                        to: 360
                        duration: 900
                        loops: Animation.Infinite
                        running: button.loading && !button.reducedMotion
                    }
                    ShapePath {
                        strokeColor: button.foregroundColor
                        strokeWidth: 2
                        fillColor: "transparent"
                        capStyle: ShapePath.RoundCap
                        PathAngleArc {
                            centerX: 9
                            centerY: 9
                            radiusX: 8
                            radiusY: 8
                            startAngle: -90
                            sweepAngle: 270
                        }
                    }
                }
            }
            Image {
                objectName: "providerButtonIcon"
                visible: !button.loading && button.iconGlyph.length === 0
                anchors.centerIn: parent
                width: button.iconSize
                height: button.iconSize
                source: button.iconSource
                sourceSize.width: button.iconSize * 2
                sourceSize.height: button.iconSize * 2
                fillMode: Image.PreserveAspectFit
                smooth: true
            }
            Text {
                objectName: "providerButtonGlyph"
                visible: !button.loading && button.iconGlyph.length > 0
                anchors.centerIn: parent
                textFormat: Text.PlainText
                text: button.iconGlyph
                color: button.iconColor
                font.family: iconFont.name.length > 0 ? iconFont.name : "lucide"
                font.pixelSize: button.iconSize
            }
        }
        Item { width: 12; height: 1 }
        Text {
            objectName: "providerButtonLabel"
            width: Math.max(0, button.availableWidth - 28 - 12 - 40)
            height: 28
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            elide: Text.ElideRight
            textFormat: Text.PlainText
            text: button.text
            color: button.foregroundColor
            font.family: "Inter"
            font.pixelSize: 16
            font.weight: Font.Medium
        }
        Item { width: 40; height: 1 }
    }
}
