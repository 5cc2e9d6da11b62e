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
        color: back.hovered ? QentTheme.tokens.neutral15b : QentTheme.tokens.neutral11b
        border.width: back.visualFocus ? 2 : 1
        border.color: back.visualFocus ? QentTheme.colors.primaryAccent : QentTheme.tokens.neutral18
    }
    contentItem: Text {
        text: "\u2190"
        color: QentTheme.tokens.neutral96
        font.pixelSize: 18
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
    }
}
