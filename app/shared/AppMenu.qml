import QtQuick
import QtQuick.Controls.Basic
import Osvara.Shared

// The application's menu: entries drawn as AppMenuItem on the theme's surface, kept inside the
// window (submenus flip to the other side), scrolling when taller than the window. `openAt` and
// `openBelow` place it by the shared placement rule.
Menu {
    id: menu

    readonly property PopupTone tone: PopupTone { dark: menu.QentTheme.dark }

    // Opens with its top-left corner at a point of the window, flipped where the room ends.
    function openAt(scenePoint: point) {
        place(Qt.rect(scenePoint.x, scenePoint.y, 0, 0), PopupPlacement.Below)
    }
    // Opens under an item (over it when the room below ends).
    function openBelow(anchor: Item) {
        const p = anchor.mapToItem(null, 0, 0)
        place(Qt.rect(p.x, p.y, anchor.width, anchor.height), PopupPlacement.Below)
    }
    function place(anchor: rect, side: int) {
        const host = menu.parent
        const win = host ? host.Window.window : null
        if (!host || !win)
            return
        const spot = PopupPlacement.placed(anchor, Qt.size(menu.implicitWidth, menu.implicitHeight),
                                           Qt.rect(0, 0, win.width, win.height), side, menu.margins)
        const local = host.mapFromItem(null, spot.x, spot.y)
        menu.x = local.x
        menu.y = local.y
        menu.height = spot.height
        menu.open()
    }

    margins: 8
    overlap: 0
    padding: 6
    font.family: tone.family
    font.pixelSize: 13
    palette.window: tone.fill
    palette.windowText: tone.text
    palette.base: tone.fill
    palette.text: tone.text
    palette.buttonText: tone.text
    palette.highlight: tone.hover
    palette.highlightedText: tone.text
    palette.mid: tone.outline
    palette.dark: tone.outline

    delegate: AppMenuItem {}

    contentItem: ListView {
        implicitHeight: contentHeight
        model: menu.contentModel
        interactive: contentHeight > height
        clip: true
        currentIndex: menu.currentIndex
        boundsBehavior: Flickable.StopAtBounds
        ScrollIndicator.vertical: ScrollIndicator {}
    }

    background: Rectangle {
        implicitWidth: 200
        implicitHeight: 32
        color: menu.tone.fill
        radius: 12
        border.width: 0.7
        border.color: menu.tone.outline
    }
}
