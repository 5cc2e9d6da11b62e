import QtQuick
import Osvara.Chat
import Osvara.Shared

// A light sweep over what it lies on, every 1,450 ms; held still when motion is reduced.
ActivityShimmerPainter {
    id: shimmer
    property bool running: true
    property bool reducedMotion: false
    dark: QentTheme.dark
    NumberAnimation on progress {
        from: 0
        to: 1
        duration: 1450
        loops: Animation.Infinite
        running: shimmer.running && !shimmer.reducedMotion && shimmer.visible
    }
}
