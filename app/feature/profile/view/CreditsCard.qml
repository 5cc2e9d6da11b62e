import QtQuick
import Osvara.Shared
import Osvara.Profile

// The credit balance in one rounded row, grouped by the locale; a negative balance reads 0.
Rectangle {
    id: root
    objectName: "creditsCard"

    property real balance: 0

    implicitHeight: 56
    radius: 14
    color: QentTheme.tokens.neutral11f

    Row {
        anchors.left: parent.left
        anchors.leftMargin: 16
        anchors.verticalCenter: parent.verticalCenter
        spacing: 10
        OsvaraCreditIcon {
            size: 24
            anchors.verticalCenter: parent.verticalCenter
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: "Osvara Credits"
            color: QentTheme.tokens.neutral96
            font.pixelSize: 16
        }
    }
    Text {
        objectName: "creditsAmount"
        anchors.right: parent.right
        anchors.rightMargin: 16
        anchors.verticalCenter: parent.verticalCenter
        textFormat: Text.PlainText
        text: ProfileText.credits(root.balance)
        color: QentTheme.tokens.neutral96
        font.pixelSize: 16
        font.weight: Font.DemiBold
    }
}
