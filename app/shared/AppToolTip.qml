import QtQuick
import QtQuick.Controls.Basic
import Osvara.Shared

// The application's tooltip: a small surface of the theme over its parent, kept inside the
// window. Declared inside the item it explains: `AppToolTip { visible: hovered; text: "…" }`.
ToolTip {
    id: tip

    readonly property PopupTone tone: PopupTone { dark: tip.QentTheme.dark }

    delay: 600
    margins: 6
    padding: 7
    font.family: tone.family
    font.pixelSize: 12

    contentItem: Text {
        textFormat: Text.PlainText
        text: tip.text
        font: tip.font
        color: tip.tone.text
        wrapMode: Text.Wrap
    }
    background: Rectangle {
        color: tip.tone.fill
        radius: 8
        border.width: 0.7
        border.color: tip.tone.outline
    }
}
