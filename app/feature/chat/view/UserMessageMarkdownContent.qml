import QtQuick

// The user's own message: only safe links open, images stay links, no chips or galleries.
MarkdownRenderer {
    theme: ChatMarkdownTheme.user(dark)
    isStreaming: false
    showLinkPreviews: false
    showRichLinks: false
    renderImages: false
    isUserContent: true
    selectable: false
}
