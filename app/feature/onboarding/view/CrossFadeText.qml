import QtQuick
import Osvara.Shared

// A text that cross-fades to its new wording whenever the wording changes (at once when animations
// are off).
Item {
    id: fade

    property string text
    property bool animate: true
    property int duration: 240
    property color color: QentTheme.tokens.neutral100
    property real pixelSize: 15
    property bool bold: false
    property real letterSpacing: 0
    property real lineHeight: 1

    implicitHeight: Math.max(front.implicitHeight, back.opacity > 0 ? back.implicitHeight : 0)

    Text {
        id: back
        width: fade.width
        opacity: 0
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.WordWrap
        color: fade.color
        font.pixelSize: fade.pixelSize
        font.bold: fade.bold
        font.letterSpacing: fade.letterSpacing
        lineHeight: fade.lineHeight
    }
    Text {
        id: front
        objectName: fade.objectName + "-text"
        width: fade.width
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.WordWrap
        color: fade.color
        font.pixelSize: fade.pixelSize
        font.bold: fade.bold
        font.letterSpacing: fade.letterSpacing
        lineHeight: fade.lineHeight
    }

    ParallelAnimation {
        id: swap
        NumberAnimation { target: front; property: "opacity"; from: 0; to: 1; duration: fade.duration }
        NumberAnimation { target: back; property: "opacity"; from: 1; to: 0; duration: fade.duration }
    }

    Component.onCompleted: front.text = fade.text
    onTextChanged: {
        if (front.text === fade.text)
            return
        swap.stop()
        if (!fade.animate) {
            back.opacity = 0
            front.opacity = 1
            front.text = fade.text
            return
        }
        back.text = front.text
        front.text = fade.text
        swap.start()
    }
}
