import QtQuick
import QtQuick.Controls.Basic
import Osvara.Shared
import Osvara.Chat.Controller

// One non-media attachment: its icon, name, extension and size; a tap opens its preview (an
// archive alone in a message saves instead), a long press offers preview, save and share.
Item {
    id: pill
    required property attachmentEntry entry
    property bool filled: false
    property bool downloadOnTap: false
    property bool showBorder: false
    property real radiusTop: 12
    property real radiusBottom: 12
    readonly property bool savesOnTap: entry.archive && downloadOnTap
    readonly property bool busy: actions.busy

    objectName: "filePill-" + entry.title
    implicitWidth: 560
    implicitHeight: Math.max(62, column.implicitHeight + 18)
    Accessible.role: Accessible.Button
    Accessible.name: entry.title + (entry.detail.length > 0 ? ", " + entry.detail : "")
    Accessible.description: savesOnTap ? "Double tap to save" : "Double tap to preview"
    Accessible.onPressAction: pill.activate()

    function activate() {
        if (actions.busy)
            return
        if (pill.savesOnTap)
            actions.save(pill.entry.source, pill.entry.fileName)
        else
            actions.open(pill.entry.source, pill.entry.fileName, pill.entry.mimeType)
    }

    AttachmentActionRunner { id: actions }
    AttachmentPalette { id: tone }

    Rectangle {
        anchors.fill: parent
        radius: pill.radiusTop
        color: pill.filled ? tone.card : tone.surface
        border.width: pill.showBorder ? 1 : 0
        border.color: tone.subtle
        // Square bottom corners when the pill tops a card.
        Rectangle {
            visible: pill.radiusBottom < pill.radiusTop
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            anchors.margins: parent.border.width
            height: parent.radius
            color: parent.color
        }
    }
    FileIcon {
        id: icon
        x: 12
        anchors.verticalCenter: parent.verticalCenter
        fileName: pill.entry.fileName.length > 0 ? pill.entry.fileName : pill.entry.title
        extension: pill.entry.iconExtension
        badgeColor: pill.entry.iconColor
    }
    Column {
        id: column
        anchors.left: icon.right
        anchors.leftMargin: 10
        anchors.right: trailing.left
        anchors.rightMargin: 8
        anchors.verticalCenter: parent.verticalCenter
        spacing: 3
        Text {
            objectName: "fileTitle"
            width: parent.width
            textFormat: Text.PlainText
            text: pill.entry.title
            font.pixelSize: 13
            font.weight: Font.DemiBold
            color: tone.strong
            elide: Text.ElideRight
            maximumLineCount: 1
        }
        Text {
            objectName: "fileDetail"
            visible: text.length > 0
            width: parent.width
            textFormat: Text.PlainText
            text: pill.entry.detail
            font.pixelSize: 11
            color: tone.muted
            elide: Text.ElideRight
        }
    }
    Item {
        id: trailing
        anchors.right: parent.right
        anchors.rightMargin: 12
        anchors.verticalCenter: parent.verticalCenter
        width: 18
        height: 18
        BusyIndicator {
            anchors.fill: parent
            running: pill.busy
            visible: running
        }
        Text {
            anchors.centerIn: parent
            visible: !pill.busy
            textFormat: Text.PlainText
            text: pill.savesOnTap ? "\u2193" : "\u203A"
            font.pixelSize: 15
            color: tone.muted
        }
    }
    TapHandler {
        id: press
        onTapped: pill.activate()
        onLongPressed: if (!actions.busy) menu.openAt(press.point.scenePosition)
    }
    AppMenu {
        id: menu
        AppMenuItem { text: "Preview"; onTriggered: actions.open(pill.entry.source, pill.entry.fileName, pill.entry.mimeType) }
        AppMenuItem { text: "Save file"; onTriggered: actions.save(pill.entry.source, pill.entry.fileName) }
        AppMenuItem { text: "Share"; onTriggered: actions.share([pill.entry.source]) }
    }
}
