pragma ComponentBehavior: Bound
import QtQuick
import Rillmark

// Rich text of one block, laid out by Qt's text layout; anchors go to the view's link handling. A
// long paragraph stands in pieces cut where its lines begin, one Text each, so a growing one lays out
// only its last piece again, and a reveal's tick sets only that piece's text (or, with covers, no text).
// The pieces stand in a BlockColumn: a growing last piece places only itself again, however many
// pieces stand above it.
BlockColumn {
    id: block
    property string html
    // The rich text as the document's model of one entry, read in C++ in place of `html`.
    property var htmlSource: null
    // Units at the beginning of `html` that later text leaves as they are.
    property int settled: 0
    // Units at the beginning of `html` before the words still fading in; -1: all of it.
    property int steady: -1
    property RillmarkBase view
    // Chips and images inside the text, named for assistive technology (they are pictures in the line).
    property var objects: []
    property color color: view.textColor
    property string fontFamily: view.fontFamily
    property int fontWeight: Font.Normal
    property real fontPixelSize: view.fontPixelSize
    property real letterSpacing: view.letterSpacing
    property real lineHeight: view.bodyLineFactor
    // The words still fading in, faded by a cover over the last piece (the document's revealCovers).
    property revealWords fade
    // The last piece's Text, where the words still fading in stand.
    property Item tail: null

    readonly property FadeCover cover: FadeCover {
        words: block.fade
        target: block.tail
        shift: pieces.tailShift
        document: block.view.document
        color: block.view.fadeCoverColor
    }

    function nameObjects(piece, objects) {
        if (!piece.overlays && !objects)
            return
        if (!piece.overlays)
            piece.overlays = overlaysComponent.createObject(piece, { view: block.view })
        piece.overlays.model = objects || []
    }
    Component { id: overlaysComponent; InlineObjectOverlays {} }

    Repeater {
        id: repeater
        model: TextPiecesModel {
            id: pieces
            html: block.html
            htmlSource: block.htmlSource
            settled: block.settled
            steady: block.fade.count > 0 ? block.fade.firstStart : block.steady
            pieceLength: block.view.textPieceLength
        }
        delegate: Text {
            id: piece
            required property string entry
            required property int index
            required property real extent
            objectName: "blockText"
            width: block.width
            // A piece above the last stands at its given extent; the last one takes the height its
            // text lays out to without anything asking for its implicit size, since a rich Text asked
            // for it lays its whole text out once more without a width limit on every change of its
            // text. Only a piece that stood at an extent and is the last again reads it.
            property bool wasCut: false
            onExtentChanged: if (extent >= 0) wasCut = true
            Binding on height {
                when: piece.extent >= 0 || piece.wasCut
                value: piece.extent >= 0 ? piece.extent : (piece.wasCut ? piece.implicitHeight : 0)
                restoreMode: Binding.RestoreNone
            }
            text: entry
            textFormat: Text.RichText
            wrapMode: Text.Wrap
            color: block.color
            linkColor: block.view.linkColor
            font.family: block.fontFamily
            font.weight: block.fontWeight
            font.pixelSize: block.fontPixelSize
            font.letterSpacing: block.letterSpacing
            lineHeight: block.lineHeight
            onLinkActivated: link => block.view.activate(link)

            // The first piece names the text's chips and images; a text without any makes nothing.
            property Item overlays: null
            readonly property var objects: piece.index === 0 && block.objects.length > 0 ? block.objects : null
            onObjectsChanged: block.nameObjects(piece, objects)
            Component.onCompleted: if (objects) block.nameObjects(piece, objects)
        }
        onItemAdded: (index, item) => {
            if (index === 0)
                pieces.like = item
            block.tail = repeater.itemAt(repeater.count - 1)
        }
        onItemRemoved: block.tail = repeater.itemAt(repeater.count - 1)
        onCountChanged: block.tail = repeater.itemAt(repeater.count - 1)
    }
}
