pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import Rillmark

// The streaming Markdown view: one column of block views over a RillmarkDocument. Give `markdown` for
// a whole text, or a `document` that its owner feeds chunk by chunk.
RillmarkBase {
    id: root

    readonly property alias selection: selection

    spacing: 12

    Binding { target: root.document; property: "textColor"; value: root.textColor }
    Binding { target: root.document; property: "linkColor"; value: root.linkColor }
    Binding { target: root.document; property: "headingColor"; value: root.headingColor }
    Binding { target: root.document; property: "mutedColor"; value: root.mutedColor }
    Binding { target: root.document; property: "codeSpanBackground"; value: root.codeSpanBackground }
    Binding { target: root.document; property: "imageGroups"; value: root.imageGroupDelegate !== null }
    Binding { target: root.document; property: "inlineObjects"; value: root.inlineObjects }

    onMarkdownChanged: if (useMarkdown) document.setText(markdown)
    Component.onCompleted: {
        if (useMarkdown && markdown.length > 0)
            document.setText(markdown)
        if (document.takeWarmUp())
            warmUp.active = true
    }

    // The first block of a kind loads its views, and the first emoji a fallback font and its glyphs:
    // the program's first view pays for them when it is made, drawn out of the window for a moment.
    // Zero-sized, so the column does not place it.
    Item {
        id: warmUp
        objectName: "rillmarkWarmUp"
        property bool active: false
        readonly property Item item: warmUpMaker.made
        x: -100000
        width: 0
        height: 0
        Repeater {
            id: warmUpMaker
            property Item made: null
            model: warmUp.active ? 1 : 0
            delegate: Column {
                width: Math.max(root.width, 320)
                spacing: root.spacing
                Repeater {
                    model: RillmarkDocument {
                        Component.onCompleted: setText(
                            "# One\n\n## Two ✅\n\n### Three\n\nSome **bold**, *italic*, `code` and a [link](https://example.com) ✅ ❌ ⚠️\n\n"
                            + "- one\n- [x] two\n  1. three\n\n> A quote\n>\n> - with a list\n\n"
                            + "| A | B | C |\n|:--|:-:|--:|\n| ✅ | **b** | `c` |\n\n"
                            + "```python\nprint(\"warm\")\n```\n\n```\nplain\n```\n\n---\n")
                    }
                    delegate: BlockView {
                        required property var block
                        width: parent ? parent.width : 0
                        blockData: block
                        view: root
                    }
                }
            }
            onItemAdded: (index, item) => {
                warmUpMaker.made = item
                warmUpEnd.start()
            }
            onItemRemoved: (index, item) => {
                if (warmUpMaker.made === item)
                    warmUpMaker.made = null
            }
        }
        Timer { id: warmUpEnd; interval: 500; onTriggered: warmUp.active = false }
    }

    TextSelection {
        id: selection
        container: root
        marker: Component { SelectionMarks { color: root.selectionColor } }
    }
    Connections {
        target: root.document
        function onGenerationChanged() { selection.clear() }
    }
    // A drag selects; a click without a drag clears the selection.
    DragHandler {
        id: selectDrag
        enabled: root.selectable
        target: null
        acceptedButtons: Qt.LeftButton
        // A scrolling container does not take the drag over while it selects.
        grabPermissions: PointerHandler.CanTakeOverFromItems | PointerHandler.CanTakeOverFromHandlersOfDifferentType
                         | PointerHandler.ApprovesTakeOverByHandlersOfSameType
        onActiveChanged: if (active) { clickClears.dragged = true; selection.begin(centroid.pressPosition) }
        onCentroidChanged: if (active) selection.extend(centroid.position)
    }
    TapHandler {
        id: clickClears
        property bool dragged: false
        enabled: root.selectable
        acceptedButtons: Qt.LeftButton
        onPressedChanged: if (pressed) dragged = false
        onTapped: if (!dragged) selection.clear()
    }
    TapHandler {
        enabled: root.selectable
        acceptedButtons: Qt.RightButton
        onTapped: eventPoint => root.openSelectionMenu(eventPoint.position)
    }
    Shortcut {
        enabled: root.selectable && selection.hasSelection
        sequences: [StandardKey.Copy]
        onActivated: selection.copy()
    }

    property Menu selectionMenu: null
    function openSelectionMenu(point) {
        if (!selectionMenu)
            selectionMenu = selectionMenuComponent.createObject(root)
        selectionMenu.popup(point.x, point.y)
    }
    Component {
        id: selectionMenuComponent
        Menu {
            objectName: "selectionMenu"
            MenuItem {
                objectName: "selectionCopy"
                text: "Copy"
                enabled: selection.hasSelection
                onTriggered: selection.copy()
            }
            MenuItem {
                objectName: "selectionSelectAll"
                text: "Select All"
                onTriggered: root.selectAll()
            }
        }
    }

    // Blocks near what the view shows have their views; a block farther away is an empty box of its
    // last measured height (estimated before it was ever made), so the column's height stays as it
    // was. A selection keeps the made blocks; Select All makes every block first.
    property real makeMargin: 1200
    property real releaseMargin: 2400
    // Blocks in the visible part are made at once; of those only near it, the nearest few per update,
    // the rest a frame later, so a view that opens on many blocks (an answer moving into a bubble of
    // its own) spreads its making over frames.
    property int makeAheadPerUpdate: 3
    property bool everyBlock: false
    readonly property bool showsAll: everyBlock || selection.hasSelection
    // Told no visible part: every block is made.
    readonly property bool unbounded: visibleTop <= -1e8 && visibleBottom >= 1e8
    // Whether slots were made since the column last positioned its children; only a positioned slot
    // can be near.
    property bool unplaced: false
    // Every made slot lies in [madeFirst, madeLast].
    property int madeFirst: 0
    property int madeLast: -1

    onPositioningComplete: {
        if (root.unplaced) {
            for (let i = blocks.count - 1; i >= 0; --i) {
                const slot = blocks.itemAt(i)
                if (slot && !slot.placed)
                    slot.placed = true
            }
            root.unplaced = false
        }
        scheduleUpdate()
    }
    onVisibleTopChanged: scheduleUpdate()
    onVisibleBottomChanged: scheduleUpdate()
    onEveryBlockChanged: updateBlocks()

    // Places and the visible part change while an enclosing layout is polished: making a block then
    // would change its height inside that pass, so the update runs once after it. A timer of the
    // view's own dies with it, so no update reaches a view already gone.
    function scheduleUpdate() {
        if (!scheduledUpdate.running)
            scheduledUpdate.start()
    }
    Timer {
        id: scheduledUpdate
        interval: 0
        onTriggered: root.updateBlocks()
    }
    // Blocks left to make near the visible part wait for the next frame.
    property bool moreToMake: false
    Connections {
        target: root.Window.window
        enabled: root.moreToMake
        function onFrameSwapped() {
            root.moreToMake = false
            root.scheduleUpdate()
        }
    }

    // Makes the positioned blocks near the visible part and releases made ones far from it.
    function updateBlocks() {
        const count = blocks.count
        if (count === 0)
            return
        const all = root.everyBlock || root.unbounded
        const top = root.visibleTop - root.makeMargin
        const bottom = root.visibleBottom + root.makeMargin
        // The first slot reaching below `top` (the slots' places grow with their index).
        let low = 0
        let high = count
        while (!all && low < high) {
            const middle = (low + high) >> 1
            const slot = blocks.itemAt(middle)
            if (slot && slot.y + slot.height <= top)
                low = middle + 1
            else
                high = middle
        }
        let first = count
        let last = -1
        const ahead = []
        for (let i = all ? 0 : low; i < count; ++i) {
            const slot = blocks.itemAt(i)
            if (!slot)
                continue
            if (!all && slot.y >= bottom && slot.placed)
                break
            if (!all && !slot.placed)
                continue
            if (!all && !slot.wanted && (slot.y >= root.visibleBottom || slot.y + slot.height <= root.visibleTop)) {
                ahead.push(i)
                continue
            }
            slot.make()
            first = Math.min(first, i)
            last = Math.max(last, i)
        }
        if (ahead.length > 0) {
            const distance = i => {
                const slot = blocks.itemAt(i)
                return slot.y >= root.visibleBottom ? slot.y - root.visibleBottom
                                                    : root.visibleTop - slot.y - slot.height
            }
            ahead.sort((a, b) => distance(a) - distance(b))
            const made = Math.min(ahead.length, Math.max(1, root.makeAheadPerUpdate))
            for (let k = 0; k < made; ++k) {
                blocks.itemAt(ahead[k]).make()
                first = Math.min(first, ahead[k])
                last = Math.max(last, ahead[k])
            }
            if (made < ahead.length && root.Window.window) {
                root.moreToMake = true
                root.Window.window.update()
            }
        }
        const keep = selection.hasSelection
        const releaseTop = root.visibleTop - root.releaseMargin
        const releaseBottom = root.visibleBottom + root.releaseMargin
        for (let i = Math.max(0, root.madeFirst); i <= Math.min(root.madeLast, count - 1); ++i) {
            const slot = blocks.itemAt(i)
            if (!slot || !slot.made)
                continue
            if (!all && !keep && (slot.y + slot.height < releaseTop || slot.y > releaseBottom))
                slot.release()
            else {
                first = Math.min(first, i)
                last = Math.max(last, i)
            }
        }
        root.madeFirst = first
        root.madeLast = last
    }

    function selectAll() {
        root.everyBlock = true
        selection.selectAll()
    }
    // Once a selection ends, blocks it held far from the view are released.
    Connections {
        target: selection
        property bool held: false
        function onSelectionChanged() {
            if (selection.hasSelection) {
                held = true
                return
            }
            if (!held)
                return
            held = false
            if (root.everyBlock)
                root.everyBlock = false
            else
                root.updateBlocks()
        }
    }

    component BlockSlot: Item {
        id: slot
        required property var block
        required property int index
        required property revealWords fade
        objectName: "blockSlot"
        width: root.width
        readonly property Item blockView: maker.made
        readonly property bool made: blockView !== null
        property bool wanted: false
        property bool placed: false
        property real kept: -1
        property real keptWidth: -1
        height: made ? blockView.implicitHeight
                     : (keptWidth === width && kept >= 0 ? kept
                                                         : root.document.estimatedHeight(index, width, root.fontPixelSize, root.lineHeight))
        // A made block far from the visible part leaves the scene graph (nothing of it is walked or
        // drawn) but keeps its place: the slot keeps the block's height, and positioners place what
        // an ancestor hides. A selection shows every made block, since it reads only shown text. A
        // slot without a view reads nothing else, so a move of the view re-evaluates only made slots.
        readonly property bool near: live && (!(y + height < root.visibleTop - 400 || y > root.visibleBottom + 400)
                                              || root.showsAll)
        // Turned on before `wanted` and off after it, so a view is made reading its nearness.
        property bool live: false
        // Nothing is written to the view when a slot goes: the view may be going too, and a write to
        // its properties then broke the QML heap.
        Component.onCompleted: {
            root.unplaced = true
            if (root.everyBlock || root.unbounded)
                make()
        }

        function make() {
            live = true
            wanted = true
        }
        // Keeps the measured height for the empty box.
        function release() {
            kept = blockView.implicitHeight
            keptWidth = width
            wanted = false
            live = false
        }

        Repeater {
            id: maker
            property Item made: null
            model: slot.wanted ? 1 : 0
            delegate: BlockView {
                width: slot.width
                visible: slot.near
                blockData: slot.block
                fade: slot.fade
                view: root
            }
            onItemAdded: (index, item) => maker.made = item
            onItemRemoved: (index, item) => {
                if (maker.made === item)
                    maker.made = null
            }
        }
    }

    Repeater {
        id: blocks
        model: root.document
        delegate: BlockSlot {}
    }
}
