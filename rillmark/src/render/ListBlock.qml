pragma ComponentBehavior: Bound
import QtQuick
import Qt.labs.qmlmodels
import Rillmark

// A list: each item a marker cell 24 wide, a gap of 6, then every child block of the item (an item that
// is one paragraph: that paragraph's text). The items stand in a BlockColumn: a growing last item
// places only itself again.
BlockColumn {
    id: list
    property var blockData: ({})
    property RillmarkBase view

    objectName: "listBlock"
    spacing: 4
    // Items far from what the view's container shows are not drawn.
    viewport: view
    viewportTop: view ? view.visibleTop : -1e9
    viewportBottom: view ? view.visibleBottom : 1e9
    // A burst of new items is made a few per frame, so that no frame makes more than fit in it.
    readonly property var itemsModel: blockData.items && blockData.items.nextFrame ? blockData.items : null
    onItemsModelChanged: if (itemsModel) itemsModel.newPerFrame = 3
    Connections {
        target: list.itemsModel && list.itemsModel.waitsForFrame ? list.Window.window : null
        function onFrameSwapped() { list.itemsModel.nextFrame() }
    }
    // An item's marker, 24 wide, holding the item's blocks 6 past its end.
    component Marker: Text {
        required property var entry
        objectName: "listMarker"
        width: 24
        horizontalAlignment: Text.AlignRight
        textFormat: Text.PlainText
        text: entry.marker
        color: list.view.textColor
        font.family: list.view.fontFamily
        font.pixelSize: list.view.fontPixelSize
        lineHeight: list.view.bodyLineFactor
    }
    EntryRepeater {
        objectName: "listItems"
        // The document's model of the items: a growing list updates its last item and makes its new
        // ones, and neither visits the items made before.
        model: list.itemsModel
        // A long list's items past the first 64 stand in columns of 64.
        groupSize: 64
        kindDelegates: ({ text: textItem })
        delegate: blocksItem
    }
    // An item that is one paragraph, the usual one: its marker holds the paragraph's text itself,
    // with no column or model of blocks.
    Component {
        id: textItem
        Marker {
            id: textMarker
            height: Math.max(implicitHeight, itemText.height)
            BlockText {
                id: itemText
                x: 30
                width: list.width - 30
                htmlSource: textMarker.entry.textSource || null
                settled: textMarker.entry.text.settled || 0
                steady: textMarker.entry.text.steady !== undefined ? textMarker.entry.text.steady : -1
                objects: textMarker.entry.text.objects || []
                view: list.view
            }
        }
    }
    // Any other item: the column of its blocks. Two items per list item besides its blocks.
    Component {
        id: blocksItem
        Marker {
            id: listItem
            height: Math.max(implicitHeight, itemBlocks.height)
            BlockColumn {
                id: itemBlocks
                x: 30
                width: list.width - 30
                spacing: 4
                Repeater {
                    model: listItem.entry.children
                    // A paragraph is its text itself; other blocks get a block view, made once, for
                    // the block's kind.
                    delegate: DelegateChooser {
                        role: "kind"
                        DelegateChoice {
                            roleValue: "paragraph"
                            delegate: BlockText {
                                required property var entry
                                width: itemBlocks.width
                                htmlSource: entry.htmlSource || null
                                settled: entry.settled || 0
                                steady: entry.steady !== undefined ? entry.steady : -1
                                objects: entry.objects || []
                                view: list.view
                            }
                        }
                        DelegateChoice {
                            delegate: Loader {
                                required property var entry
                                width: itemBlocks.width
                                Component.onCompleted: setSource("BlockView.qml", { view: list.view, blockData: entry })
                                onLoaded: { item.width = Qt.binding(() => width); item.blockData = Qt.binding(() => entry) }
                            }
                        }
                    }
                }
            }
        }
    }
}
