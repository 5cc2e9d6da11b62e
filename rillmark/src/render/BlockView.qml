import QtQuick
import Rillmark

// One block of any kind; lists and quotes hold further block views for their children.
Loader {
    id: loader
    property var blockData: ({})
    property RillmarkBase view

    readonly property string kind: blockData.kind || ""
    objectName: "block-" + kind

    sourceComponent: {
        switch (kind) {
        case "paragraph": return paragraph
        case "heading": return heading
        case "code": return code
        case "table": return table
        case "list": return list
        case "quote": return quote
        case "rule": return rule
        case "image": return image
        case "imageGroup": return view && view.imageGroupDelegate ? view.imageGroupDelegate : empty
        default: return empty
        }
    }
    onLoaded: {
        if (kind === "imageGroup") {
            item.items = Qt.binding(() => loader.blockData.items)
            if (item.hasOwnProperty("complete"))
                item.complete = Qt.binding(() => loader.blockData.complete)
        }
    }

    Component { id: empty; Item { width: loader.width; height: 0 } }
    Component {
        id: paragraph
        BlockText { width: loader.width; html: loader.blockData.html; objects: loader.blockData.objects || []; view: loader.view }
    }
    Component {
        id: heading
        BlockText {
            readonly property int level: loader.blockData.level
            width: loader.width
            html: loader.blockData.html
            objects: loader.blockData.objects || []
            view: loader.view
            color: view.headingColor
            font.family: view.headingFamily
            font.weight: view.headingWeight
            font.pixelSize: view.headingSizes[Math.max(0, Math.min(5, level - 1))]
            font.letterSpacing: view.headingLetterSpacing
            lineHeight: view.headingLineFactor
        }
    }
    Component { id: code; CodeBlock { width: loader.width; blockData: loader.blockData; view: loader.view } }
    Component { id: table; TableBlock { width: loader.width; blockData: loader.blockData; view: loader.view } }
    Component { id: list; ListBlock { width: loader.width; blockData: loader.blockData; view: loader.view } }
    Component { id: quote; QuoteBlock { width: loader.width; blockData: loader.blockData; view: loader.view } }
    Component {
        id: rule
        Item {
            width: loader.width
            height: 9
            Rectangle { anchors.verticalCenter: parent.verticalCenter; width: parent.width; height: 1; color: loader.view.dividerColor }
        }
    }
    Component {
        id: image
        ImageBlock { width: loader.width; blockData: loader.blockData; view: loader.view }
    }
}
