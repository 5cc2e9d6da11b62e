pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import Osvara.Shared
import Osvara.Chat
import Osvara.Chat.Controller

// The agents that match the typed "@" query, one row each with its one action ("Add", "Enable" or
// "View"), a spinner while the catalog loads, "Browse all Agents" when nothing matches, the
// keyboard's highlight and a glow along the border while the composer has the focus.
Rectangle {
    id: picker
    objectName: "miniAppMentionPicker"

    required property ChatComposerController composer
    property real glowProgress: 0
    property bool glowOn: false
    readonly property ComposerMiniAppController mentions: composer.mentions
    readonly property composerMiniAppState ui: mentions ? mentions.state : emptyState
    property composerMiniAppState emptyState

    implicitHeight: Math.min(320, content.implicitHeight + 20)
    radius: 18
    color: QentTheme.tokens.neutral14c
    border.width: 1
    border.color: glowOn ? "transparent" : QentTheme.tokens.neutral24
    clip: true

    GlowingBorder {
        anchors.fill: parent
        anchors.margins: 1
        visible: picker.glowOn && picker.width > 0 && picker.height > 0
        active: visible
        borderRadius: 18
        strokeWidth: 1.4
        progress: (picker.glowProgress + 0.5) % 1
        colors: [QentTheme.tokens.violet70Alpha6, QentTheme.tokens.violet79Alpha42,
                 QentTheme.tokens.violet70Alpha6, "transparent", QentTheme.tokens.violet70Alpha6]
    }

    Column {
        id: content
        anchors.fill: parent
        anchors.margins: 10
        spacing: 6

        Text {
            text: "Agents"
            color: QentTheme.tokens.neutral91b
            font.pixelSize: 13
            font.weight: Font.DemiBold
            leftPadding: 6
        }

        Item {
            visible: picker.ui.isLoading
            width: parent.width
            height: 18 + 24 + 18
            BusyIndicator {
                objectName: "pickerSpinner"
                anchors.centerIn: parent
                width: 24
                height: 24
                running: parent.visible
            }
        }

        ListView {
            id: list
            objectName: "pickerList"
            visible: !picker.ui.isLoading && count > 0
            width: parent.width
            height: Math.min(contentHeight, 320 - 20 - 26 - (hint.visible ? 26 : 0))
            clip: true
            model: picker.mentions ? picker.mentions.matches : null
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar {}
            delegate: Rectangle {
                id: row
                required property string packId
                required property string name
                required property string subtitle
                required property string logoUrl
                required property int action
                required property bool busy
                required property bool highlighted
                readonly property bool waiting: busy || !picker.ui.catalogFresh
                objectName: "pickerRow-" + packId
                width: ListView.view.width
                height: 52
                radius: 12
                color: highlighted ? QentTheme.tokens.neutral23 : "transparent"

                ServiceLogo {
                    id: logoBox
                    x: 8
                    size: 32
                    radius: 8
                    address: row.logoUrl
                    anchors.verticalCenter: parent.verticalCenter
                }
                Column {
                    anchors.left: logoBox.right
                    anchors.leftMargin: 10
                    anchors.right: button.left
                    anchors.rightMargin: 10
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 2
                    Text {
                        width: parent.width
                        textFormat: Text.PlainText
                        text: row.name
                        color: QentTheme.tokens.neutral95e
                        font.pixelSize: 14
                        font.weight: Font.DemiBold
                        elide: Text.ElideRight
                        maximumLineCount: 1
                    }
                    Text {
                        width: parent.width
                        textFormat: Text.PlainText
                        text: row.subtitle
                        color: QentTheme.tokens.neutral63b
                        font.pixelSize: 12
                        elide: Text.ElideRight
                        maximumLineCount: 1
                    }
                }
                AbstractButton {
                    id: button
                    objectName: "pickerAction-" + row.packId
                    anchors.right: parent.right
                    anchors.rightMargin: 8
                    anchors.verticalCenter: parent.verticalCenter
                    implicitWidth: Math.max(56, actionLabel.implicitWidth + 24)
                    implicitHeight: 28
                    text: row.action === MiniAppRowAction.Add ? "Add" : row.action === MiniAppRowAction.Enable ? "Enable" : "View"
                    Accessible.name: text
                    onClicked: {
                        if (row.waiting)
                            return
                        if (row.action === MiniAppRowAction.Add)
                            picker.composer.selectAgent(row.packId)
                        else if (row.action === MiniAppRowAction.Enable)
                            picker.composer.enableAgent(row.packId)
                        else
                            picker.composer.viewAgent(row.packId)
                    }
                    background: Rectangle {
                        radius: height / 2
                        color: row.action === MiniAppRowAction.Add ? QentTheme.tokens.blue65 : QentTheme.tokens.neutral20
                    }
                    contentItem: Item {
                        Text {
                            id: actionLabel
                            anchors.centerIn: parent
                            visible: !row.waiting
                            textFormat: Text.PlainText
                            text: button.text
                            color: row.action === MiniAppRowAction.Add ? QentTheme.tokens.neutral100 : QentTheme.tokens.neutral81b
                            font.pixelSize: 12
                            font.weight: Font.DemiBold
                        }
                        // The shared spinner: a plain busy indicator drew dark on the dark pill.
                        OsvaraLoadingIndicator {
                            objectName: "pickerActionSpinner"
                            anchors.centerIn: parent
                            visible: row.waiting
                            size: 16
                        }
                    }
                }
            }
        }

        Row {
            id: hint
            objectName: "pickerScrollHint"
            visible: !picker.ui.isLoading && list.count > 4
            spacing: 6
            leftPadding: 6
            Text {
                text: "⌄"
                color: QentTheme.tokens.neutral63b
                font.pixelSize: 12
            }
            Text {
                text: "Scroll to see more Agents"
                color: QentTheme.tokens.neutral63b
                font.pixelSize: 12
            }
        }

        Column {
            objectName: "pickerEmpty"
            visible: !picker.ui.isLoading && list.count === 0
            spacing: 10
            leftPadding: 6
            Text {
                text: "No Agents found for that search."
                color: QentTheme.tokens.neutral81b
                font.pixelSize: 13
            }
            ChatPillButton {
                objectName: "browseAllAgents"
                text: "Browse all Agents"
                onClicked: picker.composer.browseAgents()
            }
        }
    }
}
