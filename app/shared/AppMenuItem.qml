import QtQuick
import QtQuick.Controls.Basic
import Osvara.Shared

// One entry of an AppMenu: its text (and the shortcut of its action) in the theme, a soft fill
// while highlighted and an arrow when it opens a submenu.
MenuItem {
    id: item

    readonly property PopupTone tone: PopupTone { dark: item.QentTheme.dark }
    readonly property string shortcutText: item.action && item.action.shortcut ? String(item.action.shortcut) : ""

    implicitHeight: 32
    leftPadding: 12
    rightPadding: 12
    font.family: tone.family
    font.pixelSize: 13

    contentItem: Item {
        implicitWidth: label.implicitWidth + (keys.text.length > 0 ? keys.implicitWidth + 28 : 0)
                       + (item.subMenu ? 18 : 0)
        implicitHeight: label.implicitHeight
        Text {
            id: label
            anchors.left: parent.left
            anchors.verticalCenter: parent.verticalCenter
            width: Math.min(implicitWidth, parent.width - (keys.text.length > 0 ? keys.implicitWidth + 28 : 0))
            text: item.text
            font: item.font
            elide: Text.ElideRight
            color: item.enabled ? item.tone.text : item.tone.disabledText
        }
        Text {
            id: keys
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            text: item.shortcutText
            font.family: item.font.family
            font.pixelSize: 12
            color: item.tone.secondaryText
            visible: !item.subMenu
        }
    }
    arrow: Text {
        x: item.width - width - 8
        anchors.verticalCenter: item.verticalCenter
        visible: item.subMenu !== null
        text: "\u203A"
        font.pixelSize: 16
        color: item.tone.secondaryText
    }
    indicator: Item {}
    background: Rectangle {
        implicitWidth: 180
        radius: 8
        color: item.highlighted ? item.tone.hover : "transparent"
    }
}
