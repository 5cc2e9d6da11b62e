pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import Rillmark
import Osvara.Shared

// A run of answer images as a sideways strip of cards (image, title, caption), with "Next images"
// when the cards do not fit.
Item {
    id: gallery
    property var items: []
    property bool complete: false
    property var theme
    property InlineObjectSource inlineObjects: null
    // Draws a caption (its `markdown` is set) with the renderer's configuration.
    property Component captionDelegate: null
    signal opened(string url)

    objectName: "markdown-image-gallery"
    readonly property real available: width > 0 ? width : 700
    readonly property real cardWidth: Math.max(190, Math.min(360, 0.39 * available))
    readonly property bool overflows: items.length * cardWidth + (items.length - 1) * 10 > available
    height: strip.contentHeight

    Flickable {
        id: strip
        objectName: "galleryStrip"
        width: parent.width
        height: contentHeight
        contentWidth: cards.width
        contentHeight: cards.height
        flickableDirection: Flickable.HorizontalFlick
        boundsBehavior: Flickable.StopAtBounds
        clip: true
        Behavior on contentX { NumberAnimation { duration: 220; easing.type: Easing.OutCubic } }
        Row {
            id: cards
            spacing: 10
            Repeater {
                model: gallery.items
                delegate: Column {
                    id: card
                    required property var modelData
                    required property int index
                    width: gallery.cardWidth
                    spacing: 8
                    Rectangle {
                        objectName: "gallery-image-" + card.index
                        width: card.width
                        height: 184
                        radius: 16
                        color: QentTheme.tokens.neutral14
                        clip: true
                        Accessible.role: Accessible.Button
                        Accessible.name: card.modelData.url ? "Open image: " + card.modelData.alt
                                                            : card.modelData.title + ": image unavailable"
                        RoundedPicture {
                            id: picture
                            anchors.fill: parent
                            source: card.modelData.url || ""
                            decodeWidth: Math.ceil(card.width * Math.max(1, Screen.devicePixelRatio))
                            topLeftRadius: parent.radius
                            topRightRadius: parent.radius
                            bottomLeftRadius: parent.radius
                            bottomRightRadius: parent.radius
                            visible: status !== RoundedPicture.Error && !!card.modelData.url
                        }
                        ImageUnavailableTile {
                            anchors.fill: parent
                            visible: !card.modelData.url || picture.status === RoundedPicture.Error
                        }
                        TapHandler {
                            enabled: !!card.modelData.url
                            onTapped: gallery.opened(card.modelData.url)
                        }
                    }
                    Text {
                        objectName: "galleryTitle"
                        width: card.width
                        textFormat: Text.PlainText
                        text: card.modelData.title
                        elide: Text.ElideRight
                        color: gallery.theme ? gallery.theme.color : QentTheme.tokens.neutral80e
                        font.family: gallery.theme && gallery.theme.family ? gallery.theme.family : Qt.application.font.family
                        font.pixelSize: gallery.theme ? gallery.theme.size : 14
                        font.letterSpacing: gallery.theme ? gallery.theme.letterSpacing : 0
                        font.weight: Font.DemiBold
                    }
                    Loader {
                        objectName: "galleryCaption"
                        active: !!card.modelData.caption && gallery.captionDelegate !== null
                        visible: active
                        width: card.width
                        sourceComponent: gallery.captionDelegate
                        onLoaded: {
                            item.width = Qt.binding(() => card.width)
                            item.markdown = Qt.binding(() => card.modelData.caption || "")
                        }
                    }
                }
            }
        }
    }
    Rectangle {
        objectName: "nextImages"
        visible: gallery.overflows
        width: 32; height: 32; radius: 16
        color: QentTheme.tokens.neutral14
        anchors.right: parent.right
        anchors.rightMargin: 8
        y: 68
        Accessible.role: Accessible.Button
        Accessible.name: "Next images"
        Text { anchors.centerIn: parent; text: "\u2192"; color: QentTheme.tokens.neutral92; font.pixelSize: 16 }
        MouseArea {
            anchors.fill: parent
            hoverEnabled: true
            onContainsMouseChanged: containsMouse ? parent.ToolTip.show("Next images") : parent.ToolTip.hide()
            onClicked: strip.contentX = Math.max(0, Math.min(strip.contentWidth - strip.width,
                                                             strip.contentX + gallery.cardWidth + 10))
        }
    }
}
