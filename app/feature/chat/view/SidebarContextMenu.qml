pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Templates as T
import Osvara.Shared

// The history's popup menu: opens with its top-left corner at a point of the window (kept inside
// it) and answers the chosen entry's value; dismissing it answers nothing.
Popup {
    id: menu
    objectName: "sidebarContextMenu"

    // The entries as the history answers them (SidebarContextMenuItem values).
    property var entries: []
    property string iconFamily: "lucide"

    signal chosen(string value)

    // No entries: nothing opens.
    function openAt(scenePoint: point, items: var) {
        if (!items || items.length === 0)
            return
        entries = items
        const overlay = parent
        x = Math.max(0, Math.min(scenePoint.x, overlay.width - width))
        y = Math.max(0, Math.min(scenePoint.y, overlay.height - height))
        open()
    }

    parent: T.Overlay.overlay
    padding: 6
    width: Math.min(220, Math.max(188, column.implicitWidth + padding * 2))
    modal: false
    focus: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside

    background: Rectangle {
        color: "#17191E"
        radius: 14
        border.width: 0.7
        border.color: "#2B2E36"
        OverlayTapBarrier {}
    }

    contentItem: Column {
        id: column
        Repeater {
            model: menu.entries
            delegate: AbstractButton {
                id: entry
                required property var modelData
                required property int index
                objectName: "sidebar-menu-" + modelData.value.replace(":", "-")
                width: column.width
                implicitWidth: 16 + 18 + 12 + label.implicitWidth + 16
                height: 46
                hoverEnabled: true
                onClicked: {
                    menu.close()
                    menu.chosen(entry.modelData.value)
                }
                background: Rectangle {
                    radius: 10
                    color: entry.hovered ? Qt.rgba(1, 1, 1, 0.05) : "transparent"
                }
                contentItem: Row {
                    leftPadding: 10
                    spacing: 12
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        text: entry.modelData.icon
                        font.family: menu.iconFamily
                        font.pixelSize: 18
                        color: entry.modelData.destructive ? "#FF6666" : "#B4BAC5"
                    }
                    Text {
                        id: label
                        anchors.verticalCenter: parent.verticalCenter
                        width: Math.min(implicitWidth, 150)
                        text: entry.modelData.label
                        elide: Text.ElideRight
                        maximumLineCount: 1
                        font.pixelSize: 14
                        font.weight: Font.Medium
                        color: entry.modelData.destructive ? "#FF6666" : "#F0F1F4"
                    }
                }
            }
        }
    }
}
