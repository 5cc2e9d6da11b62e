import QtQuick
import QtQuick.Controls.Basic
import Osvara.Shared
import Osvara.Chat
import Osvara.Chat.Controller

// An image tile of the strip: the picture decoded at the tile's pixel width, an optional "+N"
// overlay; a tap opens the preview (or the given action), a long press offers preview, save, share.
Item {
    id: tile
    property string source
    property bool isAssistant: true
    property var gallerySources: []
    property int galleryIndex: 0
    property string overlayLabel: ""
    property real radius: 14
    property real topLeftRadius: radius
    property real topRightRadius: radius
    property real bottomLeftRadius: radius
    property real bottomRightRadius: radius
    property bool contain: false
    // The tap opens the media gallery (a mosaic that holds a video) instead of the image preview.
    property bool opensGallery: false
    signal galleryRequested()
    signal imageSize(real pixelWidth, real pixelHeight)

    objectName: "imageTile-" + galleryIndex
    Accessible.role: Accessible.Button
    Accessible.name: "Image " + (galleryIndex + 1) + " of " + Math.max(1, gallerySources.length)
    Accessible.description: "Double tap to preview. Long press for save and share options."
    Accessible.onPressAction: tile.activate()

    function activate() {
        if (tile.opensGallery)
            tile.galleryRequested()
        else
            AttachmentServices.showImages(tile.gallerySources.length > 0 ? tile.gallerySources : [tile.source],
                                          tile.gallerySources.length > 0 ? tile.galleryIndex : 0)
    }

    AttachmentActionRunner { id: actions }

    // The tint, the picture and the "+N" scrim share one rounded outline drawn in C++.
    ResolvedAttachmentImage {
        id: picture
        anchors.fill: parent
        source: tile.source
        contain: tile.contain
        topLeftRadius: tile.topLeftRadius
        topRightRadius: tile.topRightRadius
        bottomLeftRadius: tile.bottomLeftRadius
        bottomRightRadius: tile.bottomRightRadius
        backdrop: AppTheme.withAlpha(QentTheme.tokens.neutral100, tile.isAssistant ? 0.12 : 0.24)
        scrim: tile.overlayLabel.length > 0 ? QentTheme.tokens.shade48 : "transparent"
        decodeWidth: Math.max(1, Math.min(4096, Math.round(tile.width * Screen.devicePixelRatio)))
        fallbackView: Item {
            anchors.fill: parent
            Text {
                anchors.centerIn: parent
                text: "\u{1F5BC}"
                font.pixelSize: 22
                color: QentTheme.tokens.veil70
            }
        }
        onImageSize: (w, h) => tile.imageSize(w, h)
    }
    Rectangle {
        anchors.centerIn: parent
        visible: tile.overlayLabel.length > 0
        width: more.implicitWidth + 28
        height: more.implicitHeight + 16
        radius: 18
        color: QentTheme.tokens.shade42
        Text {
            id: more
            objectName: "overlayLabel"
            anchors.centerIn: parent
            textFormat: Text.PlainText
            text: tile.overlayLabel
            color: QentTheme.tokens.onFill
            font.pixelSize: 18
            font.bold: true
        }
    }
    TapHandler {
        id: press
        onTapped: tile.activate()
        onLongPressed: menu.openAt(press.point.scenePosition)
    }
    AppMenu {
        id: menu
        AppMenuItem { text: "Preview"; onTriggered: tile.activate() }
        AppMenuItem { text: "Save image"; onTriggered: actions.save(tile.source, "") }
        AppMenuItem { text: "Share"; onTriggered: actions.share([tile.source]) }
    }
}
