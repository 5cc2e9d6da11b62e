import QtQuick
import Osvara.Shared

// A body filling the whole area with a footer floating over its bottom; the body is told the
// footer's height (footerHeight) and is laid out again only when that height changes.
Item {
    id: root
    objectName: "floatingFooterLayout"

    property Component body
    property Component footer
    readonly property real footerHeight: footerLoader.item ? Math.min((footerLoader.item as Item).height, height) : 0
    // The body as built, for views that draw what lies behind the footer.
    readonly property Item bodyItem: bodyLoader.item as Item

    Loader {
        id: bodyLoader
        objectName: "footerLayoutBody"
        x: 0
        y: 0
        width: root.width
        height: root.height
        sourceComponent: root.body
        onLoaded: item.footerHeight = Qt.binding(() => root.footerHeight)
    }

    Loader {
        id: footerLoader
        objectName: "footerLayoutFooter"
        x: 0
        y: root.height - root.footerHeight
        width: root.width
        sourceComponent: root.footer
        onLoaded: item.width = Qt.binding(() => root.width)
    }
}
