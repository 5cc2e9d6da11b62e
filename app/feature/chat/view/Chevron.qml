import QtQuick
import Osvara.Shared

// A right-pointing chevron that turns a quarter turn down while expanded.
Text {
    id: chevron
    property bool expanded: false
    property int duration: 160
    property bool reducedMotion: false
    text: "›"
    font.pixelSize: 16
    color: QentTheme.colors.grey1
    rotation: expanded ? 90 : 0
    Behavior on rotation {
        NumberAnimation {
            duration: chevron.reducedMotion ? 0 : chevron.duration
            easing.type: Easing.OutCubic
        }
    }
}
