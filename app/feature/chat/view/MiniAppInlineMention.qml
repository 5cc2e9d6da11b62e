import QtQuick

// One agent as a chip: its logo (a cube when it has none, an SVG one or one that fails), a 4 px gap
// and its name in #9DBBFF, at most maxWidth wide. Sent messages give it a tap.
Item {
    id: chip
    objectName: "miniAppInlineMention"

    property string name
    property string logoUrl
    property real maxWidth: 180
    property bool tappable: false
    signal tapped

    readonly property bool drawsLogo: logoUrl.trim().length > 0 && !logoUrl.trim().toLowerCase().endsWith(".svg")

    implicitWidth: Math.min(maxWidth, 15 + 4 + label.implicitWidth)
    implicitHeight: 20
    Accessible.name: "@" + name

    Item {
        id: logo
        width: 15
        height: 15
        anchors.verticalCenter: parent.verticalCenter

        Image {
            id: picture
            anchors.fill: parent
            visible: chip.drawsLogo && status === Image.Ready
            source: chip.drawsLogo ? chip.logoUrl : ""
            sourceSize.width: 30
            sourceSize.height: 30
            fillMode: Image.PreserveAspectCrop
            asynchronous: true
        }
        Canvas {
            id: cube
            anchors.fill: parent
            visible: !picture.visible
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

    Text {
        id: label
        anchors.left: logo.right
        anchors.leftMargin: 4
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        text: chip.name
        color: "#9DBBFF"
        font.pixelSize: 16
        font.weight: Font.DemiBold
        lineHeight: 1.25
        elide: Text.ElideRight
        maximumLineCount: 1
    }

    TapHandler {
        enabled: chip.tappable
        onTapped: chip.tapped()
    }
}
