pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import Osvara.Shared
import Osvara.Chat
import Osvara.Chat.Controller

// What can be added to the current work: pictures or videos, files, an installed agent (a rail
// that opens under "Agents") and the way to the scheduled tasks. Every action but "Agents" closes
// the popover first; the rail starts closed each time the popover opens.
Column {
    id: sheet
    objectName: "quickActionSheet"

    required property ChatComposerController composer
    // The "Schedule" row, where the scheduled-tasks lesson points while the sheet is open.
    readonly property Item scheduleItem: scheduleRow
    property bool agentsOpen: false
    signal closeRequested
    signal mediaRequested
    signal filesRequested

    spacing: 0
    padding: 8

    component ActionRow: AbstractButton {
        id: actionRow
        property string glyph
        property string subtitle
        property string trailing: "›"
        width: sheet.width - 2 * sheet.padding
        implicitHeight: 54
        opacity: pressed ? 0.72 : 1
        Accessible.name: text
        background: Rectangle {
            radius: 10
            color: actionRow.hovered ? QentTheme.tokens.neutral16f : "transparent"
        }
        contentItem: Item {
            Rectangle {
                id: tile
                x: 8
                width: 30
                height: 30
                radius: 9
                color: QentTheme.tokens.neutral19d
                anchors.verticalCenter: parent.verticalCenter
                Text {
                    anchors.centerIn: parent
                    textFormat: Text.PlainText
                    text: actionRow.glyph
                    color: QentTheme.tokens.neutral91b
                    font.pixelSize: 15
                }
            }
            Column {
                anchors.left: tile.right
                anchors.leftMargin: 12
                anchors.right: chevron.left
                anchors.rightMargin: 8
                anchors.verticalCenter: parent.verticalCenter
                spacing: 2
                Text {
                    width: parent.width
                    textFormat: Text.PlainText
                    text: actionRow.text
                    color: QentTheme.tokens.neutral95e
                    font.pixelSize: 14
                    font.weight: Font.DemiBold
                    elide: Text.ElideRight
                    maximumLineCount: 1
                }
                Text {
                    width: parent.width
                    textFormat: Text.PlainText
                    text: actionRow.subtitle
                    color: QentTheme.tokens.neutral63b
                    font.pixelSize: 12
                    elide: Text.ElideRight
                    maximumLineCount: 1
                }
            }
            Text {
                id: chevron
                anchors.right: parent.right
                anchors.rightMargin: 8
                anchors.verticalCenter: parent.verticalCenter
                textFormat: Text.PlainText
                text: actionRow.trailing
                color: QentTheme.tokens.neutral63b
                font.pixelSize: 15
            }
        }
    }

    Text {
        text: "Add to this work"
        color: QentTheme.tokens.neutral91b
        font.pixelSize: 13
        font.weight: Font.DemiBold
        leftPadding: 8
        topPadding: 4
        bottomPadding: 6
    }

    ActionRow {
        objectName: "quickActionMedia"
        glyph: "▣"
        text: "Media"
        subtitle: "Add photos or videos"
        onClicked: {
            sheet.closeRequested()
            sheet.mediaRequested()
        }
    }
    ActionRow {
        objectName: "quickActionFiles"
        glyph: "▤"
        text: "Files and folders"
        subtitle: "Add documents from your computer"
        onClicked: {
            sheet.closeRequested()
            sheet.filesRequested()
        }
    }
    Rectangle {
        width: sheet.width - 2 * sheet.padding
        height: 1
        color: QentTheme.tokens.neutral21b
    }
    ActionRow {
        objectName: "quickActionAgents"
        glyph: "◈"
        text: "Agents"
        subtitle: "Choose an installed agent"
        trailing: sheet.agentsOpen ? "⌃" : "⌄"
        onClicked: sheet.agentsOpen = !sheet.agentsOpen
    }

    Item {
        id: chooser
        objectName: "agentChooser"
        width: sheet.width - 2 * sheet.padding
        height: sheet.agentsOpen ? chooserColumn.implicitHeight : 0
        clip: true
        Behavior on height {
            NumberAnimation { duration: 180; easing.type: Easing.OutCubic }
        }
        Column {
            id: chooserColumn
            x: 40
            width: parent.width - 40
            spacing: 8
            ListView {
                id: rail
                objectName: "agentRail"
                visible: count > 0
                width: parent.width
                height: 92
                orientation: ListView.Horizontal
                spacing: 9
                clip: true
                model: sheet.composer.mentions ? sheet.composer.mentions.addable : null
                delegate: AbstractButton {
                    id: card
                    required property string packId
                    required property string name
                    required property string logoUrl
                    objectName: "agentCard-" + packId
                    width: 104
                    height: 92
                    Accessible.name: name
                    onClicked: {
                        sheet.closeRequested()
                        sheet.composer.appendAgent(packId)
                    }
                    background: Rectangle {
                        radius: 12
                        color: card.hovered ? QentTheme.tokens.neutral18 : QentTheme.tokens.neutral15d
                        border.width: 1
                        border.color: QentTheme.tokens.neutral21b
                    }
                    contentItem: Column {
                        spacing: 4
                        topPadding: 10
                        ServiceLogo {
                            anchors.horizontalCenter: parent.horizontalCenter
                            size: 28
                            radius: 7
                            address: card.logoUrl
                        }
                        Text {
                            width: card.width - 12
                            anchors.horizontalCenter: parent.horizontalCenter
                            horizontalAlignment: Text.AlignHCenter
                            textFormat: Text.PlainText
                            text: card.name
                            color: QentTheme.tokens.neutral95e
                            font.pixelSize: 12
                            elide: Text.ElideRight
                            maximumLineCount: 1
                        }
                        Text {
                            anchors.horizontalCenter: parent.horizontalCenter
                            text: "Use"
                            color: QentTheme.tokens.blue81
                            font.pixelSize: 12
                            font.weight: Font.DemiBold
                        }
                    }
                }
            }
            Text {
                objectName: "noInstalledAgents"
                visible: rail.count === 0
                text: "No installed agents yet"
                color: QentTheme.tokens.neutral63b
                font.pixelSize: 12
            }
            ChatPillButton {
                objectName: "browseAgents"
                text: "Browse agents"
                onClicked: {
                    sheet.closeRequested()
                    sheet.composer.browseAgents()
                }
            }
            Item {
                width: 1
                height: 4
            }
        }
    }

    ActionRow {
        id: scheduleRow
        objectName: "quickActionSchedule"
        glyph: "◷"
        text: "Schedule"
        subtitle: "View work that runs later or repeats"
        onClicked: {
            sheet.closeRequested()
            sheet.composer.openScheduledTasks()
        }
    }
}
