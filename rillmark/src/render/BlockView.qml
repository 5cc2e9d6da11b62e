pragma ComponentBehavior: Bound
import QtQuick
import Rillmark

// One block of any kind; lists and quotes hold further block views for their children. A one-row
// Repeater makes the block's view, since Qt 6.4's Loader refuses components bound to this file.
Item {
    id: block
    property var blockData: ({})
    // A top-level paragraph's or heading's words still fading in under covers.
    property revealWords fade
    property RillmarkBase view
    // The view made for the block.
    readonly property Item item: maker.made

    readonly property string kind: blockData.kind || ""
    objectName: "block-" + kind
    implicitHeight: item ? item.height : 0

    Repeater {
        id: maker
        property Item made: null
        model: 1
        delegate: {
            switch (block.kind) {
            case "paragraph": return paragraph
            case "heading": return heading
            case "code": return code
            case "table": return table
            case "list": return list
            case "quote": return quote
            case "rule": return rule
            case "image": return image
            case "imageGroup": return block.view && block.view.imageGroupDelegate ? imageGroup : empty
            default: return empty
            }
        }
        onItemAdded: (index, item) => maker.made = item
        onItemRemoved: (index, item) => {
            if (maker.made === item)
                maker.made = null
        }
    }

    Component { id: empty; Item { width: block.width; height: 0 } }
    Component {
        id: paragraph
        BlockText {
            width: block.width
            htmlSource: block.blockData.htmlSource || null
            settled: block.blockData.settled || 0
            steady: block.blockData.steady !== undefined ? block.blockData.steady : -1
            fade: block.fade
            objects: block.blockData.objects || []
            view: block.view
        }
    }
    Component {
        id: heading
        BlockText {
            readonly property int level: block.blockData.level
            width: block.width
            htmlSource: block.blockData.htmlSource || null
            steady: block.blockData.steady !== undefined ? block.blockData.steady : -1
            fade: block.fade
            objects: block.blockData.objects || []
            view: block.view
            color: view.headingColor
            fontFamily: view.headingFamily
            fontWeight: view.headingWeight
            fontPixelSize: view.headingSizes[Math.max(0, Math.min(5, level - 1))]
            letterSpacing: view.headingLetterSpacing
            lineHeight: view.headingLineFactor
        }
    }
    Component { id: code; CodeBlock { width: block.width; blockData: block.blockData; view: block.view } }
    Component { id: table; TableBlock { width: block.width; blockData: block.blockData; view: block.view } }
    Component { id: list; ListBlock { width: block.width; blockData: block.blockData; view: block.view } }
    Component { id: quote; QuoteBlock { width: block.width; blockData: block.blockData; view: block.view } }
    Component {
        id: rule
        Item {
            width: block.width
            height: 9
            Rectangle { anchors.verticalCenter: parent.verticalCenter; width: parent.width; height: 1; color: block.view.dividerColor }
        }
    }
    Component {
        id: image
        ImageBlock { width: block.width; blockData: block.blockData; view: block.view }
    }
    // The view's own group delegate, made by a Loader so that it is as wide as the block from the start.
    Component {
        id: imageGroup
        Loader {
            id: group
            width: block.width
            sourceComponent: block.view.imageGroupDelegate
            onLoaded: {
                group.item.items = Qt.binding(() => block.blockData.items)
                if (group.item.hasOwnProperty("complete"))
                    group.item.complete = Qt.binding(() => block.blockData.complete)
            }
        }
    }
}
