import QtQuick
import QtQuick.Controls.Basic
import Osvara.Shared

// The chat's small rounded text button, outlined or filled with its tint.
AbstractButton {
    id: pill
    property bool filled: false
    property color tint: QentTheme.dark ? QentTheme.colors.primaryAccent : QentTheme.colors.secondary
    implicitHeight: 34
    implicitWidth: Math.max(34, implicitContentWidth + 28)
    opacity: enabled ? (pressed ? 0.75 : 1.0) : 0.4
    background: Rectangle {
        radius: height / 2
        color: pill.filled ? pill.tint : (pill.hovered ? QentTheme.tokens.neutral52Alpha14 : "transparent")
        border.width: pill.filled ? 0 : 1
        border.color: QentTheme.colors.stroke
    }
    contentItem: Text {
        textFormat: Text.PlainText
        text: pill.text
        font.pixelSize: 13
        font.weight: Font.Medium
        color: pill.filled ? QentTheme.tokens.neutral100 : QentTheme.colors.foreground
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
    }
}
