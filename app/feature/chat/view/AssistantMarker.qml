import QtQuick
import Osvara.Shared

// The round badge that opens a run of assistant items: stars, or an information sign for a
// context summary.
Rectangle {
    id: marker
    property bool information: false
    width: 26
    height: 26
    radius: 13
    color: Qt.rgba(0.08, 0.09, 0.11, 0.72)
    border.width: 1
    border.color: Qt.rgba(1, 1, 1, 0.12)
    Text {
        anchors.centerIn: parent
        textFormat: Text.PlainText
        text: marker.information ? "i" : "✦"
        font.pixelSize: 13
        font.bold: marker.information
        color: "#FFE8EAF0"
    }
}
