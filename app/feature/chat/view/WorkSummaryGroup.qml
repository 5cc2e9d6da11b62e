import QtQuick
import QtQuick.Layouts
import Osvara.Chat
import Osvara.Chat.Controller
import Osvara.Shared
import Rillmark

// The work of one assistant turn under one header: "Working for" a live clock while the turn runs
// (open), "Worked for" its duration once it ended (closed, opened by a tap).
Item {
    id: group
    required property ChatControllerBase controller
    property bool active: false
    property double startedAt: 0
    property string durationText: ""
    property var entries: []
    property bool reducedMotion: false
    property bool expanded: active
    readonly property string headerText: active ? controller.page.workingHeader(startedAt, controller.page.summaryClock)
                                                : "Worked for " + durationText
    onActiveChanged: if (!active) expanded = false
    implicitHeight: column.implicitHeight
    clip: true

    ColumnLayout {
        id: column
        width: parent.width
        spacing: 0
        Item {
            objectName: "workDurationHeader"
            Layout.fillWidth: true
            implicitHeight: headerRow.implicitHeight + 8
            RowLayout {
                id: headerRow
                spacing: 6
                Text {
                    objectName: "workHeaderText"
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
            visible: !group.active && !group.expanded
            Layout.fillWidth: true
            Layout.preferredHeight: 1
            color: QentTheme.colors.stroke
        }
        ColumnLayout {
            objectName: "workTimeline"
            visible: group.expanded
            Layout.fillWidth: true
            Layout.topMargin: 12
            spacing: 6
            // Compared with the last entries by index: a streamed revision updates its entry in
            // place instead of making every entry's view again.
            Repeater {
                model: BlockItemsModel { items: group.expanded ? group.entries : [] }
                delegate: Loader {
                    id: entryLoader
                    required property var entry
                    Layout.fillWidth: true
                    sourceComponent: entry.kind === "section" ? sectionComponent : rowComponent
                    Component {
                        id: sectionComponent
                        ToolActivitySection {
                            entry: entryLoader.entry
                            reducedMotion: group.reducedMotion
                        }
                    }
                    Component {
                        id: rowComponent
                        WorkSummaryRow {
                            entry: entryLoader.entry
                            reducedMotion: group.reducedMotion
                        }
                    }
                }
            }
        }
    }
}
