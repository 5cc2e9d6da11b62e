import QtQuick
import Osvara.Shared

// The fixed tile in place of an image that cannot be shown.
Rectangle {
    objectName: "imageUnavailable"
    implicitWidth: 300
    height: 160
    color: QentTheme.tokens.neutral14
    Column {
        anchors.centerIn: parent
        spacing: 6
        Image {
            objectName: "brokenImageIcon"
            anchors.horizontalCenter: parent.horizontalCenter
            width: 24
            height: 24
            source: "image://osvarachat/broken?z=24&m=" + (QentTheme.dark ? "d" : "l") + "&r=" + Screen.devicePixelRatio
        }
        Text { anchors.horizontalCenter: parent.horizontalCenter; text: "Image unavailable"; color: QentTheme.tokens.neutral61; font.pixelSize: 12 }
    }
}
