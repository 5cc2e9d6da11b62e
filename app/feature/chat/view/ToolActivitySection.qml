pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Osvara.Chat
import Osvara.Shared

// A run of tool steps under one header: the running step or the section's summary, opened and
// closed by a tap, opened again when its header step changes.
ColumnLayout {
    id: section
    property var entry: ({})
    property bool reducedMotion: false
    property bool expanded: true
    readonly property string headerTool: entry.headerTool !== undefined ? entry.headerTool : ""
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
                icon: section.entry.icon !== undefined ? section.entry.icon : "command"
                failed: section.entry.failed === true
                color: section.entry.failed === true ? "#FFE0A030"
                                                     : (section.entry.active === true ? QentTheme.colors.foreground : QentTheme.colors.grey1)
            }
            Item {
                Layout.fillWidth: true
                implicitHeight: title.implicitHeight
                Text {
                    id: title
                    objectName: "sectionTitle"
                    width: parent.width
                    text: section.entry.title !== undefined ? section.entry.title : ""
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    font.pixelSize: 13
                    color: section.entry.active === true ? QentTheme.colors.foreground : QentTheme.colors.grey1
                    opacity: titleShimmer.sweeping ? 0 : 1 // the sweep draws the text while it runs
                }
                ActivityShimmerText {
                    id: titleShimmer
                    anchors.fill: title
                    source: title
                    running: section.entry.active === true
                    reducedMotion: section.reducedMotion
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
        model: section.expanded && section.entry.rows !== undefined ? section.entry.rows : []
        delegate: WorkSummaryRow {
            required property var modelData
            Layout.fillWidth: true
            Layout.leftMargin: 24
            entry: modelData
            reducedMotion: section.reducedMotion
        }
    }
}
