import QtQuick
import Osvara.Shared

// The strip between the sidebar and the destination: a 5-wide drag strip with the column-resize
// cursor when the sidebar can be resized, else a plain 1-wide divider.
Item {
    id: handle
    objectName: "desktop-sidebar-resize-handle"

    property bool expanded: true
    property bool resizable: true
    signal dragged(real distance)

    implicitWidth: resizable ? 5 : 1
    Accessible.name: resizable ? (expanded ? "Resize sidebar" : "Drag to expand sidebar") : ""

    Rectangle {
        anchors.horizontalCenter: parent.horizontalCenter
        width: 1
        height: parent.height
        color: QentTheme.colors.stroke
    }
    MouseArea {
        id: area
        objectName: "desktop-sidebar-resize-area"
        anchors.fill: parent
        enabled: handle.resizable
        cursorShape: Qt.SplitHCursor
        hoverEnabled: true
        property real lastX: 0
        onPressed: mouse => area.lastX = mapToItem(null, mouse.x, 0).x
        onPositionChanged: mouse => {
            if (!area.pressed)
                return
            const x = mapToItem(null, mouse.x, 0).x
            const distance = x - area.lastX
            area.lastX = x
            if (distance !== 0)
                handle.dragged(distance)
        }
    }
}
