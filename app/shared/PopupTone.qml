import QtQuick
import Osvara.Shared

// The colours every themed popup draws with, from the theme in force.
QtObject {
    property bool dark: true
    readonly property var colors: AppTheme.colors(dark)
    readonly property var tokens: AppTheme.tokens(dark)
    readonly property color fill: dark ? tokens.neutral10 : colors.surfaceBackground
    readonly property color outline: dark ? tokens.neutral19 : colors.stroke
    readonly property color text: colors.foreground
    readonly property color secondaryText: colors.grey1
    readonly property color hover: tokens.veil6
    readonly property color disabledText: Qt.rgba(text.r, text.g, text.b, 0.4)
    readonly property color accent: colors.primaryAccent
    readonly property string family: AppTheme.text("body").family
}
