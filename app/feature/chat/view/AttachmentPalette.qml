import QtQuick
import Osvara.Shared

// The colours of the attachment views by role: surface, card, subtle, strong text, muted, accent.
QtObject {
    readonly property bool dark: QentTheme.dark
    readonly property color surface: dark ? QentTheme.tokens.neutral12h : QentTheme.colors.surfaceBackground
    readonly property color card: AppTheme.tokens(dark).neutral16g
    readonly property color subtle: AppTheme.tokens(dark).neutral25b
    readonly property color strong: AppTheme.tokens(dark).neutral95f
    readonly property color muted: AppTheme.tokens(dark).neutral63c
    readonly property color accent: dark ? QentTheme.tokens.violet83 : QentTheme.colors.secondary
}
