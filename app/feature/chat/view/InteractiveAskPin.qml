import QtQuick
import QtQuick.Layouts
import Osvara.Chat
import Osvara.Chat.Controller
import Osvara.Shared

// The active interactive request above the composer: how far the answers have come, and "Answer",
// which opens the ask dialog. Shows nothing unless the request's surface was built.
Item {
    id: pin
    required property InteractiveInputController interactive
    property bool reducedMotion: false
    readonly property interactivePinState state: interactive.pin
    readonly property color accent: QentTheme.tokens.violet70
    signal openRequested()
    objectName: "interactivePin"
    visible: state.visible
    implicitHeight: visible ? face.implicitHeight : 0
    implicitWidth: 940

    Rectangle {
        id: face
        objectName: "interactivePinFace"
        width: parent.width
        implicitHeight: row.implicitHeight + 20
        radius: 24
        color: QentTheme.colors.surfaceBackground
        border.width: 1
        border.color: QentTheme.colors.stroke
        opacity: 0
        transform: [
            Translate { id: rise; y: 18 },
            Scale { id: grow; origin.x: face.width / 2; origin.y: face.height / 2; xScale: 0.96; yScale: 0.96 }
        ]
        Accessible.role: Accessible.Button
        Accessible.name: pin.state.accessibleName

        ParallelAnimation {
            id: entrance
            readonly property int duration: pin.reducedMotion ? 0 : 260
            NumberAnimation { target: face; property: "opacity"; to: 1; duration: entrance.duration; easing.type: Easing.OutCubic }
            NumberAnimation { target: rise; property: "y"; to: 0; duration: entrance.duration; easing.type: Easing.OutCubic }
            NumberAnimation { target: grow; properties: "xScale,yScale"; to: 1; duration: entrance.duration; easing.type: Easing.OutCubic }
        }

        GlowingBorder {
            objectName: "interactivePinGlow"
            anchors.fill: parent
            active: true
            borderRadius: 24
            strokeWidth: 1.2
            colors: [Qt.rgba(pin.accent.r, pin.accent.g, pin.accent.b, 0.08), QentTheme.tokens.violet87Alpha62,
                     Qt.rgba(pin.accent.r, pin.accent.g, pin.accent.b, 0.06), Qt.rgba(pin.accent.r, pin.accent.g, pin.accent.b, 0),
                     Qt.rgba(pin.accent.r, pin.accent.g, pin.accent.b, 0.08)]
            NumberAnimation on progress {
                running: pin.visible && !pin.reducedMotion
                from: 0
                to: 1
                duration: 3200
                loops: Animation.Infinite
            }
        }

        RowLayout {
            id: row
            anchors.fill: parent
            anchors.margins: 10
            anchors.leftMargin: 14
            anchors.rightMargin: 14
            spacing: 12
            Image {
                Layout.preferredWidth: 30
                Layout.preferredHeight: 30
                source: AppTheme.asset("assets/images/pngs/mascot_face.png")
                sourceSize.width: 60
                fillMode: Image.PreserveAspectFit
            }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 2
                Text {
                    objectName: "interactivePinTitle"
                    Layout.fillWidth: true
                    textFormat: Text.PlainText
                    text: pin.state.title
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    font.pixelSize: 14
                    font.weight: Font.DemiBold
                    color: QentTheme.colors.foreground
                }
                Text {
                    objectName: "interactivePinStatus"
                    Layout.fillWidth: true
                    textFormat: Text.PlainText
                    text: pin.state.statusText
                    elide: Text.ElideRight
                    font.pixelSize: 12
                    color: QentTheme.colors.grey1
                }
            }
            Rectangle {
                implicitWidth: answer.implicitWidth + 24
                implicitHeight: 28
                radius: 14
                color: Qt.rgba(pin.accent.r, pin.accent.g, pin.accent.b, 0.18)
                Text {
                    id: answer
                    objectName: "interactivePinAnswer"
                    anchors.centerIn: parent
                    text: "Answer"
                    font.pixelSize: 12
                    font.weight: Font.DemiBold
                    color: QentTheme.colors.foreground
                }
            }
        }

        MouseArea {
            objectName: "interactivePinArea"
            anchors.fill: parent
            cursorShape: Qt.PointingHandCursor
            onClicked: pin.openRequested()
        }
    }

    onVisibleChanged: if (visible) { face.opacity = 0; rise.y = 18; grow.xScale = 0.96; grow.yScale = 0.96; entrance.restart() }
    Component.onCompleted: if (visible) entrance.restart()
}
