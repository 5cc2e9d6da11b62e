import QtQuick

// A text at full width that fades in over 320 ms when first shown; at once with reduced motion.
Text {
    id: reveal
    property bool reducedMotion: false

    width: parent ? parent.width : implicitWidth
    wrapMode: Text.WordWrap
    font.family: "Inter"
    opacity: reducedMotion ? 1 : 0

    NumberAnimation on opacity {
        id: fadeIn
        running: false
        from: 0
        to: 1
        duration: 320
    }
    Component.onCompleted: if (!reducedMotion) fadeIn.start()
}
