import QtQuick

// An assistant answer, while it streams and after it settles.
MarkdownRenderer {
    theme: ChatMarkdownTheme.answer(dark)
    showRichLinks: true
    renderImages: true
    isUserContent: false
    selectable: true
}
