import QtQuick
import QtQuick.Templates as T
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

    // Pages and dialogs that open as popups draw in the window's popup layer, above every item;
    // the toast rides in a popup of its own stacked over them. The popup itself has no size, so it
    // takes no input beside the toast's box, and it neither dims, closes on its own nor takes focus.
    T.Popup {
        id: layer
        objectName: "snackbarLayer"
        x: 0
        y: 0
        z: 1000
        width: 0
        height: 0
        padding: 0
        modal: false
        dim: false
        focus: false
        closePolicy: T.Popup.NoAutoClose
        visible: host.current !== null

        Loader {
            id: loader
            objectName: "snackbarLoader"
            width: overlay.width
            height: overlay.height
            active: host.current !== null
            sourceComponent: toastComponent
        }
    }

    Component {
        id: toastComponent
        SimpleSnackBar {
            controller: host.current
        }
    }
}
