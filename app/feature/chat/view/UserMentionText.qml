pragma ComponentBehavior: Bound
import QtQuick
import Osvara.Chat
import Osvara.Shared

// A sent text with agent mentions: the words wrap as usual, each mention is a MiniAppInlineMention
// chip in the text's flow, and a tap on a chip names its agent. Limited, it shows ten lines.
Item {
    id: root
    property var parts: []
    property bool limited: false
    property color color: QentTheme.tokens.neutral100
    signal agentTapped(string packId)

    implicitHeight: limited ? Math.min(edit.contentHeight, tenLines) : edit.contentHeight
    // The ten lines' height follows the layout as the width changes.
    readonly property real tenLines: {
        edit.contentHeight
        edit.width
        return mentions.heightOfLines(10)
    }

    TextEdit {
        id: edit
        width: parent.width
        readOnly: true
        enabled: false
        selectByMouse: false
        activeFocusOnPress: false
        wrapMode: TextEdit.Wrap
        font.family: "InterDesktop"
        font.pixelSize: 15
        color: root.color
    }

    UserMentionDocument {
        id: mentions
        document: edit.textDocument
        parts: root.parts
    }

    Repeater {
        model: mentions.chips
        delegate: MiniAppInlineMention {
            required property var modelData
            x: modelData.x
            y: modelData.y
            width: modelData.width
            maxWidth: 180
            name: modelData.name
            logoUrl: modelData.logoUrl
            tappable: true
            onTapped: root.agentTapped(modelData.packId)
        }
    }
}
