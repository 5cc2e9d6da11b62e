import QtQuick

// The fixed tile in place of an image that cannot be shown.
Rectangle {
    objectName: "imageUnavailable"
    implicitWidth: 300
    height: 160
    color: "#202227"
    Column {
        anchors.centerIn: parent
        spacing: 6
        Text { anchors.horizontalCenter: parent.horizontalCenter; text: "\u26A0"; color: "#929AA7"; font.pixelSize: 24 }
        Text { anchors.horizontalCenter: parent.horizontalCenter; text: "Image unavailable"; color: "#929AA7"; font.pixelSize: 12 }
    }
}
