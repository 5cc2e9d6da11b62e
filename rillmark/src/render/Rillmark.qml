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
                onTriggered: selection.selectAll()
            }
        }
    }

    Repeater {
        model: root.document
        delegate: BlockView {
            required property var block
            width: root.width
            blockData: block
            view: root
            opacity: y + height < root.visibleTop - 400 || y > root.visibleBottom + 400 ? 0 : 1
        }
    }
}
