import QtQuick
import Qt5Compat.GraphicalEffects

// What lies behind one of the wheel's fogs, blurred (sigma 1.6). A file of its own, loaded by URL,
// so that the effects' module and the shader compiler it brings load only where shaders run.
GaussianBlur {
    id: blur
    property Item backdrop: null
    property rect area
    source: ShaderEffectSource {
        sourceItem: blur.backdrop
        sourceRect: blur.area
        live: true
    }
    deviation: 1.6
    radius: 4
    samples: 9
}
