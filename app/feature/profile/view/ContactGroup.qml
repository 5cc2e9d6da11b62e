import QtQuick
import Osvara.Shared

// A group title above one card that holds the group's rows.
Column {
    id: root

    property string title: ""
    default property alias rows: card.data

    spacing: 8

    Text {
        textFormat: Text.PlainText
        text: root.title
        color: QentTheme.tokens.neutral65
        font.pixelSize: 13
        font.weight: Font.DemiBold
    }
    Rectangle {
        width: root.width
        height: card.implicitHeight
        radius: 14
        color: QentTheme.tokens.neutral11f
        Column {
            id: card
            width: parent.width
        }
    }
}
