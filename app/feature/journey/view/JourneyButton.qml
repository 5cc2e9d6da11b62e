import QtQuick
import QtQuick.Controls.Basic
import Osvara.Shared

// The journey's filled button: the accent violet, dimmed while disabled.
Button {
    id: button
    property bool prominent: true
    font.pixelSize: 14
    font.weight: Font.DemiBold
    padding: 12
    contentItem: Text {
        textFormat: Text.PlainText
        text: button.text
        font: button.font
        color: button.prominent ? QentTheme.tokens.neutral100 : QentTheme.tokens.violet89
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
    }
    background: Rectangle {
        implicitHeight: 40
        radius: 12
        color: button.prominent ? (button.down ? QentTheme.tokens.violet53 : QentTheme.tokens.violet64b) : "transparent"
        opacity: button.enabled ? 1 : 0.45
    }
}
