import QtQuick

// Makes one item of its component while active, like a Loader that also makes components bound to
// their file (pragma ComponentBehavior: Bound), which Qt 6.4's Loader refuses. The item is a child
// of the slot and sets its own geometry (anchors.fill: parent to fill it); the slot's implicit size
// follows the item's size. A focus scope, as a Loader is.
// With ahead set while not active, the item is made over the frames that follow and kept hidden, so
// that the first activation shows it without making it then. With drawAhead set too, the item made
// ahead is then drawn once outside the window's area, disabled, at the size it is shown at, and
// hidden again: its first layout, glyphs and pipelines are made then instead of at the activation.
FocusScope {
    id: slot
    property Component sourceComponent: null
    property bool active: true
    property bool ahead: false
    property bool drawAhead: false
    // Set once the item made ahead has been drawn outside the window and hidden again.
    readonly property bool drawnAhead: early.drawn
    readonly property Item item: maker.made ? maker.made : early.made

    // An item drawn ahead on its stage does not size the slot.
    implicitWidth: item && item.parent === slot ? item.width : 0
    implicitHeight: item && item.parent === slot ? item.height : 0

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
                ready()
            else
                incubator.onStatusChanged = status => {
                    if (status === Component.Ready)
                        early.ready()
                }
        }
        function ready() {
            made = incubator.object as Item
            // The drawing ahead counts the frames swapped from here on.
            if (slot.drawAhead && slot.Window.window)
                slot.Window.window.update()
        }
        function show() {
            if (!incubator)
                return
            stageDown()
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
            stageDown()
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

        // Drawn ahead: the item stands on a disabled stage in the window's content, left of its area.
        property Item stage: null
        property bool drawn: false
        property int swaps: 0
        property int waited: 0
        readonly property bool drawable: slot.drawAhead && !slot.active && made !== null && !drawn && stage === null
        function stageUp() {
            const window = slot.Window.window
            if (!drawable || !window)
                return
            // A stack lays out only its shown item: a hidden slot takes the size of its parent.
            const shownWidth = slot.width > 0 || !slot.parent ? slot.width : slot.parent.width
            const shownHeight = slot.height > 0 || !slot.parent ? slot.height : slot.parent.height
            stage = stageComponent.createObject(window.contentItem, {
                x: -shownWidth - 64,
                width: shownWidth,
                height: shownHeight
            }) as Item
            swaps = 0
            made.parent = stage
            made.visible = true
        }
        function stageDown() {
            if (!stage)
                return
            if (made) {
                made.visible = false
                made.parent = slot
            }
            // Out of the scene at once; deleted later.
            stage.parent = null
            stage.destroy()
            stage = null
            drawn = true
        }
    }
    Component {
        id: stageComponent
        Item {
            objectName: "componentSlotStage"
            enabled: false
        }
    }
    // The drawing starts a few frames after the item was made, so that the frames closing its making
    // stay light, and ends once a frame synced with the item shown has been swapped: the first swap
    // may close a frame synced before, so the second one counts.
    Connections {
        target: early.drawable || early.stage ? slot.Window.window : null
        function onFrameSwapped() {
            if (!early.stage) {
                early.waited += 1
                if (early.waited < 3)
                    slot.Window.window.update()
                else
                    early.stageUp()
                return
            }
            early.swaps += 1
            if (early.swaps === 1)
                slot.Window.window.update()
            else
                early.stageDown()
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
