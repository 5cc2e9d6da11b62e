import QtQuick
import Osvara.Shared

// One contact: icon tile, title, the value on one line and an arrow out; the row is one button.
AppBtn {
    id: root

    property url icon
    property string title: ""
    property string value: ""

    semanticLabel: title
    implicitHeight: 60

    Rectangle {
        id: tile
        anchors.left: parent.left
        anchors.leftMargin: 14
        anchors.verticalCenter: parent.verticalCenter
        width: 34
        height: 34
        radius: 9
        color: QentTheme.tokens.neutral16i
        Image {
            anchors.centerIn: parent
            width: 18
            height: 18
            sourceSize.width: 36
            sourceSize.height: 36
            source: root.icon
        }
    }
    Column {
        anchors.left: tile.right
        anchors.leftMargin: 12
        anchors.right: arrow.left
        anchors.rightMargin: 8
        anchors.verticalCenter: parent.verticalCenter
        spacing: 2
        Text {
            width: parent.width
            textFormat: Text.PlainText
            text: root.title
            color: QentTheme.tokens.neutral96
            font.pixelSize: 15
            font.weight: Font.DemiBold
        }
        Text {
            objectName: "contactValue"
            width: parent.width
            textFormat: Text.PlainText
            text: root.value
            color: QentTheme.tokens.neutral65
            font.pixelSize: 13
            elide: Text.ElideRight
            maximumLineCount: 1
        }
    }
    Image {
        id: arrow
        anchors.right: parent.right
        anchors.rightMargin: 14
        anchors.verticalCenter: parent.verticalCenter
        width: 18
        height: 18
        sourceSize.width: 36
        sourceSize.height: 36
        source: "icons/arrow-up-right.svg"
    }
}
