import QtQuick
import Osvara.Chat
import Osvara.Shared

// A running step's text drawn with a white band passing through its glyphs every 1,800 ms; with
// reduced motion, or while its list does not show it, the text it lies on is shown unchanged
// instead, so a sweep out of view paints nothing.
ActivityShimmerPainter {
    id: shimmer
    // The text view it stands in for.
    required property Text source
    property bool running: true
    property bool reducedMotion: false
    dark: QentTheme.dark
    property bool inView: true
    readonly property bool sweeping: running && !reducedMotion && inView
    visible: sweeping
    text: source.text
    font: source.font
    NumberAnimation on progress {
        from: 0
        to: 1
        duration: 1800
        loops: Animation.Infinite
        running: shimmer.sweeping && shimmer.visible
    }
}
