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

    // Pushes a named route; it stays inside this destination.
    function pushRoute(name: string, argument: var) {
        const route = destination.controller.desktopRoute(name, argument)
        if (route.inSurface)
            stack.push(surface, {pageSource: route.source, pageProperties: route.properties})
        else
            stack.push(route.source, route.properties)
    }
    function back() {
        if (stack.depth > 1)
            stack.pop()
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
}
