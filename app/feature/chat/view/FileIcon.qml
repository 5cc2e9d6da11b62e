import QtQuick
import Osvara.Shared

// A page outline with a badge naming the file's extension in its family's colour.
Item {
    id: icon
    property string fileName
    property string extension: ""
    property color badgeColor: QentTheme.tokens.neutral62c
    property real size: 38
    width: size
    height: size
    Accessible.role: Accessible.Graphic
    Accessible.name: "Icône de fichier pour " + fileName

    Canvas {
        readonly property bool themeDark: QentTheme.dark
        onThemeDarkChanged: requestPaint() // drawn with the theme in force
        anchors.fill: parent
        onPaint: {
            const ctx = getContext("2d")
            ctx.reset()
            const w = width, h = height, fold = w * 0.28
            ctx.strokeStyle = QentTheme.tokens.neutral64c
            ctx.lineWidth = 1.5
            ctx.beginPath()
            ctx.moveTo(w * 0.18, h * 0.06)
            ctx.lineTo(w * 0.82 - fold, h * 0.06)
            ctx.lineTo(w * 0.82, h * 0.06 + fold)
            ctx.lineTo(w * 0.82, h * 0.94)
            ctx.lineTo(w * 0.18, h * 0.94)
            ctx.closePath()
            ctx.stroke()
        }
    }
    Rectangle {
        objectName: "fileBadge"
        visible: icon.extension.length > 0
        x: 0
        y: icon.height - height - 5
        width: Math.min(icon.width, badge.implicitWidth + 8)
        height: badge.implicitHeight + 4
        radius: 4
        color: Qt.rgba(icon.badgeColor.r, icon.badgeColor.g, icon.badgeColor.b, 216 / 255)
        Text {
            id: badge
            anchors.centerIn: parent
            width: Math.min(implicitWidth, icon.width - 8)
            textFormat: Text.PlainText
            text: icon.extension
            color: QentTheme.tokens.onFill
            font.pixelSize: 10
            font.weight: Font.Medium
            elide: Text.ElideRight
            horizontalAlignment: Text.AlignHCenter
        }
    }
}
