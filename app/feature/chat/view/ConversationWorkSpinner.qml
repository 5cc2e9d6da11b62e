import QtQuick
import Osvara.Shared

// The thin ring that turns while the assistant works in a conversation: a faint full track and a
// 198° arc from twelve o'clock, drawn once and turned once per 1.9 s.
Item {
    id: spinner
    implicitWidth: 14
    implicitHeight: 14

    Canvas {
        readonly property bool themeDark: QentTheme.dark
        onThemeDarkChanged: requestPaint() // drawn with the theme in force
        id: ring
        anchors.fill: parent
        antialiasing: true
        onWidthChanged: requestPaint()
        onPaint: {
            const ctx = getContext("2d")
            ctx.reset()
            const r = width / 2 - 1.2
            ctx.lineWidth = 1.2
            ctx.lineCap = "butt"
            ctx.strokeStyle = QentTheme.tokens.veil13
            ctx.beginPath()
            ctx.arc(width / 2, height / 2, r, 0, 2 * Math.PI)
            ctx.stroke()
            ctx.lineCap = "round"
            ctx.strokeStyle = QentTheme.tokens.neutral83Alpha40
            ctx.beginPath()
            ctx.arc(width / 2, height / 2, r, -Math.PI / 2, -Math.PI / 2 + 1.1 * Math.PI)
            ctx.stroke()
        }
        RotationAnimator on rotation {
            from: 0
            to: 360
            duration: 1900
            loops: Animation.Infinite
            running: spinner.visible
        }
    }
}
