import QtQuick
import Osvara.Shared

// One menu entry: icon, title and a chevron; the whole row is one button.
AppBtn {
    id: root
    objectName: "menuRow"

    property url icon
    property string title: ""

    semanticLabel: title
    implicitHeight: 22 + 24

    Image {
        id: iconImage
        anchors.left: parent.left
        anchors.verticalCenter: parent.verticalCenter
        width: 22
        height: 22
        sourceSize.width: 44
        sourceSize.height: 44
        source: root.icon
    }
    Text {
        anchors.left: iconImage.right
        anchors.leftMargin: 12
        anchors.right: chevron.left
        anchors.rightMargin: 8
        anchors.verticalCenter: parent.verticalCenter
        textFormat: Text.PlainText
        text: root.title
        color: QentTheme.tokens.neutral96
        font.pixelSize: 17
        elide: Text.ElideRight
    }
    Image {
        id: chevron
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        width: 18
        height: 18
        sourceSize.width: 36
        sourceSize.height: 36
        source: "icons/chevron-right.svg"
    }
}
