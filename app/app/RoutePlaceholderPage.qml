import QtQuick
import QtQuick.Controls.Basic
import Osvara.Shared

// The page of a route without a screen: it names the route.
Page {
    id: page
    objectName: "routePlaceholder"

    property string routeName: "/"

    background: Rectangle {
        color: QentTheme.tokens.neutral96b
    }

    Column {
        anchors.centerIn: parent
        spacing: 12

        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            text: "Osvara"
            font.pixelSize: 44
            font.weight: Font.DemiBold
            font.letterSpacing: -0.5
            color: QentTheme.tokens.neutral11
        }
        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            text: "Your assistant, on your computer"
            font.pixelSize: 16
            color: QentTheme.tokens.neutral44
        }
        Text {
            objectName: "routeName"
            anchors.horizontalCenter: parent.horizontalCenter
            topPadding: 24
            textFormat: Text.PlainText
            text: page.routeName
            font.pixelSize: 12
            font.family: "monospace"
            color: QentTheme.tokens.neutral64
        }
    }
}
