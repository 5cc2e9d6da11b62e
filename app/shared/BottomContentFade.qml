import QtQuick
import Osvara.Shared

// The soft bottom edge above a floating footer: transparent to full page colour; takes no input.
Rectangle {
    id: root
    objectName: "bottomContentFade"

    property real coveredHeight: 0
    property real fadeExtent: 40
    readonly property real middleStop: AppTheme.fadeStop(coveredHeight, fadeExtent)

    height: coveredHeight + fadeExtent
    enabled: false
    Accessible.ignored: true
    gradient: Gradient {
        GradientStop { position: 0.0; color: QentTheme.tokens.neutral7Alpha0 }
        GradientStop { position: root.middleStop; color: QentTheme.tokens.neutral7Alpha85 }
        GradientStop { position: 1.0; color: QentTheme.colors.background }
    }
}
