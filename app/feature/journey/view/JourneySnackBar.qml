import QtQuick
import Osvara.Shared

// The journey's snack bar: a floating box with one message, shown while the text is not empty.
// How long it stays is its controller's.
Rectangle {
    id: bar
    objectName: "journey-snack"

    property string text

    visible: bar.text.length > 0
    implicitWidth: Math.min(message.implicitWidth + 40, 520)
    implicitHeight: message.implicitHeight + 24
    radius: 12
    color: QentTheme.tokens.neutral12i
    border.width: 0.7
    border.color: QentTheme.tokens.neutral20f

    Accessible.role: Accessible.AlertMessage
    Accessible.name: bar.text

    Text {
        id: message
        objectName: "journey-snack-text"
        anchors.centerIn: parent
        width: bar.width - 40
        textFormat: Text.PlainText
        text: bar.text
        color: QentTheme.tokens.neutral100
        elide: Text.ElideRight
        font.pixelSize: 14
    }
}
