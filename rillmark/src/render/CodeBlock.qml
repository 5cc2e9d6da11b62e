pragma ComponentBehavior: Bound
import QtQuick
import Rillmark

// A fenced code block: a rounded panel with the language and a copy button above highlighted code
// that scrolls sideways and never wraps.
Rectangle {
    id: panel
    property var blockData: ({})
    property RillmarkBase view

    objectName: "codeBlock"
    readonly property string language: blockData.languageLabel || "Plain text"
    implicitHeight: column.implicitHeight
    height: implicitHeight
    radius: 14
    color: view.codeBackground
    border.width: 1
    border.color: view.borderColor
    clip: true

    // Highlighted off the UI thread; plain text until the runs arrive.
    CodeHighlight {
        id: highlight
        document: panel.view.document
        language: panel.blockData.language || ""
        codeSource: panel.blockData.codeSource || null
        closed: panel.blockData.closed === true
    }

    Column {
        id: column
        width: parent.width
        // Header: 14 left, 8 top, 8 right, 4 bottom around a row as tall as the copy button.
        Item {
            width: parent.width
            height: 44
            Text {
                id: codeIcon
                x: 14
                anchors.verticalCenter: parent.verticalCenter
                anchors.verticalCenterOffset: 2
                text: "</>"
                color: panel.view.codeLabelColor
                font.pixelSize: 11
                font.family: "monospace"
            }
            Text {
                objectName: "codeLanguage"
                anchors.left: codeIcon.right
                anchors.leftMargin: 8
                anchors.verticalCenter: parent.verticalCenter
                anchors.verticalCenterOffset: 2
                textFormat: Text.PlainText
                text: panel.language
                color: panel.view.codeLabelColor
                font.pixelSize: 11
                font.weight: Font.DemiBold
            }
            CopyButton {
                objectName: "codeCopyButton"
                anchors.right: parent.right
                anchors.rightMargin: 8
                anchors.verticalCenter: parent.verticalCenter
                anchors.verticalCenterOffset: 2
                // The code is read when copied, not handed to the button as it grows.
                textToCopy: highlight.hasCode ? "code" : ""
                iconColor: panel.view.codeLabelColor
                doneColor: panel.view.accentColor
                onCopyRequested: panel.view.document.copyToClipboard(highlight.code)
            }
        }
        Item { width: 1; height: 4 }
        Flickable {
            id: scroller
            objectName: "codeScroller"
            x: 14
            width: parent.width - 28
            height: codeLines.implicitHeight + 14
            contentWidth: codeLines.implicitWidth
            contentHeight: codeLines.implicitHeight
            flickableDirection: Flickable.HorizontalFlick
            boundsBehavior: Flickable.StopAtBounds
            clip: true
            readonly property string lineStyle: "line-height:" + panel.view.codeLineFactor * 100 + "%"
            // A few lines per Text: a growing block makes and lays out only its changed pieces again,
            // and pieces far from what the view's container shows are not drawn.
            BlockColumn {
                id: codeLines
                viewport: panel.view
                viewportTop: panel.view.visibleTop
                viewportBottom: panel.view.visibleBottom
                Repeater {
                    model: highlight.lines
                    // The line height stands in the piece's own <pre>: a Text's lineHeight sets every
                    // block's format after each parse, one more layout per line of every new text.
                    delegate: Text {
                        required property var entry
                        objectName: "codeText"
                        // A line can be read again while its block is torn down, when the ids are gone.
                        readonly property string lineStyle: scroller ? scroller.lineStyle : ""
                        text: entry.replace(/^<pre( style=")?/, (pre, styled) => "<pre style=\"" + lineStyle + (styled ? "; " : "\""))
                        textFormat: Text.RichText
                        color: panel.view.codeColor
                        font.family: "monospace"
                        font.pixelSize: 13
                    }
                }
            }
        }
    }
}
