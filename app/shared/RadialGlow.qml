import QtQuick
import QtQuick.Shapes
import Osvara.Shared

// A soft violet glow right of and below the middle, fading to transparent.
Shape {
    id: glow
    objectName: "updateGlow"
    // Alignment (0.4, 0.55) of the area, radius 0.95 of its shorter side.
    readonly property real centreX: width * (0.4 + 1) / 2
    readonly property real centreY: height * (0.55 + 1) / 2
    readonly property real radius: 0.95 * Math.min(width, height)

    ShapePath {
        strokeWidth: -1
        fillGradient: RadialGradient {
            centerX: glow.centreX
            centerY: glow.centreY
            centerRadius: glow.radius
            focalX: glow.centreX
            focalY: glow.centreY
            GradientStop { position: 0.0; color: AppTheme.withAlpha(glow.QentTheme.tokens.violet68, 0.16) }
            GradientStop { position: 1.0; color: AppTheme.withAlpha(glow.QentTheme.tokens.violet68, 0) }
        }
        startX: 0
        startY: 0
        PathLine { x: glow.width; y: 0 }
        PathLine { x: glow.width; y: glow.height }
        PathLine { x: 0; y: glow.height }
        PathLine { x: 0; y: 0 }
    }
}
