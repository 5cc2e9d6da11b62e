import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Templates as T
import Osvara.Shared

// The application's dialog: the theme's surface, its title in the app's font, the theme's
// scrim, and buttons (the standard ones and any placed in its button box) drawn as AppDialogButton.
Dialog {
    id: dialog

    readonly property PopupTone tone: PopupTone { dark: dialog.QentTheme.dark }

    padding: 20
    topPadding: 8
    font.family: tone.family
    font.pixelSize: 14
    palette.window: tone.fill
    palette.windowText: tone.text
    palette.base: tone.fill
    palette.text: tone.text
    palette.button: AppTheme.tokens(tone.dark).neutral16
    palette.buttonText: tone.text
    palette.highlight: tone.accent
    palette.highlightedText: QentTheme.tokens.neutral100
    palette.placeholderText: tone.secondaryText
    palette.mid: tone.outline
    palette.dark: tone.outline
    palette.light: tone.hover

    background: Rectangle {
        color: dialog.tone.fill
        radius: 16
        border.width: 0.7
        border.color: dialog.tone.outline
    }
    header: Text {
        objectName: "appDialogTitle"
        visible: dialog.title.length > 0
        textFormat: Text.PlainText
        text: dialog.title
        leftPadding: 20
        rightPadding: 20
        topPadding: 18
        bottomPadding: 4
        elide: Text.ElideRight
        font.family: dialog.tone.family
        font.pixelSize: 16
        font.weight: Font.DemiBold
        color: dialog.tone.text
    }
    footer: DialogButtonBox {
        visible: count > 0
        padding: 16
        spacing: 8
        alignment: Qt.AlignRight
        background: Item {}
        delegate: AppDialogButton {}
    }

    T.Overlay.modal: Rectangle { color: QentTheme.tokens.shade50 }
}
