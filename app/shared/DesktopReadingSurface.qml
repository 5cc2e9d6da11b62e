import QtQuick
import Osvara.Shared

// A centred reading column up to 1,280 wide on the workspace background. It shows its child, or
// the page named by pageSource with pageProperties (how the route table wraps a page).
Rectangle {
    id: surface
    objectName: "desktop-reading-surface"

    property url pageSource
    property var pageProperties: ({})
    default property alias content: column.data
    // The page loaded from pageSource, null for a child.
    readonly property Item loadedPage: page.item as Item

    color: QentTheme.colors.background

    Item {
        id: column
        width: Math.min(surface.width, 1280)
        height: surface.height
        anchors.horizontalCenter: parent.horizontalCenter

        Loader {
            id: page
            anchors.fill: parent
            Component.onCompleted: {
                if (String(surface.pageSource).length > 0)
                    page.setSource(surface.pageSource, surface.pageProperties)
            }
        }
    }
}
