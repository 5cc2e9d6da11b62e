import QtQuick
import Osvara.Shared

// Ends a tap or a drag inside a popup at the popup; it goes in the popup's background. A handler that
// only watches a press (a tap or drag handler's passive grab) lets Qt hand the press on to the
// handlers of the page beneath, past a modal popup's overlay, so their taps fired with the popup's
// own and their drags selected the page's text. The shield delivers a press inside the popup to the
// popups alone; taking the press once the popup's own handlers had it keeps the tap in the popup,
// and the popup's own drags and flicks still take it over.
Item {
    anchors.fill: parent

    TapHandler {
        gesturePolicy: TapHandler.ReleaseWithinBounds
    }
    PopupPointerShield {}
}
