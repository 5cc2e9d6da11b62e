import QtQuick
import QtQuick.Controls.Basic
import Rillmark

// The streaming Markdown view: one column of block views over a RillmarkDocument. Give `markdown` for
// a whole text, or a `document` that its owner feeds chunk by chunk.
Column {
    id: root

    property string markdown
    property bool useMarkdown: true
    property RillmarkDocument document: RillmarkDocument {}

    property string fontFamily: Qt.application.font.family
    property real fontPixelSize: 14
    property real lineHeight: 1.5
    property real letterSpacing: 0
    property color textColor: "#C5C9D2"
    property color headingColor: textColor
    property string headingFamily: fontFamily
    property int headingWeight: Font.DemiBold
    property real headingLetterSpacing: letterSpacing

    // Line heights are factors of the font size; Qt's proportional line height multiplies the font's
    // own line spacing, so each factor is divided by that spacing (per pixel of size, for the family).
    FontMetrics { id: bodyMetrics; font.family: root.fontFamily; font.pixelSize: 100 }
    FontMetrics { id: headingMetrics; font.family: root.headingFamily; font.pixelSize: 100; font.weight: root.headingWeight }
    FontMetrics { id: codeMetrics; font.family: "monospace"; font.pixelSize: 100 }
    function lineFactor(factor) { return factor * 100 / bodyMetrics.height }
    readonly property real bodyLineFactor: lineFactor(lineHeight)
    readonly property real headingLineFactor: 1.32 * 100 / headingMetrics.height
    readonly property real codeLineFactor: 1.45 * 100 / codeMetrics.height
    property var headingSizes: [28, 24, 20, 18, 16, 15]
    property color linkColor: "#7CC4FF"
    property color mutedColor: "#8E939C"
    property color dividerColor: Qt.rgba(textColor.r, textColor.g, textColor.b, 0.2)
    property color quoteBarColor: Qt.rgba(textColor.r, textColor.g, textColor.b, 0.35)
    property color borderColor: Qt.rgba(textColor.r, textColor.g, textColor.b, 0.12)
    property color headerBackground: Qt.rgba(textColor.r, textColor.g, textColor.b, 0.06)
    property color accentColor: linkColor
    property color codeSpanBackground: Qt.rgba(textColor.r, textColor.g, textColor.b, 0.12)
    property color codeBackground: document.codeBackground
    property color codeColor: document.codeColor
    property color codeLabelColor: Qt.rgba(codeColor.r, codeColor.g, codeColor.b, 0.7)
    // Draws a run of images (items: title, alt, url, caption); none leaves groups undetected.
    property Component imageGroupDelegate: null
    // Draws a paragraph that is one image (url, alt); none uses the built-in image.
    property Component imageDelegate: null
    // The owner's source chips and inline images, drawn inside the lines of text.
    property InlineObjectSource inlineObjects: null

    // The part of the view its scrolling container shows (in the view's coordinates); blocks wholly
    // outside it, with a margin, are laid out but not drawn.
    property real visibleTop: -1e9
    property real visibleBottom: 1e9

    // The blocks can be selected with the mouse, across blocks, and copied (Ctrl+C or the context menu).
    property bool selectable: false
    property color selectionColor: Qt.rgba(linkColor.r, linkColor.g, linkColor.b, 0.32)
    readonly property alias selection: selection

    signal linkActivated(string url)
    signal imageActivated(string url)

    function activate(anchor) {
        const prefix = "rillmark-image:"
        if (anchor.startsWith(prefix))
            root.imageActivated(anchor.substring(prefix.length))
        else
            root.linkActivated(anchor)
    }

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
    Loader {
        id: warmUp
        objectName: "rillmarkWarmUp"
        x: -100000
        width: 0
        height: 0
        active: false
        sourceComponent: Column {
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
        onLoaded: warmUpEnd.start()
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
