import QtQuick
import Osvara.Chat
import Osvara.Shared

// A full-width row for a link-only line: the site icon and the page title (else the label, else
// the host); the whole row opens the link.
Item {
    id: row
    property string url
    property string label
    property real fontSize: 14
    signal activated(string url)

    objectName: "richLinkRow"
    readonly property string title: watcher.title.length > 0 ? watcher.title
                                  : label.trim().length > 0 ? label.trim() : watcher.host
    height: 42
    Accessible.role: Accessible.Link
    Accessible.name: "Open " + title + ", " + watcher.host

    LinkMetadataWatcher { id: watcher; url: row.url }

    LinkIcon {
        id: icon
        anchors.verticalCenter: parent.verticalCenter
        iconUrl: watcher.iconUrl
        size: 20
    }
    Text {
        objectName: "richLinkTitle"
        anchors.left: icon.right
        anchors.leftMargin: 8
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        textFormat: Text.PlainText
        text: row.title
        color: QentTheme.tokens.blue74
        font.pixelSize: Math.max(12, Math.min(15.5, row.fontSize - 0.5))
        font.weight: Font.Medium
        lineHeightMode: Text.FixedHeight
        lineHeight: font.pixelSize * 1.22
        maximumLineCount: 2
        wrapMode: Text.Wrap
        elide: Text.ElideRight
    }
    MouseArea {
        anchors.fill: parent
        cursorShape: Qt.PointingHandCursor
        onClicked: row.activated(row.url)
    }
}
