import QtQuick
import QtQuick.Layouts
import Osvara.Chat
import Osvara.Shared

// One row of a work summary: a tool step on one line with its icon (a warning when it failed), a
// running step under the sweep, or commentary as Markdown. A step's label gets only its one line.
Item {
    id: row
    property string line: ""
    property string text: ""
    // Commentary read from this entry of the group's entries instead of `text`, without a JavaScript
    // copy of it per revision.
    property var entries: null
    property int entryIndex: -1
    property bool tool: false
    property bool active: false
    property bool failed: false
    property string icon: "command"
    property bool isStreaming: false
    property string entryKey: ""
    property bool reducedMotion: false
    // The part of the row its list shows (in the row's coordinates).
    property real visibleTop: -1e9
    property real visibleBottom: 1e9
    readonly property bool oneLine: tool || active
    visible: oneLine ? line.length > 0 : (entries ? note.hasText : text.length > 0)
    implicitHeight: !visible ? 0 : (oneLine ? lineRow.implicitHeight + 6 : note.implicitHeight + 6)

    RowLayout {
        id: lineRow
        visible: row.oneLine
        width: parent.width
        spacing: 8
        ActivityGlyph {
            icon: row.icon
            failed: row.failed
        }
        Item {
            Layout.fillWidth: true
            implicitHeight: label.implicitHeight
            Text {
                id: label
                objectName: "workRowText"
                width: parent.width
                textFormat: Text.PlainText
                text: row.oneLine ? row.line : ""
                elide: Text.ElideRight
                maximumLineCount: 1
                font.pixelSize: 13
                font.weight: row.failed ? Font.Medium : Font.Normal
                color: row.failed ? QentTheme.tokens.orange53 : QentTheme.colors.grey1
                opacity: labelShimmer.sweeping ? 0 : 1 // the sweep draws the text while it runs
            }
            ActivityShimmerText {
                id: labelShimmer
                objectName: "workRowSweep"
                anchors.fill: label
                source: label
                running: row.active
                reducedMotion: row.reducedMotion
                inView: row.visibleBottom > lineRow.y && row.visibleTop < lineRow.y + lineRow.height
            }
        }
    }
    // Commentary, or an answer still streaming in its turn: when the turn ends its view moves on to
    // the answer's own bubble, made blocks and all.
    MarkdownViewHost {
        id: note
        viewName: "workRowNote"
        visible: !row.oneLine
        width: parent.width
        text: row.entries || !visible ? "" : row.text
        textModel: row.oneLine ? null : row.entries
        textRow: row.entryIndex
        isStreaming: visible && row.isStreaming
        key: row.entryKey
        visibleTop: row.visibleTop - y
        visibleBottom: row.visibleBottom - y
    }
}
