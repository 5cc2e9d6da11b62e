pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Osvara.Chat
import Osvara.Shared

// A run of tool steps under one header: the running step or the section's summary, opened and
// closed by a tap, opened again when its header step changes.
ColumnLayout {
    id: section
    property string title: ""
    property string icon: "command"
    property bool failed: false
    property bool active: false
    property string headerTool: ""
    property var rows: []
    property bool reducedMotion: false
    // The part of the section its list shows (in the section's coordinates).
    property real visibleTop: -1e9
    property real visibleBottom: 1e9
    property bool expanded: true
    property string shownHeaderTool: ""
    spacing: 4
    onHeaderToolChanged: {
        if (headerTool !== shownHeaderTool) {
            shownHeaderTool = headerTool
            expanded = true
        }
    }

    Item {
        objectName: "activeToolActivityHeader"
        Layout.fillWidth: true
        implicitHeight: header.implicitHeight + 6
        RowLayout {
            id: header
            width: parent.width
            spacing: 8
            ActivityGlyph {
                icon: section.icon
                failed: section.failed
                color: section.failed ? QentTheme.tokens.orange53 : (section.active ? QentTheme.colors.foreground : QentTheme.colors.grey1)
            }
            Item {
                Layout.fillWidth: true
                implicitHeight: titleText.implicitHeight
                Text {
                    id: titleText
                    objectName: "sectionTitle"
                    width: parent.width
                    textFormat: Text.PlainText
                    text: section.title
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    font.pixelSize: 13
                    color: section.active ? QentTheme.colors.foreground : QentTheme.colors.grey1
                    opacity: titleShimmer.sweeping ? 0 : 1 // the sweep draws the text while it runs
                }
                ActivityShimmerText {
                    id: titleShimmer
                    objectName: "sectionSweep"
                    anchors.fill: titleText
                    source: titleText
                    running: section.active
                    reducedMotion: section.reducedMotion
                    inView: section.visibleBottom > 0 && section.visibleTop < header.height
                }
            }
            Chevron {
                expanded: section.expanded
                reducedMotion: section.reducedMotion
            }
        }
        MouseArea {
            anchors.fill: parent
            cursorShape: Qt.PointingHandCursor
            onClicked: section.expanded = !section.expanded
        }
    }
    Repeater {
        model: section.expanded ? section.rows : []
        delegate: WorkSummaryRow {
            id: sectionRow
            required property var modelData
            Layout.fillWidth: true
            Layout.leftMargin: 24
            line: modelData.line
            text: modelData.text
            tool: modelData.tool
            active: modelData.active
            failed: modelData.failed
            icon: modelData.icon
            isStreaming: modelData.isStreaming
            reducedMotion: section.reducedMotion
            visibleTop: section.visibleTop - sectionRow.y
            visibleBottom: section.visibleBottom - sectionRow.y
        }
    }
}
