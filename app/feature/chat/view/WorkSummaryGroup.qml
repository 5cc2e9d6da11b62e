pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Osvara.Chat
import Osvara.Chat.Controller
import Osvara.Shared

// The work of one assistant turn under one header: "Working for" a live clock while the turn runs
// (open), "Worked for" its duration once it ended (closed, opened by a tap).
Item {
    id: group
    objectName: "workSummaryGroup"
    required property ChatControllerBase controller
    property bool active: false
    property double startedAt: 0
    property string durationText: ""
    property WorkEntriesModel entries: null
    property bool reducedMotion: false
    property bool expanded: active
    // The part of the group its list shows (in the group's coordinates).
    property real visibleTop: -1e9
    property real visibleBottom: 1e9
    readonly property string headerText: active ? controller.page.workingHeader(startedAt, controller.page.summaryClock)
                                                : "Worked for " + durationText
    onActiveChanged: if (!active) expanded = false
    // How far the timeline is open: opening and closing take 220 ms, at once under reduced motion.
    property real openness: expanded ? 1 : 0
    Behavior on openness {
        enabled: !group.reducedMotion
        NumberAnimation { duration: 220; easing.type: Easing.OutCubic }
    }
    implicitHeight: header.implicitHeight + (divider.visible ? 1 : 0)
                    + group.openness * (timeline.Layout.topMargin + timeline.implicitHeight)
    clip: true

    ColumnLayout {
        id: column
        width: parent.width
        spacing: 0
        Item {
            id: header
            objectName: "workDurationHeader"
            Layout.fillWidth: true
            implicitHeight: headerRow.implicitHeight + 8
            RowLayout {
                id: headerRow
                spacing: 6
                Text {
                    objectName: "workHeaderText"
                    textFormat: Text.PlainText
                    text: group.headerText
                    font.pixelSize: 13
                    font.weight: Font.Medium
                    color: QentTheme.colors.grey1
                }
                Chevron {
                    expanded: group.expanded
                    reducedMotion: group.reducedMotion
                }
            }
            MouseArea {
                anchors.fill: parent
                cursorShape: Qt.PointingHandCursor
                onClicked: group.expanded = !group.expanded
            }
            Accessible.role: Accessible.Button
            Accessible.name: group.headerText + (group.expanded ? ", hide work details" : ", show work details")
        }
        Rectangle {
            id: divider
            visible: !group.active && !group.expanded
            Layout.fillWidth: true
            Layout.preferredHeight: 1
            color: QentTheme.colors.stroke
        }
        ColumnLayout {
            id: timeline
            objectName: "workTimeline"
            visible: group.openness > 0
            Layout.fillWidth: true
            Layout.topMargin: 12
            spacing: 6
            // Entries are matched by key in C++: a streamed revision updates the changed roles of
            // its entry in place.
            Repeater {
                model: group.openness > 0 ? group.entries : null
                delegate: ComponentSlot {
                    id: entryLoader
                    required property string entryKey
                    required property int kind
                    required property string line
                    required property int index
                    required property bool running
                    required property bool tool
                    required property bool failed
                    required property string icon
                    required property bool streaming
                    required property string headerTool
                    required property var rows
                    Layout.fillWidth: true
                    sourceComponent: kind === WorkEntriesModel.SectionEntry ? sectionComponent : rowComponent
                    Component {
                        id: sectionComponent
                        ToolActivitySection {
                            width: entryLoader.width
                            title: entryLoader.line
                            icon: entryLoader.icon
                            failed: entryLoader.failed
                            active: entryLoader.running
                            headerTool: entryLoader.headerTool
                            rows: entryLoader.rows
                            reducedMotion: group.reducedMotion
                            // While the entry goes away its ids read null: an empty part then.
                            visibleTop: entryLoader && timeline ? group.visibleTop - timeline.y - entryLoader.y : 1e9
                            visibleBottom: entryLoader && timeline ? group.visibleBottom - timeline.y - entryLoader.y : -1e9
                        }
                    }
                    Component {
                        id: rowComponent
                        WorkSummaryRow {
                            width: entryLoader.width
                            line: entryLoader.line
                            entries: group.entries
                            entryIndex: entryLoader.index
                            tool: entryLoader.tool
                            active: entryLoader.running
                            failed: entryLoader.failed
                            icon: entryLoader.icon
                            isStreaming: entryLoader.streaming
                            entryKey: entryLoader.entryKey
                            reducedMotion: group.reducedMotion
                            // While the entry goes away its ids read null: an empty part then.
                            visibleTop: entryLoader && timeline ? group.visibleTop - timeline.y - entryLoader.y : 1e9
                            visibleBottom: entryLoader && timeline ? group.visibleBottom - timeline.y - entryLoader.y : -1e9
                        }
                    }
                }
            }
        }
    }
}
