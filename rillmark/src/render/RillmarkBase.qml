import QtQuick
import Rillmark

// What the block views read of the view that holds them: its document, look and link handling. Its
// blocks stand in a BlockColumn: a growing last block places only itself again, at any length.
BlockColumn {
    id: root

    property string markdown
    property bool useMarkdown: true
    property RillmarkDocument document: RillmarkDocument {}

    // The application's font, which a FontMetrics without a font of its own reports.
    FontMetrics { id: applicationMetrics }
    property string fontFamily: applicationMetrics.font.family
    property real fontPixelSize: 14
    property real lineHeight: 1.5
    property real letterSpacing: 0
    property color textColor: RillmarkPalette.text
    property color headingColor: textColor
    property string headingFamily: fontFamily
    property int headingWeight: Font.DemiBold
    property real headingLetterSpacing: letterSpacing

    // Line heights are factors of the font size; Qt's proportional line height multiplies the font's
    // own line spacing, so each factor is divided by that spacing (per pixel of size, for the family).
    FontMetrics { id: bodyMetrics; font.family: root.fontFamily; font.pixelSize: 100 }
    FontMetrics { id: headingMetrics; font.family: root.headingFamily; font.pixelSize: 100; font.weight: root.headingWeight }
    FontMetrics { id: codeMetrics; font.family: "monospace"; font.pixelSize: 13 }
    function lineFactor(factor) { return factor * 100 / bodyMetrics.height }
    readonly property real bodyLineFactor: lineFactor(lineHeight)
    readonly property real headingLineFactor: 1.32 * 100 / headingMetrics.height
    // A code piece's document lays each line out at its font's height rounded up to a whole pixel,
    // at the pieces' own size, and that is what its proportional line height multiplies.
    readonly property real codeLineFactor: 1.45 * 13 / Math.ceil(codeMetrics.height)
    property var headingSizes: [28, 24, 20, 18, 16, 15]
    // The colour under the text: newest words fade in from it under a cover (the document's
    // revealCovers), so a reveal's tick lays out no text. Transparent: no cover.
    property color fadeCoverColor: "transparent"
    property color linkColor: RillmarkPalette.link
    property color mutedColor: RillmarkPalette.muted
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

    // Steady rich text a paragraph gathers in its last piece before the piece is cut.
    property int textPieceLength: 200

    // The part of the view its scrolling container shows (in the view's coordinates); blocks wholly
    // outside it, with a margin, are laid out but not drawn.
    property real visibleTop: -1e9
    property real visibleBottom: 1e9

    // The blocks can be selected with the mouse, across blocks, and copied (Ctrl+C or the context menu).
    property bool selectable: false
    property color selectionColor: Qt.rgba(linkColor.r, linkColor.g, linkColor.b, 0.32)

    // A link under the pointer shows the pointing hand. The view's own handlers look for the text
    // under the pointer only when the pointer moves: the window's hover of every frame passes no text
    // piece. The hand is a handler of its own, on only over a link, since the window sets a cursor
    // again when the handler that gives it changes, not when its shape does.
    HoverHandler {
        id: linkHover
        property bool overLink: false
        property real lastX: NaN
        property real lastY: NaN
        onHoveredChanged: if (!hovered) { overLink = false; lastX = NaN }
        // Read where the pointer stands in the window: a view that scrolls or grows under a still
        // pointer looks for nothing.
        onPointChanged: {
            const inWindow = point.scenePosition
            if (!hovered || (inWindow.x === lastX && inWindow.y === lastY))
                return
            lastX = inWindow.x
            lastY = inWindow.y
            const at = point.position
            overLink = root.linkAt(at.x, at.y).length > 0
        }
    }
    HoverHandler {
        enabled: linkHover.overLink
        cursorShape: Qt.PointingHandCursor
    }
    // The link at a point of the view in a paragraph's, heading's or item's text; empty if none.
    function linkAt(x, y) {
        const piece = textPieceAt(root, x, y)
        if (!piece)
            return ""
        const at = root.mapToItem(piece, x, y)
        return piece.linkAt(at.x, at.y)
    }
    // The shown text piece at a point of item, searched through the children whose rows hold it (a
    // list's marker holds its item's text beside it, so only heights bound the search).
    function textPieceAt(item, x, y) {
        if (item.objectName === "blockText")
            return x >= 0 && x < item.width ? item : null
        const children = item.children
        for (let i = children.length - 1; i >= 0; --i) {
            const child = children[i]
            if (!child.visible)
                continue
            const at = item.mapToItem(child, x, y)
            if (at.y < 0 || at.y >= child.height)
                continue
            const found = textPieceAt(child, at.x, at.y)
            if (found)
                return found
        }
        return null
    }

    signal linkActivated(string url)
    signal imageActivated(string url)

    function activate(anchor) {
        const prefix = "rillmark-image:"
        if (anchor.startsWith(prefix))
            root.imageActivated(anchor.substring(prefix.length))
        else
            root.linkActivated(anchor)
    }
}
