import QtQuick
import QtQuick.Controls.Basic
import Osvara.ChatScaffold

// A page for a route whose screen is not part of this build yet: it names the route. The signed-in
// workspace routes show the interim chat page instead while the chat runtime is at hand.
Page {
    id: page
    objectName: "routePlaceholder"

    property string routeName: "/"
    property ChatControllerProvider chatProvider: null
    readonly property bool showsChat: chatProvider !== null && (routeName === "/home" || routeName === "/ChatPage")

    background: Rectangle {
        color: "#FFF7F7F5"
    }

    Loader {
        objectName: "chatScaffoldLoader"
        anchors.fill: parent
        active: page.showsChat
        sourceComponent: ChatScaffoldPage {
            provider: page.chatProvider
        }
    }

    Column {
        visible: !page.showsChat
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
            text: page.routeName
            font.pixelSize: 12
            font.family: "monospace"
            color: "#FFA0A0A8"
        }
    }
}
