import QtQuick
import Qt5Compat.GraphicalEffects

// The page behind the message actions, blurred. A file of its own, loaded by URL, so that the
// effects' module and the shader compiler it brings load only once a blur is shown.
GaussianBlur {
    id: blur
    property Item backdrop: null
    source: ShaderEffectSource {
        sourceItem: blur.backdrop
        live: false
    }
    deviation: 10
    radius: 20
    samples: 41
}
