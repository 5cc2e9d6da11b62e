import QtQuick
import Osvara.Chat.Controller
import Osvara.Shared

// The working indicator above the composer: a turning ring around the mascot's face and the
// label of the current verb and hint ("Brewing... Searching the web"). It comes in with a fade,
// a short slide and a grow.
Item {
    id: indicator
    required property TypingIndicatorController typing
    property bool reducedMotion: false
    readonly property color accent: QentTheme.tokens.violet74
    readonly property bool shown: typing.shown
    objectName: "typingIndicator"
    // The footer's layout keeps the item and gives it no height while hidden: toggling the
    // visibility of a layout's child while the page is being built leaves it unplaced.
    implicitHeight: shown ? 28 : 0
    implicitWidth: ring.width + 12 + label.implicitWidth

    onShownChanged: if (shown) entry.restart()
    Component.onCompleted: if (shown) entry.restart()

    Item {
        id: body
        visible: indicator.shown
        width: parent.width
        height: parent.height
        transformOrigin: Item.Left
        Item {
            id: ring
            width: 28
            height: 28
            Canvas {
                id: arc
                anchors.fill: parent
                onPaint: {
                    const ctx = getContext("2d")
                    ctx.reset()
                    ctx.strokeStyle = indicator.accent
                    ctx.lineWidth = 1
                    ctx.beginPath()
                    ctx.arc(width / 2, height / 2, width / 2 - 1, 0, Math.PI / 2)
                    ctx.stroke()
                }
                RotationAnimator on rotation {
                    from: 0
                    to: 360
                    duration: 1500
                    easing.type: Easing.InOutCubic
                    loops: Animation.Infinite
                    running: indicator.shown && !indicator.reducedMotion
                }
            }
            Rectangle {
                anchors.centerIn: parent
                width: 21
                height: 21
                radius: 10.5
                color: QentTheme.tokens.violet74Alpha12
                Image {
                    anchors.centerIn: parent
                    width: 19
                    height: 19
                    source: AppTheme.asset("assets/images/pngs/mascot_face.png")
                    fillMode: Image.PreserveAspectFit
                    smooth: true
                    mipmap: true
                }
            }
        }
        Text {
            id: label
            objectName: "typingLabel"
            x: ring.width + 12
            width: Math.max(0, indicator.width - x)
            anchors.verticalCenter: ring.verticalCenter
            textFormat: Text.PlainText
            text: indicator.typing.label
            elide: Text.ElideRight
            maximumLineCount: 1
            font.pixelSize: 14
            color: QentTheme.colors.grey1
        }
    }

    ParallelAnimation {
        id: entry
        NumberAnimation { target: body; property: "opacity"; from: 0; to: 1; duration: indicator.reducedMotion ? 0 : 300 }
        NumberAnimation {
            target: body; property: "y"; from: -0.15 * indicator.height; to: 0
            duration: indicator.reducedMotion ? 0 : 350; easing.type: Easing.OutCubic
        }
        NumberAnimation { target: body; property: "scale"; from: 0.85; to: 1; duration: indicator.reducedMotion ? 0 : 300 }
    }
}
