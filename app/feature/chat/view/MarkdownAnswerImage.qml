import QtQuick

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
    width: picture.status === Image.Error ? available : displayWidth
    height: picture.status === Image.Error ? 160
          : picture.status === Image.Ready ? Math.min(maxHeight, picture.paintedHeight) : Math.min(maxHeight, 120)
    Accessible.role: Accessible.Button
    Accessible.name: alt.length > 0 ? "Open image: " + alt : "Open image"

    Image {
        id: picture
        width: image.displayWidth
        height: image.maxHeight
        source: image.url
        fillMode: Image.PreserveAspectFit
        horizontalAlignment: Image.AlignLeft
        verticalAlignment: Image.AlignVCenter
        asynchronous: true
        visible: status !== Image.Error
    }
    ImageUnavailableTile {
        visible: picture.status === Image.Error
        width: parent.width
    }
    TapHandler { onTapped: image.tapped(image.url) }
}
