import QtQuick

// Makes one item of its component while active, like a Loader that also makes components bound to
// their file (pragma ComponentBehavior: Bound), which Qt 6.4's Loader refuses. The item is a child
// of the slot and sets its own geometry (anchors.fill: parent to fill it); the slot's implicit size
// follows the item's size. A focus scope, as a Loader is.
// With ahead set while not active, the item is made over the frames that follow and kept hidden, so
// that the first activation shows it without making it then.
FocusScope {
    id: slot
    property Component sourceComponent: null
    property bool active: true
    property bool ahead: false
    readonly property Item item: maker.made ? maker.made : early.made

    implicitWidth: item ? item.width : 0
    implicitHeight: item ? item.height : 0

    Repeater {
        id: maker
        property Item made: null
        model: slot.active && slot.sourceComponent && !early.used ? 1 : 0
        delegate: slot.sourceComponent
        onItemAdded: (index, item) => maker.made = item
        onItemRemoved: (index, item) => {
            if (maker.made === item)
                maker.made = null
        }
    }

    QtObject {
        id: early
        property var incubator: null
        property Item made: null
        // Set while the item made ahead stands in for the repeater's.
        readonly property bool used: incubator !== null

        function start() {
            if (incubator || !slot.ahead || slot.active || !slot.sourceComponent || maker.made)
                return
            incubator = slot.sourceComponent.incubateObject(slot, {visible: false}, Qt.Asynchronous)
            if (!incubator)
                return
            if (incubator.status === Component.Ready)
                made = incubator.object as Item
            else
                incubator.onStatusChanged = status => {
                    if (status === Component.Ready)
                        early.made = early.incubator.object as Item
                }
        }
        function show() {
            if (!incubator)
                return
            if (incubator.status === Component.Loading)
                incubator.forceCompletion()
            if (incubator.status !== Component.Ready) {
                incubator = null
                return
            }
            made = incubator.object as Item
            made.visible = true
        }
        function drop() {
            if (!incubator)
                return
            if (incubator.status === Component.Loading)
                incubator.forceCompletion()
            if (made) {
                // Out of the scene at once, as the repeater's item leaves it; deleted later.
                made.visible = false
                made.parent = null
                made.destroy()
            }
            made = null
            incubator = null
        }
    }

    // Activation shows the item made ahead before the repeater would make one.
    onActiveChanged: {
        if (active)
            early.show()
        else
            early.drop()
    }
    onAheadChanged: early.start()
    // A new component replaces the item made ahead: the repeater makes it while active.
    onSourceComponentChanged: {
        if (!early.used)
            return
        early.drop()
        early.start()
    }
    Component.onCompleted: early.start()
    Component.onDestruction: early.drop()
}
