import QtQuick
import Osvara.Shared

// An image of an answer: alone in its paragraph up to 520 wide and 380 high, inline 180 by 160;
// the unavailable tile when it cannot load; a tap opens the preview.
Item {
    id: image
    property string url
    property string alt
    property bool standalone: true
    signal tapped(string url)

    objectName: "markdown-image-" + url
    readonly property real available: parent && parent.width > 0 ? parent.width : 520
    readonly property real displayWidth: standalone ? Math.max(0, Math.min(available, 520)) : 180
    readonly property real maxHeight: standalone ? 380 : 160
    // The picture fits the box at its own proportions, drawn from the left.
    readonly property real fitScale: picture.pixelSize.width > 0 && picture.pixelSize.height > 0
                                     ? Math.min(displayWidth / picture.pixelSize.width, maxHeight / picture.pixelSize.height) : 0
    width: picture.status === RoundedPicture.Error ? available : displayWidth
    height: picture.status === RoundedPicture.Error ? 160
          : picture.status === RoundedPicture.Ready ? Math.min(maxHeight, picture.height) : Math.min(maxHeight, 120)
    Accessible.role: Accessible.Button
    Accessible.name: alt.length > 0 ? "Open image: " + alt : "Open image"

    RoundedPicture {
        id: picture
        readonly property bool ready: status === RoundedPicture.Ready && image.fitScale > 0
        y: ready ? 0 : (image.height - height) / 2
        width: ready ? pixelSize.width * image.fitScale : image.displayWidth
        height: ready ? pixelSize.height * image.fitScale : image.maxHeight
        source: image.url
        decodeWidth: Math.ceil(image.displayWidth * Math.max(1, Screen.devicePixelRatio))
        contain: true
        visible: status !== RoundedPicture.Error
    }
    ImageUnavailableTile {
        visible: picture.status === RoundedPicture.Error
        width: parent.width
    }
    TapHandler { onTapped: image.tapped(image.url) }
}
