import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Templates as T
import Osvara.Shared

// The application's popup: the theme's surface, outline, text colours and font, and a palette
// that gives any plain control inside it the same look. `placeAt` opens it beside an anchor
// inside the window.
Popup {
    id: popup

    readonly property PopupTone tone: PopupTone { dark: popup.QentTheme.dark }
    property real cornerRadius: 14
    // The least distance placeAt keeps from the window's edges.
    property real placementMargin: 8

    // Opens it on `side` (a PopupPlacement side) of `anchor`, a rectangle of the window, kept
    // inside the window; a popup taller than the room left gets the room's height.
    function placeAt(anchor: rect, side: int) {
        const host = popup.parent
        const win = host ? host.Window.window : null
        if (!host || !win)
            return
        const spot = PopupPlacement.placed(anchor, Qt.size(popup.width, popup.implicitHeight),
                                           Qt.rect(0, 0, win.width, win.height), side, popup.placementMargin)
        const local = host.mapFromItem(null, spot.x, spot.y)
        popup.x = local.x
        popup.y = local.y
        popup.height = spot.height
        popup.open()
    }

    font.family: tone.family
    palette.window: tone.fill
    palette.windowText: tone.text
    palette.base: tone.fill
    palette.alternateBase: tone.hover
    palette.text: tone.text
    palette.button: AppTheme.tokens(tone.dark).neutral16
    palette.buttonText: tone.text
    palette.brightText: tone.text
    palette.highlight: tone.accent
    palette.highlightedText: QentTheme.tokens.neutral100
    palette.placeholderText: tone.secondaryText
    palette.toolTipBase: tone.fill
    palette.toolTipText: tone.text
    palette.mid: tone.outline
    palette.dark: tone.outline
    palette.light: tone.hover

    background: Rectangle {
        color: popup.tone.fill
        radius: popup.cornerRadius
        border.width: 0.7
        border.color: popup.tone.outline
    }

    T.Overlay.modal: Rectangle { color: QentTheme.tokens.shade50 }
}
