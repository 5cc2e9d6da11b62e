import QtQuick
import QtQuick.Controls.Basic
import Osvara.Shared

// An image in the user's own message, never fetched: an image link that opens only a safe address.
Item {
    id: link
    property string url
    property string alt
    property bool standalone: true
    property var controller
    property var theme

    objectName: "user-markdown-image-link-" + url
    readonly property string label: alt.trim().length > 0 ? alt.trim() : "Image link"
    readonly property bool safe: controller ? controller.openableUserLink(url) : false
    width: Math.min(row.implicitWidth, standalone ? 260 : 200)
    height: row.implicitHeight + 4
    Accessible.role: safe ? Accessible.Link : Accessible.StaticText
    Accessible.name: "Image link: " + label

    Row {
        id: row
        y: 2
        spacing: 5
        Text { text: "\u{1F5BC}"; font.pixelSize: 16; color: link.safe ? link.theme.linkColor : link.theme.mutedColor }
        Text {
            objectName: "userImageLabel"
            width: Math.min(implicitWidth, (link.standalone ? 260 : 200) - 21)
            textFormat: Text.PlainText
            text: link.label
            elide: Text.ElideRight
            font.family: link.theme.family || Qt.application.font.family
            font.pixelSize: link.theme.size
            font.letterSpacing: link.theme.letterSpacing
            font.underline: link.safe
            color: link.safe ? link.theme.linkColor : link.theme.mutedColor
        }
    }
    MouseArea {
        id: mouse
        anchors.fill: parent
        hoverEnabled: true
        acceptedButtons: link.safe ? Qt.LeftButton : Qt.NoButton
        cursorShape: link.safe ? Qt.PointingHandCursor : Qt.ArrowCursor
        onClicked: link.controller.openLink(link.url)
    }
    // Made on the first hover only, as the copy buttons' tips; the address is drawn as plain text.
    Loader {
        active: mouse.containsMouse
        sourceComponent: AppToolTip {
            parent: link
            delay: 0
            visible: true
            text: link.url
        }
    }
}
