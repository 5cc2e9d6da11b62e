import QtQuick
import QtQuick.Layouts
import Osvara.Chat
import Osvara.Shared

// One row of a work summary: a tool step on one line with its icon (a warning when it failed), a
// running step under the sweep, or commentary as Markdown.
Item {
    id: row
    property var entry: ({})
    property bool reducedMotion: false
    readonly property bool tool: entry.tool === true
    readonly property bool active: entry.active === true
    readonly property string text: entry.text !== undefined ? entry.text : ""
    visible: text.length > 0
    implicitHeight: !visible ? 0 : (tool || active ? line.implicitHeight + 6 : note.implicitHeight + 6)

    RowLayout {
        id: line
        visible: row.tool || row.active
        width: parent.width
        spacing: 8
        ActivityGlyph {
            icon: row.entry.icon !== undefined ? row.entry.icon : "command"
            failed: row.entry.failed === true
        }
        Item {
            Layout.fillWidth: true
            implicitHeight: label.implicitHeight
            Text {
                id: label
                objectName: "workRowText"
                width: parent.width
                text: row.text
                elide: Text.ElideRight
                maximumLineCount: 1
                font.pixelSize: 13
                font.weight: row.entry.failed === true ? Font.Medium : Font.Normal
                color: row.entry.failed === true ? "#FFE0A030" : QentTheme.colors.grey1
                opacity: labelShimmer.sweeping ? 0 : 1 // the sweep draws the text while it runs
            }
            ActivityShimmerText {
                id: labelShimmer
                anchors.fill: label
                source: label
                running: row.active
                reducedMotion: row.reducedMotion
            }
        }
    }
    MessageMarkdownContent {
        id: note
        visible: !row.tool && !row.active
        width: parent.width
        text: visible ? row.text : ""
        isStreaming: visible && row.entry.isStreaming === true
    }
}
