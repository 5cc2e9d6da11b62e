import QtQuick
import Rillmark

// A run of images drawn by the view's own group delegate, as wide as the block from the start.
Loader {
    id: group
    property var blockData: ({})
    property RillmarkBase view
    sourceComponent: view.imageGroupDelegate
    onLoaded: {
        group.item.items = Qt.binding(() => group.blockData.items)
        if (group.item.hasOwnProperty("complete"))
            group.item.complete = Qt.binding(() => group.blockData.complete)
    }
}
