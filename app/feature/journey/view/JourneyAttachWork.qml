pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Osvara.Shared
import Osvara.Journey

// "Link work": the chats and folders a goal can take; tapping one links it, asking first when the
// controller says so. It binds to its controller.
AppDialog {
    id: dialog
    objectName: "journey-attach-work"

    property JourneyAttachWorkController work: null
    readonly property journeyAttachWorkState ui: work ? work.state : emptyState
    property journeyAttachWorkState emptyState
    property real screenHeight: parent ? parent.height : 600

    modal: true
    width: Math.min(640, (parent ? parent.width : 640) - 48)
    onOpened: if (dialog.work) dialog.work.start()

    Connections {
        target: dialog.work
        function onAttached() {
            dialog.close()
        }
        function onConfirmRequested(title: string, text: string, button: string) {
            ask.title = title
            ask.text = text
            ask.button = button
            ask.answered = false
            ask.open()
        }
    }

    component SourceRow: Rectangle {
        id: row
        required property string rowId
        required property string title
        required property string note
        required property string glyph
        required property var icon
        property JourneyAttachWorkController work: null
        property bool busy: false
        property bool folder: false
        property bool last: false
        objectName: (row.folder ? "journey-attach-folder-" : "journey-attach-chat-") + rowId
        width: parent ? parent.width : 0
        height: Math.max(60, rowLayout.implicitHeight + 16)
        color: "transparent"
        TapHandler {
            enabled: !row.busy && !!row.work
            onTapped: row.work.attach(row.rowId, row.folder)
        }
        RowLayout {
            id: rowLayout
            anchors.fill: parent
            anchors.leftMargin: 12
            anchors.rightMargin: 12
            spacing: 12
            Rectangle {
                objectName: "workIconTile"
                implicitWidth: 32
                implicitHeight: 32
                radius: 8
                color: row.icon.backgroundIn(QentTheme.dark)
                Text {
                    anchors.centerIn: parent
                    textFormat: Text.PlainText
                    text: row.glyph
                    font.family: "lucide"
                    color: row.icon.foregroundIn(QentTheme.dark)
                }
            }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 2
                Text {
                    Layout.fillWidth: true
                    textFormat: Text.PlainText
                    text: row.title
                    color: QentTheme.colors.foreground
                    elide: Text.ElideRight
                    maximumLineCount: 1
                }
                Text {
                    visible: row.note.length > 0
                    textFormat: Text.PlainText
                    text: row.note
                    color: QentTheme.colors.grey1
                    font.pixelSize: 12
                }
            }
            Text {
                text: "+"
                color: QentTheme.colors.grey1
                font.pixelSize: 18
            }
        }
        Rectangle {
            visible: !row.last
            anchors.bottom: parent.bottom
            x: 56
            width: parent.width - 56
            height: 1
            color: QentTheme.colors.stroke
        }
    }

    ColumnLayout {
        width: parent.width
        spacing: 12
        RowLayout {
            Text {
                Layout.fillWidth: true
                text: "Link work"
                color: QentTheme.colors.foreground
                font.pixelSize: 20
                font.weight: Font.DemiBold
            }
            AppToolButton {
                objectName: "journey-attach-close"
                text: "\u2715"
                ToolTip.visible: hovered
                ToolTip.text: "Close"
                onClicked: dialog.close()
            }
        }
        Text {
            Layout.fillWidth: true
            textFormat: Text.PlainText
            text: dialog.work ? dialog.work.goalTitle : ""
            color: QentTheme.tokens.violet66
            wrapMode: Text.Wrap
            maximumLineCount: 2
            elide: Text.ElideRight
        }
        Flickable {
            id: scroller
            Layout.fillWidth: true
            Layout.preferredHeight: dialog.screenHeight * 0.68
            clip: true
            contentHeight: body.implicitHeight
            ColumnLayout {
                id: body
                width: scroller.width
                spacing: 10
                Button {
                    objectName: "journey-attach-error"
                    visible: dialog.ui.error.length > 0
                    enabled: !dialog.ui.busy
                    flat: true
                    text: dialog.ui.error
                    onClicked: dialog.work.retry()
                }
                Text {
                    text: "CHATS"
                    color: QentTheme.colors.grey1
                    font.pixelSize: 11
                    font.weight: Font.DemiBold
                    font.letterSpacing: 1
                }
                Text {
                    objectName: "journey-attach-no-chats"
                    visible: dialog.ui.showNoChats
                    text: "No chats available to link."
                    color: QentTheme.colors.grey1
                }
                Rectangle {
                    Layout.fillWidth: true
                    visible: chatRepeater.count > 0
                    implicitHeight: chatColumn.implicitHeight
                    radius: 14
                    color: QentTheme.colors.surfaceBackground
                    Column {
                        id: chatColumn
                        width: parent.width
                        Repeater {
                            id: chatRepeater
                            model: dialog.work ? dialog.work.chats : null
                            delegate: SourceRow {
                                required property int index
                                work: dialog.work
                                busy: dialog.ui.busy
                                last: index === chatRepeater.count - 1
                            }
                        }
                    }
                }
                JourneyButton {
                    objectName: "journey-attach-more"
                    visible: dialog.ui.showMoreChats
                    enabled: !dialog.ui.busy
                    prominent: false
                    text: "More chats"
                    onClicked: dialog.work.loadMore()
                }
                Rectangle {
                    objectName: "journey-attach-folders-toggle"
                    Layout.fillWidth: true
                    visible: dialog.ui.hasFolders
                    implicitHeight: 44
                    radius: 12
                    color: "transparent"
                    TapHandler {
                        onTapped: dialog.work.toggleFolders()
                    }
                    RowLayout {
                        anchors.fill: parent
                        anchors.leftMargin: 12
                        anchors.rightMargin: 12
                        Text {
                            text: "\ue0d7"
                            font.family: "lucide"
                            color: QentTheme.tokens.violet66
                        }
                        Text {
                            Layout.fillWidth: true
                            text: "Link chats from a folder"
                            color: QentTheme.colors.foreground
                        }
                        Text {
                            textFormat: Text.PlainText
                            text: dialog.ui.foldersExpanded ? "\u2191" : "\u2193"
                            color: QentTheme.colors.grey1
                        }
                    }
                }
                Text {
                    Layout.fillWidth: true
                    visible: dialog.ui.hasFolders && dialog.ui.foldersExpanded
                    wrapMode: Text.Wrap
                    text: "Links current chats only. New chats in the folder won\u2019t link automatically."
                    color: QentTheme.colors.grey1
                    font.pixelSize: 12
                }
                Rectangle {
                    Layout.fillWidth: true
                    visible: dialog.ui.hasFolders && dialog.ui.foldersExpanded
                    implicitHeight: folderColumn.implicitHeight
                    radius: 14
                    color: QentTheme.colors.surfaceBackground
                    Column {
                        id: folderColumn
                        width: parent.width
                        Repeater {
                            id: folderRepeater
                            model: dialog.work ? dialog.work.folders : null
                            delegate: SourceRow {
                                required property int index
                                work: dialog.work
                                busy: dialog.ui.busy
                                folder: true
                                last: index === folderRepeater.count - 1
                            }
                        }
                    }
                }
                BusyIndicator {
                    objectName: "journey-attach-busy"
                    Layout.alignment: Qt.AlignHCenter
                    visible: dialog.ui.busy
                    running: visible
                }
            }
        }
    }

    AppDialog {
        id: ask
        objectName: "journey-attach-confirm"
        property string text
        property string button
        property bool answered: false
        anchors.centerIn: parent
        modal: true
        width: Math.min(420, dialog.width)
        Label {
            width: parent.width
            wrapMode: Text.Wrap
            textFormat: Text.PlainText
            text: ask.text
        }
        footer: DialogButtonBox {
            Button {
                objectName: "journey-attach-cancel"
                text: "Cancel"
                DialogButtonBox.buttonRole: DialogButtonBox.RejectRole
            }
            Button {
                objectName: "journey-attach-confirm-yes"
                text: ask.button
                DialogButtonBox.buttonRole: DialogButtonBox.AcceptRole
            }
        }
        onAccepted: {
            ask.answered = true
            dialog.work.confirm(true)
        }
        onClosed: {
            if (!ask.answered && dialog.work)
                dialog.work.confirm(false)
        }
    }

    onClosed: if (dialog.work) dialog.work.dialogGone()
}
