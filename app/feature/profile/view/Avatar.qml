import QtQuick
import Osvara.Profile

// A round avatar: the picture from an http(s) address scaled to cover the circle, or the name's
// first letter when there is no picture or it fails to load.
Item {
    id: root
    objectName: "avatar"

    property string pictureUrl: ""
    property string name: ""
    property real size: 64
    readonly property url source: ProfileText.pictureSource(pictureUrl)
    readonly property bool showsPicture: picture.status === Image.Ready

    width: size
    height: size
    implicitWidth: size
    implicitHeight: size

    Rectangle {
        anchors.fill: parent
        radius: width / 2
        color: "#FF1F2026"
    }

    Image {
        // Loads the picture and tells whether it loaded; the canvas draws it into the circle.
        id: picture
        objectName: "avatarPicture"
        visible: false
        source: root.source
        asynchronous: true
        sourceSize.width: root.size * 2
        sourceSize.height: root.size * 2
        onStatusChanged: {
            if (status === Image.Ready)
                circle.loadImage(root.source)
            circle.requestPaint()
        }
    }

    Canvas {
        // Draws the loaded picture into the circle.
        id: circle
        objectName: "avatarCircle"
        anchors.fill: parent
        visible: root.showsPicture
        onPaint: {
            const ctx = getContext("2d")
            ctx.reset()
            if (!root.showsPicture || !isImageLoaded(root.source))
                return
            const scale = Math.max(width / picture.implicitWidth, height / picture.implicitHeight)
            const w = picture.implicitWidth * scale
            const h = picture.implicitHeight * scale
            ctx.beginPath()
            ctx.arc(width / 2, height / 2, width / 2, 0, 2 * Math.PI)
            ctx.closePath()
            ctx.clip()
            ctx.drawImage(root.source, (width - w) / 2, (height - h) / 2, w, h)
        }
        onImageLoaded: requestPaint()
        onWidthChanged: requestPaint()
    }

    Text {
        objectName: "avatarLetter"
        anchors.centerIn: parent
        visible: !root.showsPicture
        text: ProfileText.avatarLetter(root.name)
        color: "#FFF3F4F6"
        font.pixelSize: 22
        font.weight: Font.DemiBold
    }
}
