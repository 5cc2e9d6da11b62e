pragma ComponentBehavior: Bound
import QtQuick
import Rillmark

// A block quote: a bar 3 wide on the left, then every child block, 8 apart, in a BlockColumn: a
// growing last child places only itself again.
Item {
    id: quote
    property var blockData: ({})
    property RillmarkBase view

    objectName: "quoteBlock"
    implicitHeight: children_.implicitHeight
    height: implicitHeight
    Rectangle { width: 3; height: parent.height; radius: 1.5; color: quote.view.quoteBarColor }
    BlockColumn {
        id: children_
        x: 15
        width: quote.width - 15
        spacing: 8
        Repeater {
            // The document's model of the children: settled ones keep their views.
            model: quote.blockData.children
            delegate: Loader {
                required property var entry
                width: children_.width
                // Made with its block, so the block view is made once, for the block's kind.
                Component.onCompleted: setSource("BlockView.qml", { view: quote.view, blockData: entry })
                onLoaded: { item.width = Qt.binding(() => width); item.blockData = Qt.binding(() => entry) }
            }
        }
    }
}
