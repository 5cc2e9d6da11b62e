import QtQuick
import Osvara.Shared
import Osvara.Store

// A pushed Discover page's bar: the back button and the page's title.
Rectangle {
    id: bar
    required property string title
    signal back

    implicitHeight: 52
    color: QentTheme.colors.background
    StoreBackButton {
        id: backButton
        objectName: "storePageBack"
        x: 12
        anchors.verticalCenter: parent.verticalCenter
        onClicked: bar.back()
    }
    Text {
        objectName: "storePageTitle"
        anchors.left: backButton.right
        anchors.leftMargin: 6
        anchors.verticalCenter: parent.verticalCenter
        text: bar.title
        textFormat: Text.PlainText
        color: QentTheme.colors.foreground
        font.pixelSize: 17
        font.weight: Font.DemiBold
    }
    Rectangle {
        anchors.bottom: parent.bottom
        width: parent.width
        height: 1
        color: QentTheme.colors.stroke
    }
}
