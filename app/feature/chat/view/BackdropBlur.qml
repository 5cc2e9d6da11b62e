pragma ComponentBehavior: Bound
import QtQuick

// A frosted copy of the part of `backdrop` this item covers: taken into a texture several times
// smaller, scaled up smoothly and spread over five offset copies, so it softens like a small blur
// without a shader of its own (the effects' module stays unloaded).
Item {
    id: root
    objectName: "backdropBlur"

    property Item backdrop: null
    // Where this item's top-left corner lies over the backdrop.
    property point origin: Qt.point(0, 0)
    property real spread: 4
    property int downscale: 6
    readonly property rect sampled: Qt.rect(origin.x - spread, origin.y - spread, width + 2 * spread,
                                            height + 2 * spread)

    clip: true
    enabled: false
    Accessible.ignored: true

    ShaderEffectSource {
        id: coarse
        objectName: "backdropBlurSource"
        visible: false
        sourceItem: root.backdrop
        sourceRect: root.sampled
        textureSize: Qt.size(Math.max(1, Math.ceil(root.sampled.width / root.downscale)),
                             Math.max(1, Math.ceil(root.sampled.height / root.downscale)))
        smooth: true
        live: true
    }
    // Each copy drawn at 1/(n+1) over those before it: the five weigh the same.
    Repeater {
        model: root.backdrop ? [Qt.point(0, 0), Qt.point(-1, 0), Qt.point(1, 0), Qt.point(0, -1), Qt.point(0, 1)] : []
        ShaderEffect {
            required property point modelData
            required property int index
            property variant source: coarse
            x: (modelData.x - 1) * root.spread
            y: (modelData.y - 1) * root.spread
            width: root.sampled.width
            height: root.sampled.height
            opacity: 1 / (index + 1)
        }
    }
}
