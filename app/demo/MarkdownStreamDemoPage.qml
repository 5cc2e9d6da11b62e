import QtQuick
import Osvara.Shared
import Osvara.Chat

// The page of the "markdown-stream" demo: an assistant answer in the chat's Markdown view, in the
// app's theme, scrolled to its end as it grows.
QentThemeModeWrapper {
    id: root
    objectName: "markdownStreamDemo"

    readonly property alias content: answer

    Rectangle {
        anchors.fill: parent
        color: root.theme.scaffoldBackgroundColor
    }

    Flickable {
        id: flick
        objectName: "demoScroller"
        anchors.fill: parent
        contentWidth: width
        contentHeight: answer.height + 64
        contentY: Math.max(0, contentHeight - height)
        boundsBehavior: Flickable.StopAtBounds
        clip: true

        MessageMarkdownContent {
            id: answer
            objectName: "demoAnswer"
            x: Math.max(24, (flick.width - width) / 2)
            y: 32
            width: Math.min(760, flick.width - 48)
            visibleTop: flick.contentY - y
            visibleBottom: flick.contentY - y + flick.height
        }
    }
}
