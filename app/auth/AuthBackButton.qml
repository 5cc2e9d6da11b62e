import QtQuick
import QtQuick.Controls.Basic
import Osvara.Shared

// The round back button of the sign-in pages.
AbstractButton {
    id: back
    width: 40
    height: 40
    focusPolicy: Qt.StrongFocus
    AppToolTip {
        visible: back.hovered
        text: "Back"
    }
    Accessible.name: "Back"
    background: Rectangle {
        radius: 20
        color: back.hovered ? "#22252C" : "#181A1F"
        border.width: back.visualFocus ? 2 : 1
        border.color: back.visualFocus ? "#7B6BF8" : "#2A2D34"
    }
    contentItem: Text {
        text: "\u2190"
        color: "#F3F4F6"
        font.pixelSize: 18
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
    }
}
