import QtQuick
import QtQuick.Controls.Basic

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
        color: button.prominent ? "#FFFFFF" : "#D7C7FF"
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
    }
    background: Rectangle {
        implicitHeight: 40
        radius: 12
        color: button.prominent ? (button.down ? "#5B45C9" : "#745DE8") : "transparent"
        opacity: button.enabled ? 1 : 0.45
    }
}
