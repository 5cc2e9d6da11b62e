import QtQuick
import Osvara.Shared

// The user's own message: only safe links open, images stay links, no chips or galleries.
MarkdownRenderer {
    property bool dark: QentTheme.dark
    theme: ChatMarkdownTheme.user(dark)
    isStreaming: false
    showLinkPreviews: false
    showRichLinks: false
    renderImages: false
    isUserContent: true
    selectable: false
}
