import QtQuick
import QtQuick.Controls.Basic
import Osvara.Shared

// A text tool button in the theme's colours: its glyph in the foreground, dimmed while disabled,
// and a tint only under the pointer or while pressed, never the toolkit's light square.
ToolButton {
    id: button

    property color ink: QentTheme.colors.foreground

    background: Rectangle {
        implicitWidth: 32
        implicitHeight: 32
        radius: 8
        color: button.down ? QentTheme.tokens.neutral52Alpha18 : button.hovered ? QentTheme.tokens.neutral52Alpha16 : "transparent"
    }
    contentItem: Text {
        text: button.text
        textFormat: Text.PlainText
        font: button.font
        color: button.ink
        opacity: button.enabled ? 1 : 0.4
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
    }
}
