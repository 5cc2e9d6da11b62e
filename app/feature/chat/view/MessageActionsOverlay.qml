pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import Osvara.Chat.Controller
import Osvara.Shared

// The actions on one of the user's messages, over the whole page: the page blurred behind a dark
// scrim (the plain scrim where the scene graph has no shaders), a preview of the message with its
// time, and "Copy Message", "Select Text" and "Delete Message". A tap outside the actions closes it.
Item {
    id: overlay
    required property MessageActionsController actions
    // What shows blurred behind the scrim.
    property Item backdrop: null
    property bool reducedMotion: false
    readonly property bool shaders: GraphicsInfo.api !== GraphicsInfo.Software && GraphicsInfo.api !== GraphicsInfo.Unknown
    readonly property color destructive: QentTheme.theme.colorScheme.error
    objectName: "messageActions"
    visible: actions.open
    z: 100

    onVisibleChanged: if (visible) entry.restart()

    Loader {
        id: blurSlot
        objectName: "messageActionsBlur"
        anchors.fill: parent
        active: overlay.visible && overlay.shaders && overlay.backdrop !== null
        source: "MessageActionsBlur.qml"
        Binding {
            target: blurSlot.item
            property: "backdrop"
            value: overlay.backdrop
            when: blurSlot.item !== null
        }
    }
    Rectangle {
        objectName: "messageActionsScrim"
        anchors.fill: parent
        color: AppTheme.tokens(true).neutral0
        opacity: 0.58
    }
    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.AllButtons
        onClicked: overlay.actions.close()
    }

    Flickable {
        anchors.fill: parent
        contentHeight: Math.max(height, content.implicitHeight + 48)
        interactive: contentHeight > height
        Column {
            id: content
            width: parent.width
            y: Math.max(24, (parent.height - implicitHeight) / 2)
            spacing: 10

            Row {
                objectName: "messagePreviewRow"
                anchors.right: parent.right
                anchors.rightMargin: 20
                spacing: 10
                Rectangle {
                    objectName: "messagePreview"
                    width: overlay.width * 0.75
                    height: previewColumn.implicitHeight + 24
                    radius: 16
                    color: QentTheme.tokens.neutral19c
                    Column {
                        id: previewColumn
                        x: 14
                        y: 12
                        width: parent.width - 28
                        spacing: 6
                        Text {
                            objectName: "messagePreviewText"
                            width: parent.width
                            text: overlay.actions.text
                            wrapMode: Text.Wrap
                            maximumLineCount: 2
                            elide: Text.ElideRight
                            textFormat: Text.PlainText
                            font.pixelSize: 15
                            color: QentTheme.tokens.neutral95c
                        }
                        Text {
                            objectName: "messagePreviewTime"
                            textFormat: Text.PlainText
                            text: overlay.actions.timeLabel
                            font.pixelSize: 12
                            color: QentTheme.tokens.neutral64c
                        }
                    }
                }
                Rectangle {
                    width: 32
                    height: 32
                    radius: 16
                    anchors.bottom: parent.bottom
                    color: QentTheme.tokens.veil14
                    // A person: head and shoulders.
                    Rectangle { x: 12; y: 7; width: 8; height: 8; radius: 4; color: QentTheme.tokens.neutral93 }
                    Rectangle { x: 8; y: 17; width: 16; height: 8; radius: 4; color: QentTheme.tokens.neutral93 }
                }
            }

            Item {
                width: parent.width
                height: panel.height
                Rectangle {
                    id: panel
                    objectName: "messageActionsPanel"
                    readonly property real room: Math.max(0, parent.width - 40 - width)
                    x: 40 + room * (overlay.actions.alignment + 1) / 2
                    width: overlay.width * 0.63
                    height: tiles.implicitHeight
                    radius: 14
                    color: QentTheme.tokens.neutral14Alpha98
                    border.width: 1
                    border.color: QentTheme.tokens.veil10b
                    transformOrigin: Item.Top
                    MouseArea {
                        anchors.fill: parent // taps on the panel stay on it
                    }
                    Column {
                        id: tiles
                        width: parent.width
                        ActionTile {
                            objectName: "actionCopy"
                            label: "Copy Message"
                            glyph: "⧉"
                            onTriggered: overlay.actions.copy()
                        }
                        Rectangle { width: parent.width; height: 1; color: QentTheme.tokens.veil8 }
                        ActionTile {
                            objectName: "actionSelect"
                            label: "Select Text"
                            glyph: "☰"
                            onTriggered: overlay.actions.selectText()
                        }
                        Rectangle { width: parent.width; height: 1; color: QentTheme.tokens.veil8 }
                        ActionTile {
                            objectName: "actionDelete"
                            label: "Delete Message"
                            glyph: "🗑"
                            tint: overlay.destructive
                            busy: overlay.actions.deleting
                            onTriggered: overlay.actions.requestDelete()
                        }
                    }
                    NumberAnimation on scale {
                        id: entry
                        from: 0.85
                        to: 1
                        duration: overlay.reducedMotion ? 0 : 280
                        easing.type: Easing.OutBack
                    }
                }
            }
        }
    }

    component ActionTile: AbstractButton {
        id: tile
        property string label: ""
        property string glyph: ""
        property color tint: QentTheme.tokens.neutral95c
        property bool busy: false
        signal triggered()
        width: parent ? parent.width : 0
        implicitHeight: 48
        enabled: !busy
        onClicked: tile.triggered()
        background: Rectangle {
            color: tile.hovered ? QentTheme.tokens.veil5 : "transparent"
            radius: 14
        }
        contentItem: Item {
            Text {
                id: glyphText
                x: 16
                anchors.verticalCenter: parent.verticalCenter
                textFormat: Text.PlainText
                text: tile.glyph
                font.pixelSize: 15
                color: tile.tint
            }
            Text {
                x: 46
                anchors.verticalCenter: parent.verticalCenter
                textFormat: Text.PlainText
                text: tile.label
                font.pixelSize: 15
                color: tile.tint
            }
            OsvaraLoadingIndicator {
                visible: tile.busy
                anchors.right: parent.right
                anchors.rightMargin: 16
                anchors.verticalCenter: parent.verticalCenter
                size: 14
            }
        }
    }
}
