import QtQuick

// Ends a tap inside a popup at the popup; it goes in the popup's background. A handler that only
// watches a press (a tap or drag handler's passive grab) lets Qt hand the press on to the handlers
// of the page beneath, past a modal popup's overlay, so their taps fired with the popup's own.
// Taking the press once the popup's own handlers had it keeps the tap in the popup; drags and
// flicks inside still take it over.
TapHandler {
    gesturePolicy: TapHandler.ReleaseWithinBounds
}
