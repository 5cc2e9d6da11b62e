import QtQuick
import QtQuick.Controls.Basic

// The page of a route without a screen: it names the route.
Page {
    id: page
    objectName: "routePlaceholder"

    property string routeName: "/"

    background: Rectangle {
        color: "#FFF7F7F5"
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
            color: "#FF1B1B1F"
        }
        Text {
            anchors.horizontalCenter: parent.horizontalCenter
            text: "Your assistant, on your computer"
            font.pixelSize: 16
            color: "#FF6B6B73"
        }
        Text {
            objectName: "routeName"
            anchors.horizontalCenter: parent.horizontalCenter
            topPadding: 24
            textFormat: Text.PlainText
            text: page.routeName
            font.pixelSize: 12
            font.family: "monospace"
            color: "#FFA0A0A8"
        }
    }
}
