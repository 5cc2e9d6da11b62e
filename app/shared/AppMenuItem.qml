import QtQuick
import QtQuick.Controls.Basic
import Osvara.Shared

// One entry of an AppMenu: its text (and the shortcut of its action) in the theme, a soft fill
// while highlighted and an arrow when it opens a submenu.
MenuItem {
    id: item

    readonly property PopupTone tone: PopupTone { dark: item.QentTheme.dark }
    readonly property string shortcutText: item.action && item.action.shortcut ? String(item.action.shortcut) : ""
    // Room kept right of the text for the shortcut or the submenu's arrow.
    readonly property real trailing: item.subMenu ? 18 : (shortcutText.length > 0 ? 96 : 0)

    implicitHeight: 32
    leftPadding: 12
    rightPadding: 12
    font.family: tone.family
    font.pixelSize: 13

    contentItem: Text {
        rightPadding: item.trailing
        textFormat: Text.PlainText
        text: item.text
        font: item.font
        elide: Text.ElideRight
        verticalAlignment: Text.AlignVCenter
        color: item.enabled ? item.tone.text : item.tone.disabledText
    }
    // The shortcut, right-aligned (the indicator's place is otherwise unused).
    indicator: Text {
        x: item.width - width - item.rightPadding
        y: (item.height - height) / 2
        visible: !item.subMenu && item.shortcutText.length > 0
        textFormat: Text.PlainText
        text: item.shortcutText
        font.family: item.font.family
        font.pixelSize: 12
        color: item.tone.secondaryText
    }
    arrow: Text {
        x: item.width - width - 8
        y: (item.height - height) / 2
        visible: item.subMenu !== null
        text: "\u203A"
        font.pixelSize: 16
        color: item.tone.secondaryText
    }
    background: Rectangle {
        implicitWidth: 180
        radius: 8
        color: item.highlighted ? item.tone.hover : "transparent"
    }
}
