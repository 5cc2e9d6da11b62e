import QtQuick
import Osvara.Profile
import Osvara.Shared

// A round avatar: the picture from an http(s) address scaled to cover the circle, or the name's
// first letter when there is no picture or it fails to load.
Item {
    id: root
    objectName: "avatar"

    property string pictureUrl: ""
    property string name: ""
    property real size: 64
    readonly property url source: ProfileText.pictureSource(pictureUrl)
    readonly property bool showsPicture: picture.status === RoundedPicture.Ready

    width: size
    height: size
    implicitWidth: size
    implicitHeight: size

    Rectangle {
        anchors.fill: parent
        radius: width / 2
        color: QentTheme.tokens.neutral14f
    }

    Item {
        id: circle
        objectName: "avatarCircle"
        anchors.fill: parent
        visible: root.showsPicture
        // The app's picture loader, rounded into the circle and decoded at the shown size.
        RoundedPicture {
            id: picture
            objectName: "avatarPicture"
            anchors.fill: parent
            source: root.source
            decodeWidth: Math.ceil(root.size * 2)
            topLeftRadius: width / 2
            topRightRadius: width / 2
            bottomLeftRadius: width / 2
            bottomRightRadius: width / 2
        }
    }

    Text {
        objectName: "avatarLetter"
        anchors.centerIn: parent
        visible: !root.showsPicture
        textFormat: Text.PlainText
        text: ProfileText.avatarLetter(root.name)
        color: QentTheme.tokens.neutral96
        font.pixelSize: 22
        font.weight: Font.DemiBold
    }
}
