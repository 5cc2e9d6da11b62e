import QtQuick
import Osvara.Shared

// The colours of the attachment views by role: surface, card, subtle, strong text, muted, accent.
QtObject {
    readonly property bool dark: QentTheme.dark
    readonly property color surface: dark ? "#1B1C22" : QentTheme.colors.surfaceBackground
    readonly property color card: dark ? "#25262E" : "#F2F3F5"
    readonly property color subtle: dark ? "#3A3C45" : "#D9DBE0"
    readonly property color strong: dark ? "#F1F2F5" : "#16171C"
    readonly property color muted: dark ? "#9A9CA6" : "#6B6E78"
    readonly property color accent: dark ? "#B9A6FF" : QentTheme.colors.secondary
}
