import QtQuick

// A list: each item a marker cell 24 wide, a gap of 6, then every child block of the item.
Column {
    id: list
    property var blockData: ({})
    property Item view

    objectName: "listBlock"
    spacing: 4
    Repeater {
        model: list.blockData.items || []
        delegate: Row {
            id: entry
            required property var modelData
            width: list.width
            spacing: 6
            Text {
                objectName: "listMarker"
                width: 24
                horizontalAlignment: Text.AlignRight
                text: entry.modelData.marker
                color: list.view.textColor
                font.family: list.view.fontFamily
                font.pixelSize: list.view.fontPixelSize
                lineHeight: list.view.lineHeight
            }
            Column {
                width: entry.width - 30
                spacing: 4
                Repeater {
                    model: entry.modelData.children || []
                    delegate: Loader {
                        required property var modelData
                        width: parent.width
                        source: "BlockView.qml"
                        onLoaded: { item.view = list.view; item.width = Qt.binding(() => width); item.blockData = Qt.binding(() => modelData) }
                    }
                }
            }
        }
    }
}
