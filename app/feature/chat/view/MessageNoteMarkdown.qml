import QtQuick
import Osvara.Shared

// A small note of the timeline (thinking text, summary card); never streams.
MarkdownRenderer {
    property color color: QentTheme.tokens.neutral74b
    property real fontSize: 14
    property real lineHeightFactor: 1.55
    theme: ChatMarkdownTheme.note(color, fontSize, lineHeightFactor, dark)
    isStreaming: false
    showLinkPreviews: false
    showRichLinks: true
    renderImages: true
    selectable: true
}
