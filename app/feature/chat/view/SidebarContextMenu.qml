pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Templates as T
import Osvara.Shared

// The history's popup menu: opens with its top-left corner at a point of the window, flipped
// above or to the left of it where the window ends, scrolling when taller than the window, and
// answers the chosen entry's value; dismissing it answers nothing.
AppPopup {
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
        placeAt(Qt.rect(scenePoint.x, scenePoint.y, 0, 0), PopupPlacement.Below)
    }

    parent: T.Overlay.overlay
    padding: 6
    readonly property real entryHeight: 46
    readonly property real labelLimit: 150
    // The widest entry: its icon, gaps and label (cut at the limit).
    readonly property real widestEntry: {
        let widest = 0
        for (const e of entries)
            widest = Math.max(widest, Math.min(labelMetrics.advanceWidth(e.label), labelLimit))
        return 16 + 18 + 12 + widest + 16
    }
    width: Math.min(220, Math.max(188, widestEntry + padding * 2))

    FontMetrics {
        id: labelMetrics
        font.family: menu.tone.family
        font.pixelSize: 14
        font.weight: Font.Medium
    }
    modal: false
    focus: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside

    background: Rectangle {
        color: QentTheme.tokens.neutral10
        radius: 14
        border.width: 0.7
        border.color: QentTheme.tokens.neutral19
        OverlayTapBarrier {}
    }

    contentItem: ListView {
        id: column
        objectName: "sidebarContextMenuList"
        implicitHeight: menu.entries.length * menu.entryHeight
        model: menu.entries
        interactive: contentHeight > height
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollIndicator.vertical: ScrollIndicator {}
        delegate: AbstractButton {
            id: entry
            required property var modelData
            required property int index
            objectName: "sidebar-menu-" + modelData.value.replace(":", "-")
            width: column.width
            height: menu.entryHeight
            hoverEnabled: true
            onClicked: {
                menu.close()
                menu.chosen(entry.modelData.value)
            }
            background: Rectangle {
                radius: 10
                color: entry.hovered ? QentTheme.tokens.veil5 : "transparent"
            }
            contentItem: Row {
                leftPadding: 10
                spacing: 12
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    textFormat: Text.PlainText
                    text: entry.modelData.icon
                    font.family: menu.iconFamily
                    font.pixelSize: 18
                    color: entry.modelData.destructive ? QentTheme.tokens.red70 : QentTheme.tokens.neutral74
                }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    width: Math.min(implicitWidth, menu.labelLimit)
                    textFormat: Text.PlainText
                    text: entry.modelData.label
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    font: labelMetrics.font
                    color: entry.modelData.destructive ? QentTheme.tokens.red70 : QentTheme.tokens.neutral95d
                }
            }
        }
    }
}
