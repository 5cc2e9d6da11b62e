import QtQuick
import Osvara.Shared

// The root overlay of toasts: shows the queue's current toast at the top of the window. It lets
// input through everywhere but on the toast itself.
Item {
    id: overlay
    objectName: "snackbarOverlay"

    // Brightness of the theme in force, for banners that follow it.
    property bool dark: true

    SnackbarHost {
        id: host
        dark: overlay.dark
    }

    Loader {
        id: loader
        objectName: "snackbarLoader"
        anchors.fill: parent
        active: host.current !== null
        sourceComponent: toastComponent
    }

    Component {
        id: toastComponent
        SimpleSnackBar {
            controller: host.current
        }
    }
}
