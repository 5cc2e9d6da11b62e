import QtQuick
import Osvara.Shared

// The colours every themed popup draws with, from the theme in force.
QtObject {
    property bool dark: true
    readonly property var colors: AppTheme.colors(dark)
    readonly property color fill: dark ? "#17191E" : colors.surfaceBackground
    readonly property color outline: dark ? "#2B2E36" : colors.stroke
    readonly property color text: colors.foreground
    readonly property color secondaryText: colors.grey1
    readonly property color hover: dark ? Qt.rgba(1, 1, 1, 0.06) : Qt.rgba(0, 0, 0, 0.05)
    readonly property color disabledText: Qt.rgba(text.r, text.g, text.b, 0.4)
    readonly property color accent: colors.primaryAccent
    readonly property string family: AppTheme.text("body").family
}
