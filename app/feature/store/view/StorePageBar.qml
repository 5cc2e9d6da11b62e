import QtQuick
import QtQuick.Controls.Basic
import Osvara.Shared

// A pushed Discover page's bar: the back button and the page's title.
Rectangle {
    id: bar
    required property string title
    signal back

    implicitHeight: 52
    color: QentTheme.colors.background
    AbstractButton {
        id: backButton
        objectName: "storePageBack"
        x: 12
        anchors.verticalCenter: parent.verticalCenter
        width: 36
        height: 44
        Accessible.name: "Back"
        onClicked: bar.back()
        // The chevron in the theme's foreground, as every page frame's back button draws it.
        contentItem: Text {
            objectName: "storePageBackIcon"
            text: "\u2039"
            textFormat: Text.PlainText
            font.pixelSize: 32
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            color: QentTheme.colors.foreground
        }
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
