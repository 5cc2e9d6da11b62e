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
    color: QentTheme.tokens.neutral10Alpha72
    border.width: 1
    border.color: QentTheme.tokens.veil12b
    Text {
        anchors.centerIn: parent
        textFormat: Text.PlainText
        text: marker.information ? "i" : "✦"
        font.pixelSize: 13
        font.bold: marker.information
        color: QentTheme.tokens.neutral93
    }
}
