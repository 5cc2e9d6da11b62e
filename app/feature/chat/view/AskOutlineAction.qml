import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Osvara.Shared

// A full-width outlined button of the ask card: its glyph, then its text, left-aligned.
AbstractButton {
    id: button
    property string glyph: ""
    implicitHeight: Math.max(46, label.implicitHeight + 24)
    Accessible.name: text
    opacity: pressed ? 0.75 : 1
    background: Rectangle {
        radius: 12
        color: button.hovered ? QentTheme.tokens.veil5 : "transparent"
        border.width: 1
        border.color: QentTheme.tokens.veil18
    }
    contentItem: RowLayout {
        spacing: 10
        Text {
            Layout.leftMargin: 14
            textFormat: Text.PlainText
            text: button.glyph
            font.pixelSize: 15
            color: QentTheme.tokens.neutral94
        }
        Text {
            id: label
            Layout.fillWidth: true
            textFormat: Text.PlainText
            text: button.text
            elide: Text.ElideRight
            font.pixelSize: 15
            color: QentTheme.tokens.neutral94
        }
    }
}
