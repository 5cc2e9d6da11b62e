pragma ComponentBehavior: Bound
import QtQuick

// A paragraph that is one image: the view's image delegate when it has one, else the image itself,
// at most 720 wide and 440 high, with its alt text in place when it cannot load.
Item {
    id: block
    property var blockData: ({})
    property RillmarkBase view
    // The image's view; a one-row Repeater makes it, since Qt 6.4's Loader refuses components bound
    // to this file.
    readonly property Item item: maker.made

    objectName: "imageBlock"
    implicitHeight: item ? item.height : 0

    Repeater {
        id: maker
        property Item made: null
        model: 1
        delegate: block.view && block.view.imageDelegate ? block.view.imageDelegate : builtIn
        onItemAdded: (index, item) => {
            maker.made = item
            if (item.hasOwnProperty("url"))
                item.url = Qt.binding(() => block.blockData.url)
            if (item.hasOwnProperty("alt"))
                item.alt = Qt.binding(() => block.blockData.alt)
            if (item.hasOwnProperty("standalone"))
                item.standalone = true
        }
        onItemRemoved: (index, item) => {
            if (maker.made === item)
                maker.made = null
        }
    }

    Component {
        id: builtIn
        Item {
            width: block.width
            height: picture.status === Image.Error ? fallback.implicitHeight + 16 : Math.max(picture.paintedHeight, 24)
            Image {
                id: picture
                width: Math.min(block.width, 720)
                height: 440
                source: block.blockData.url || ""
                fillMode: Image.PreserveAspectFit
                horizontalAlignment: Image.AlignLeft
                asynchronous: true
                visible: status !== Image.Error
                Accessible.name: block.blockData.alt || "Image"
                TapHandler { onTapped: block.view.imageActivated(block.blockData.url) }
            }
            Text {
                id: fallback
                objectName: "imageFallback"
                y: 8
                visible: picture.status === Image.Error
                textFormat: Text.PlainText
                text: block.blockData.alt || "Image unavailable"
                color: block.view.mutedColor
                font.pixelSize: block.view.fontPixelSize
            }
        }
    }
}
