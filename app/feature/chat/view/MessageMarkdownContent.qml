import QtQuick
import Osvara.Shared

// An assistant answer, while it streams and after it settles.
MarkdownRenderer {
    property bool dark: QentTheme.dark
    theme: ChatMarkdownTheme.answer(dark)
    showRichLinks: true
    renderImages: true
    isUserContent: false
    selectable: true
}
