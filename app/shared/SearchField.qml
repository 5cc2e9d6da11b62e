import QtQuick
import QtQuick.Controls.Basic
import Osvara.Shared

// A search field with a magnifier in front, on the sidebar's colours.
TextField {
    id: field
    leftPadding: 28
    color: QentTheme.colors.foreground
    placeholderTextColor: QentTheme.colors.grey1
    font.family: AppTheme.text("body").family
    font.pixelSize: 13
    background: Rectangle {
        implicitHeight: 32
        radius: 8
        color: QentTheme.colors.background
        border.width: 1
        border.color: field.activeFocus ? QentTheme.colors.grey1 : QentTheme.colors.stroke
    }
    Text {
        x: 9
        anchors.verticalCenter: parent.verticalCenter
        text: "\u2315"
        font.family: AppTheme.text("body").family
        font.pixelSize: 14
        color: QentTheme.colors.grey1
    }
}
