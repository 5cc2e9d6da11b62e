import QtQuick
import Osvara.Shared

// Shows the loading view or the empty view while there are no items, and the content otherwise.
Item {
    id: root
    objectName: "itemView"

    property int count: 0
    property bool loading: false
    property Component contentComponent
    property Component emptyComponent
    property Component loadingComponent: Component {
        Item {
            OsvaraLoadingIndicator {
                anchors.centerIn: parent
                size: 24
            }
        }
    }
    readonly property string showing: count > 0 ? "content" : (loading ? "loading" : "empty")

    Loader {
        objectName: "itemViewLoader"
        anchors.fill: parent
        sourceComponent: root.showing === "content" ? root.contentComponent
            : (root.showing === "loading" ? root.loadingComponent : root.emptyComponent)
    }
}
