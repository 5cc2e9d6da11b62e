import QtQuick
import Osvara.Shared

// An agent's logo at a given size on its tile: vector logos are drawn by Qt SVG at the pixel size
// shown, raster ones cropped to the square; without a logo, or while it fails, the tile's cube.
Item {
    id: root
    objectName: "serviceLogo"

    property string address
    property real size: 32
    property real radius: Math.round(size / 4)
    property color tileColor: "#2C313A"
    property real placeholderSize: size / 2

    readonly property bool vector: ServiceLogoRule.isVector(address)
    readonly property bool drawn: picture.status === RoundedPicture.Ready

    implicitWidth: size
    implicitHeight: size
    width: size
    height: size

    Rectangle {
        anchors.fill: parent
        radius: root.radius
        color: root.tileColor
    }
    // Through the app's picture loader: a server's address never loads a local file or a plain
    // http picture from elsewhere, and the bytes and decoded size stay bounded.
    RoundedPicture {
        id: picture
        objectName: "serviceLogoImage"
        anchors.fill: parent
        source: ServiceLogoRule.source(root.address)
        decodeWidth: Math.ceil(root.size * 2)
        contain: root.vector
        topLeftRadius: root.radius
        topRightRadius: root.radius
        bottomLeftRadius: root.radius
        bottomRightRadius: root.radius
        visible: root.drawn
    }
    Canvas {
        objectName: "serviceLogoPlaceholder"
        anchors.centerIn: parent
        width: root.placeholderSize
        height: root.placeholderSize
        visible: !root.drawn
        onPaint: {
            const ctx = getContext("2d")
            const w = width, h = height
            ctx.reset()
            ctx.fillStyle = "#B3A9FF"
            ctx.beginPath(); ctx.moveTo(w / 2, 0); ctx.lineTo(w, h * 0.27); ctx.lineTo(w / 2, h * 0.54)
            ctx.lineTo(0, h * 0.27); ctx.closePath(); ctx.fill()
            ctx.fillStyle = "#9A8CFF"
            ctx.beginPath(); ctx.moveTo(0, h * 0.27); ctx.lineTo(w / 2, h * 0.54); ctx.lineTo(w / 2, h)
            ctx.lineTo(0, h * 0.73); ctx.closePath(); ctx.fill()
            ctx.fillStyle = "#7B70CC"
            ctx.beginPath(); ctx.moveTo(w / 2, h * 0.54); ctx.lineTo(w, h * 0.27); ctx.lineTo(w, h * 0.73)
            ctx.lineTo(w / 2, h); ctx.closePath(); ctx.fill()
        }
    }
}
