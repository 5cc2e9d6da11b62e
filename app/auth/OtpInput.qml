pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import Osvara.Shared

// Six boxes over one nearly invisible field that takes all typing and pasting.
Item {
    id: input
    property string code: ""
    property bool error: false
    property alias field: hidden
    signal edited(string text)
    signal submitted()
    width: parent ? parent.width : 360
    height: 56

    TextField {
        id: hidden
        objectName: "email-otp-hidden-field"
        anchors.fill: parent
        opacity: 0.01
        enabled: input.enabled
        inputMethodHints: Qt.ImhDigitsOnly
        maximumLength: 64 // the page keeps six digits of whatever arrives
        Accessible.name: "Six-digit sign-in code"
        onTextEdited: input.edited(text)
        onAccepted: input.submitted()
    }

    MouseArea {
        anchors.fill: parent
        onClicked: hidden.forceActiveFocus()
    }

    Row {
        anchors.fill: parent
        spacing: 10
        Repeater {
            model: 6
            delegate: Rectangle {
                id: box
                required property int index
                readonly property bool active: hidden.activeFocus && index === Math.min(input.code.length, 5)
                width: (input.width - 50) / 6
                height: input.height
                radius: 12
                color: QentTheme.tokens.neutral10b
                border.width: active ? 1.5 : 1
                border.color: input.error ? QentTheme.tokens.red71 : active ? QentTheme.colors.primaryAccent : index < input.code.length ? QentTheme.tokens.neutral37 : QentTheme.tokens.neutral21
                Behavior on border.color { ColorAnimation { duration: 140 } }
                Rectangle { // the soft glow of the active box
                    anchors.fill: parent
                    anchors.margins: -4
                    radius: 16
                    z: -1
                    color: "transparent"
                    border.width: 4
                    border.color: QentTheme.tokens.violet70Alpha16
                    opacity: box.active ? 1 : 0
                    Behavior on opacity { NumberAnimation { duration: 140 } }
                }
                Text {
                    anchors.centerIn: parent
                    textFormat: Text.PlainText
                    text: input.code.charAt(box.index)
                    color: QentTheme.tokens.neutral96
                    font.pixelSize: 22
                    font.weight: Font.DemiBold
                }
            }
        }
    }
}
