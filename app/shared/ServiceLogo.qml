import QtQuick
import Osvara.Shared

// An agent's logo at a given size: an outer tile with a thin border holding an inner tile that
// centres the logo (vector logos drawn by Qt SVG at the pixel size shown, raster ones cropped to
// the square); without a logo, or while it fails, the white cube.
Item {
    id: root
    objectName: "serviceLogo"

    property string address
    property real size: 32
    // The outer tile's corner radius.
    property real radius: ServiceLogoRule.outerRadius(size)
    property real innerRadius: ServiceLogoRule.innerRadius(size)
    property real imageSize: ServiceLogoRule.imageSize(size)
    property color tileColor: QentTheme.tokens.neutral20
    property color borderColor: QentTheme.tokens.veil12
    property real placeholderSize: ServiceLogoRule.iconSize(size)

    readonly property bool vector: ServiceLogoRule.isVector(address)
    readonly property bool drawn: picture.status === RoundedPicture.Ready

    implicitWidth: size
    implicitHeight: size
    width: size
    height: size

    Rectangle {
        objectName: "serviceLogoOuterTile"
        anchors.fill: parent
        radius: root.radius
        color: "transparent"
        border.width: 1
        border.color: root.borderColor
    }
    Rectangle {
        objectName: "serviceLogoInnerTile"
        anchors.fill: parent
        radius: root.innerRadius
        color: root.tileColor
    }
    // Through the app's picture loader: a server's address never loads a local file or a plain
    // http picture from elsewhere, and the bytes and decoded size stay bounded.
    RoundedPicture {
        id: picture
        objectName: "serviceLogoImage"
        anchors.centerIn: parent
        width: root.imageSize
        height: root.imageSize
        source: ServiceLogoRule.source(root.address)
        decodeWidth: Math.ceil(root.imageSize * 2)
        contain: root.vector
        topLeftRadius: root.innerRadius
        topRightRadius: root.innerRadius
        bottomLeftRadius: root.innerRadius
        bottomRightRadius: root.innerRadius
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
            ctx.fillStyle = QentTheme.colors.surfaceContent
            ctx.beginPath(); ctx.moveTo(w / 2, 0); ctx.lineTo(w, h * 0.27); ctx.lineTo(w / 2, h * 0.54)
            ctx.lineTo(0, h * 0.27); ctx.closePath(); ctx.fill()
            ctx.fillStyle = AppTheme.withAlpha(QentTheme.colors.surfaceContent, 0.9)
            ctx.beginPath(); ctx.moveTo(0, h * 0.27); ctx.lineTo(w / 2, h * 0.54); ctx.lineTo(w / 2, h)
            ctx.lineTo(0, h * 0.73); ctx.closePath(); ctx.fill()
            ctx.fillStyle = AppTheme.withAlpha(QentTheme.colors.surfaceContent, 0.8)
            ctx.beginPath(); ctx.moveTo(w / 2, h * 0.54); ctx.lineTo(w, h * 0.27); ctx.lineTo(w, h * 0.73)
            ctx.lineTo(w / 2, h); ctx.closePath(); ctx.fill()
        }
    }
}
