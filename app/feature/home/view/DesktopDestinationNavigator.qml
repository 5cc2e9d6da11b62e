import QtQuick
import QtQuick.Controls.Basic
import Osvara.Home

// The nested page stack of one destination: its root page first; every other page by name
// through the desktop route table. Keyboard focus stays inside it.
FocusScope {
    id: destination

    required property MainShellController controller
    // The destination's root page.
    property Item rootItem: null
    readonly property int depth: stack.depth
    readonly property Item currentPage: stack.currentItem

    // A page pushed above the root has gone: its route's name ("" for a page pushed by source) and
    // the result it closed with (undefined when the user went back). A detail page's result is an
    // object carrying didMutate.
    signal pageClosed(string routeName, var result)

    // The names of the pushed pages, bottom to top; the root has none.
    property var _routes: []

    // Pushes a named route; it stays inside this destination.
    function pushRoute(name: string, argument: var) {
        const route = destination.controller.desktopRoute(name, argument)
        let item
        if (route.inSurface)
            item = stack.push(surface, {pageSource: route.source, pageProperties: route.properties})
        else
            item = stack.push(route.source, route.properties)
        destination._track(name, item)
    }
    // Pushes a page by its source or component with its properties; it reports its close as "".
    function pushPage(source: var, properties: var) {
        destination._track("", stack.push(source, properties))
    }
    // One page back; false on the root page, where there is nothing to close.
    function back(): bool {
        if (stack.depth <= 1)
            return false
        destination._pop(1, undefined)
        return true
    }
    // Back to the root page, whatever the stack shows above it (a route's error page too).
    function popToRoot(): bool {
        if (stack.depth <= 1)
            return false
        destination._pop(stack.depth - 1, undefined)
        return true
    }

    function _track(name: string, item: Item) {
        if (!item)
            return
        destination._routes.push(name)
        // The page, or the page inside the reading surface, closes itself with its result.
        const page = item.loadedPage !== undefined ? item.loadedPage : item
        if (page && page.closeRequested !== undefined) {
            page.closeRequested.connect(result => {
                if (stack.currentItem === item)
                    destination._pop(1, result)
            })
        }
    }
    function _pop(count: int, result: var) {
        const closed = destination._routes.splice(destination._routes.length - count, count)
        if (count === 1)
            stack.pop()
        else
            stack.pop(null)
        for (let i = closed.length - 1; i >= 0; --i)
            destination.pageClosed(closed[i], i === closed.length - 1 ? result : undefined)
    }

    Component {
        id: surface
        DesktopReadingSurface {}
    }

    StackView {
        id: stack
        objectName: destination.objectName + "-stack"
        anchors.fill: parent
        focus: true
        initialItem: destination.rootItem
    }

    // The pointer's back button anywhere over the destination, above pages that take every
    // button; the other buttons pass through to the page.
    MouseArea {
        anchors.fill: parent
        acceptedButtons: Qt.BackButton
        onClicked: destination.back()
    }
}
