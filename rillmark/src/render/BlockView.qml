import QtQuick
import Rillmark

// One block of any kind: a Loader makes the view of its kind from that kind's file; lists and quotes
// hold further block views for their children.
Item {
    id: block
    property var blockData: ({})
    property RillmarkBase view
    // The view made for the block.
    readonly property Item item: maker.item as Item

    readonly property string kind: blockData.kind || ""
    objectName: "block-" + kind
    implicitHeight: item ? item.height : 0

    function fileOf(kind) {
        switch (kind) {
        case "paragraph": return "ParagraphBlock.qml"
        case "heading": return "HeadingBlock.qml"
        case "code": return "CodeBlock.qml"
        case "table": return "TableBlock.qml"
        case "list": return "ListBlock.qml"
        case "quote": return "QuoteBlock.qml"
        case "rule": return "RuleBlock.qml"
        case "image": return "ImageBlock.qml"
        case "imageGroup": return block.view && block.view.imageGroupDelegate ? "ImageGroupBlock.qml" : ""
        default: return ""
        }
    }
    // Made with the view and the data set, so no binding of the kind's view reads an empty block.
    function make() {
        const file = fileOf(kind)
        if (file === maker.file)
            return
        maker.file = file
        if (file.length === 0)
            maker.source = ""
        else
            maker.setSource(file, { view: block.view, blockData: block.blockData, width: block.width })
    }
    onKindChanged: make()
    Component.onCompleted: make()

    Loader {
        id: maker
        property string file
        onLoaded: {
            maker.item.width = Qt.binding(() => block.width)
            maker.item.blockData = Qt.binding(() => block.blockData)
        }
    }
}
