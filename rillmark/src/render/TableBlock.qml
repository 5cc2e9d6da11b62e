pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import Rillmark

// A table: the copy menu at the end of the line, then the header and body rows with aligned cells,
// columns sized to the width and scrolling sideways when they do not fit. A cell's entry is its rich
// text, or {html, objects} when chips or images are drawn in it. The view's selection reads the
// rows ("tableRow") and their cell texts, each as wide as its column inside its padding.
Column {
    id: table
    property var blockData: ({})
    property RillmarkBase view

    objectName: "tableBlock"
    readonly property int columns: blockData.columns || 0
    readonly property real available: width > 0 ? width : 720
    readonly property bool compact: available < 560
    // Columns share the width inside the 1-pixel border, so a table that fits does not scroll.
    readonly property real columnWidth: columns > 0 ? Math.max((available - 2) / columns, compact ? 148 : 180) : 0
    readonly property real cellFontSize: compact ? Math.min(view.fontPixelSize, 13) : view.fontPixelSize
    readonly property real cellLineHeight: view.lineFactor(compact ? Math.min(view.lineHeight, 1.4) : view.lineHeight)
    readonly property real padX: compact ? 10 : 14
    readonly property real padY: compact ? 9 : 12
    property bool copied: false

    function copy(format) {
        const doc = view.document
        doc.copyToClipboard(doc.tableTextOf(blockData.id, format))
        copied = true
        resetTimer.restart()
    }

    // Chips and images in a cell are named for assistive technology; the names are made only for
    // cells that have some, so a streamed table pays nothing for them.
    function nameObjects(cell, objects) {
        if (!cell.overlays && !objects)
            return
        if (!cell.overlays)
            cell.overlays = overlaysComponent.createObject(cell, { view: table.view })
        cell.overlays.model = objects || []
    }
    Component { id: overlaysComponent; InlineObjectOverlays {} }

    // A body cell, padded, as wide as its column; its row gives it its column and entry.
    Component {
        id: cellComponent
        Text {
            id: cellText
            property int column
            property var entry
            readonly property bool hasObjects: typeof entry === "object" && entry !== null
            readonly property string source: hasObjects ? entry.html : (entry || "")
            objectName: "tableCell"
            property Item overlays: null
            readonly property var objects: hasObjects ? entry.objects : null
            onObjectsChanged: table.nameObjects(cellText, objects)
            Component.onCompleted: if (objects) table.nameObjects(cellText, objects)
            width: table.columnWidth
            leftPadding: table.padX; rightPadding: table.padX
            topPadding: table.padY; bottomPadding: table.padY
            text: source
            textFormat: Text.RichText
            wrapMode: Text.Wrap
            horizontalAlignment: table.alignmentOf(column)
            color: table.view.textColor
            font.family: table.view.fontFamily
            font.letterSpacing: table.view.letterSpacing
            font.pixelSize: table.cellFontSize
            lineHeight: table.cellLineHeight
            onLinkActivated: link => table.view.activate(link)
        }
    }

    // A string, so that a rebuild that leaves the alignments alone does not touch the cells' bindings:
    // a growing table would re-evaluate every cell on every chunk.
    readonly property string alignmentNames: (blockData.alignments || []).join(",")
    readonly property var alignmentList: alignmentNames.split(",")
    function alignmentOf(column) {
        const a = alignmentList[column] || "none"
        return a === "center" ? Text.AlignHCenter : a === "right" ? Text.AlignRight : Text.AlignLeft
    }

    spacing: 4

    // A burst of new rows is made a few per frame, so that no frame makes more than fit in it.
    readonly property var rowsModel: blockData.rows && blockData.rows.nextFrame ? blockData.rows : null
    onRowsModelChanged: if (rowsModel) rowsModel.newPerFrame = 2
    Connections {
        target: table.rowsModel && table.rowsModel.waitsForFrame ? table.Window.window : null
        function onFrameSwapped() { table.rowsModel.nextFrame() }
    }

    Timer { id: resetTimer; interval: 2000; onTriggered: table.copied = false }

    Item {
        id: menuAnchor
        width: parent.width
        height: 32
        // The menu is made when first opened: a streamed answer adds tables without paying for menus.
        property Menu menu: null
        function openMenu() {
            if (!menu)
                menu = menuComponent.createObject(menuAnchor)
            menu.open()
        }
        CopyButton {
            id: copyButton
            objectName: "tableCopyButton"
            anchors.right: parent.right
            textToCopy: "table"
            idleTip: "Copy table"
            iconSize: 17
            copied: table.copied
            iconColor: Qt.rgba(table.view.textColor.r, table.view.textColor.g, table.view.textColor.b, 0.7)
            doneColor: table.view.accentColor
            onCopyRequested: menuAnchor.openMenu()
            function copyNow() { menuAnchor.openMenu() }
        }
        Component {
            id: menuComponent
            Menu {
                objectName: "tableCopyMenu"
                y: copyButton.height
                x: menuAnchor.width - width
                MenuItem { objectName: "copyMarkdown"; text: "Copy Markdown"; onTriggered: table.copy("md") }
                MenuItem { objectName: "copyCsv"; text: "Copy CSV"; onTriggered: table.copy("csv") }
                MenuItem { objectName: "copyTsv"; text: "Copy TSV"; onTriggered: table.copy("tsv") }
            }
        }
    }

    Rectangle {
        visible: table.columns > 0
        width: parent.width
        height: table.columns > 0 ? grid.height + 2 : 0
        radius: 10
        color: "transparent"
        border.width: 1
        border.color: table.view.borderColor
        clip: true
        Flickable {
            id: scroller
            objectName: "tableScroller"
            x: 1; y: 1
            width: parent.width - 2
            height: grid.height
            contentWidth: grid.width
            contentHeight: grid.height
            flickableDirection: Flickable.HorizontalFlick
            boundsBehavior: Flickable.StopAtBounds
            clip: true
            // With a mouse a drag over the cells selects text, so a wide table scrolls by its bar
            // (or the wheel).
            ScrollBar.horizontal: ScrollBar {
                objectName: "tableScrollBar"
                policy: scroller.contentWidth > scroller.width ? ScrollBar.AlwaysOn : ScrollBar.AlwaysOff
                visible: policy === ScrollBar.AlwaysOn
            }
            // The header and the rows; a growing last row places only itself again.
            BlockColumn {
                id: grid
                width: Math.max(table.columns * table.columnWidth, 0)
                // Rows far from what the view's container shows are not drawn.
                viewport: table.view
                viewportTop: table.view.visibleTop
                viewportBottom: table.view.visibleBottom
                Rectangle {
                    width: grid.width
                    height: headerRow.height
                    color: table.view.headerBackground
                    Row {
                        id: headerRow
                        objectName: "tableRow"
                        Repeater {
                            model: BlockItemsModel { items: table.blockData.headers || [] }
                            delegate: Text {
                                id: headerText
                                required property var entry
                                required property int index
                                readonly property bool hasObjects: typeof entry === "object" && entry !== null
                                readonly property string source: hasObjects ? entry.html : (entry || "")
                                objectName: "tableHeaderCell"
                                property Item overlays: null
                                readonly property var objects: hasObjects ? entry.objects : null
                                onObjectsChanged: table.nameObjects(headerText, objects)
                                Component.onCompleted: if (objects) table.nameObjects(headerText, objects)
                                width: table.columnWidth
                                leftPadding: table.padX; rightPadding: table.padX
                                topPadding: table.padY; bottomPadding: table.padY
                                text: source
                                textFormat: Text.RichText
                                wrapMode: Text.Wrap
                                horizontalAlignment: table.alignmentOf(index)
                                color: table.view.textColor
                                font.family: table.view.fontFamily
                                font.letterSpacing: table.view.letterSpacing
                                font.pixelSize: table.cellFontSize
                                font.weight: Font.DemiBold
                                lineHeight: table.cellLineHeight
                                onLinkActivated: link => table.view.activate(link)
                            }
                        }
                    }
                }
                EntryRepeater {
                    objectName: "tableRows"
                    // The document's model of the rows: a streaming table adds and updates its last
                    // row only, and neither visits the rows made before.
                    model: table.rowsModel
                    // A long table's rows past the first 64 stand in columns of 64.
                    groupSize: 64
                    // The rule above the row, then its cells: one item that makes a cell per column and
                    // hands a growing row's changed entry to its one cell.
                    delegate: TableRow {
                        required property var entry
                        objectName: "tableRow"
                        width: grid.width
                        cells: entry
                        columns: table.columns
                        cell: cellComponent
                        ruleColor: table.view.borderColor
                    }
                }
            }
        }
    }
}
