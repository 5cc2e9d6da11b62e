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

    // Pushes a named route; it stays inside this destination.
    function pushRoute(name: string, argument: var) {
        const route = destination.controller.desktopRoute(name, argument)
        if (route.inSurface)
            stack.push(surface, {pageSource: route.source, pageProperties: route.properties})
        else
            stack.push(route.source, route.properties)
    }
    // One page back; false on the root page, where there is nothing to close.
    function back(): bool {
        if (stack.depth <= 1)
            return false
        stack.pop()
        return true
    }
    // Back to the root page, whatever the stack shows above it (a route's error page too).
    function popToRoot(): bool {
        if (stack.depth <= 1)
            return false
        stack.pop(null)
        return true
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
