pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Templates as T
import Osvara.Chat.Controller
import Osvara.Shared

// The lightbox in which a message's videos play and its pictures page: the counter, close, the
// options ("Download original", "Share original") and the fullscreen a player asks for, which is
// the window's. It fades and grows in over 240 ms and out the same way; under reduced motion only
// the fade runs.
AppPopup {
    id: gallery
    property var entries: []
    property int initialIndex: 0
    property bool reducedMotion: false
    // Made for one showing: it opens once created and goes once its exit fade ends, even when its
    // creator (a recycled row) is gone by then.
    property bool oneShot: false

    objectName: "mediaGallery"
    x: 0
    y: 0
    width: parent ? parent.width : 0
    height: parent ? parent.height : 0
    padding: 0
    modal: true
    focus: true
    closePolicy: Popup.NoAutoClose
    T.Overlay.modal: Rectangle {
        color: AppTheme.tokens(true).shade78
        Accessible.name: "Close video"
    }
    background: Rectangle {
        color: galleryState.fullscreen ? AppTheme.tokens(true).neutral0 : "transparent"
        OverlayTapBarrier {}
    }
    enter: Transition {
        NumberAnimation { property: "opacity"; from: 0; to: 1; duration: 240; easing.type: Easing.OutCubic }
        NumberAnimation { property: "scale"; from: gallery.reducedMotion ? 1 : 0.94; to: 1; duration: 240; easing.type: Easing.OutCubic }
    }
    exit: Transition {
        NumberAnimation { property: "opacity"; from: 1; to: 0; duration: 240; easing.type: Easing.InCubic }
        NumberAnimation { property: "scale"; from: 1; to: gallery.reducedMotion ? 1 : 0.94; duration: 240; easing.type: Easing.InCubic }
    }

    MediaGalleryState {
        id: galleryState
        entries: gallery.entries
        window: gallery.parent ? gallery.parent.Window.window : null
        Component.onCompleted: index = gallery.initialIndex
    }
    // Closing by any path gives the window back before the exit fade.
    onAboutToHide: galleryState.fullscreen = false
    onClosed: if (oneShot) gallery.destroy()
    Component.onCompleted: if (oneShot) open()
    AttachmentActionRunner { id: actions }

    contentItem: Item {
        focus: true
        Keys.onEscapePressed: if (galleryState.closeRequested()) gallery.close()
        Keys.onLeftPressed: galleryState.index = galleryState.index - 1
        Keys.onRightPressed: galleryState.index = galleryState.index + 1
        // Only a tap beside the lightbox closes it: every tap handler under the point hears a tap,
        // so one on the picture or the options would reach here too.
        TapHandler {
            onTapped: eventPoint => {
                const inside = lightbox.mapFromItem(parent, eventPoint.position)
                if (!galleryState.fullscreen && !lightbox.contains(inside))
                    gallery.close()
            }
        }

        // A soft shadow under the rounded lightbox, gone in fullscreen.
        Repeater {
            model: 4
            Rectangle {
                required property int index
                readonly property real spread: (index + 1) * 4.5
                anchors.centerIn: lightbox
                anchors.verticalCenterOffset: 6
                width: lightbox.width + 2 * spread
                height: lightbox.height + 2 * spread
                radius: lightbox.radius + spread
                color: AppTheme.tokens(true).shade9
                opacity: galleryState.fullscreen ? 0 : 1
                Behavior on opacity { NumberAnimation { duration: 200; easing.type: Easing.OutCubic } }
            }
        }
        Rectangle {
            id: lightbox
            objectName: "video-lightbox"
            readonly property size frame: galleryState.lightboxSize(gallery.width, gallery.height, 0)
            anchors.centerIn: parent
            width: frame.width
            height: frame.height
            radius: galleryState.fullscreen ? 0 : 24
            color: AppTheme.tokens(true).neutral0
            clip: true
            Behavior on width { NumberAnimation { duration: gallery.reducedMotion ? 0 : 240; easing.type: Easing.OutCubic } }
            Behavior on height { NumberAnimation { duration: gallery.reducedMotion ? 0 : 240; easing.type: Easing.OutCubic } }
            Behavior on radius { NumberAnimation { duration: 200; easing.type: Easing.OutCubic } }
            TapHandler {}

            ComponentSlot {
                id: page
                anchors.fill: parent
                sourceComponent: galleryState.current.kind === AttachmentKind.Video ? videoPage : imagePage
            }
            Component {
                id: videoPage
                VideoAttachmentPlayer {
                    anchors.fill: parent
                    entry: galleryState.current
                    reducedMotion: gallery.reducedMotion
                    fullscreen: galleryState.fullscreen
                    radius: lightbox.radius
                    onFullscreenRequested: wanted => galleryState.fullscreen = wanted
                }
            }
            Component {
                id: imagePage
                // The picture zooms (pinch, wheel, double tap) from 1 to 4 times and pans while
                // zoomed, within its own frame.
                Item {
                    id: viewer
                    objectName: "lightboxViewer"
                    anchors.fill: parent
                    ResolvedAttachmentImage {
                        id: picture
                        objectName: "lightboxPicture"
                        width: viewer.width
                        height: viewer.height
                        scale: galleryState.pictureZoom.zoom
                        source: galleryState.current.source
                        contain: true
                        radius: lightbox.radius
                        loadingView: Item { anchors.fill: parent; BusyIndicator { anchors.centerIn: parent; running: true } }
                        fallbackView: Item {
                            anchors.fill: parent
                            Text { anchors.centerIn: parent; text: "\u26A0"; color: AppTheme.tokens(true).veil54; font.pixelSize: 42 }
                        }
                    }
                    DragHandler {
                        objectName: "lightboxPan"
                        target: picture
                        enabled: galleryState.pictureZoom.zoomed
                        xAxis.minimum: -(galleryState.pictureZoom.zoom - 1) * viewer.width / 2
                        xAxis.maximum: (galleryState.pictureZoom.zoom - 1) * viewer.width / 2
                        yAxis.minimum: -(galleryState.pictureZoom.zoom - 1) * viewer.height / 2
                        yAxis.maximum: (galleryState.pictureZoom.zoom - 1) * viewer.height / 2
                    }
                    PinchHandler {
                        property real startZoom: 1
                        target: null
                        onActiveChanged: if (active) startZoom = galleryState.pictureZoom.zoom
                        onActiveScaleChanged: galleryState.pictureZoom.zoom = startZoom * activeScale
                    }
                    WheelHandler {
                        target: null
                        onWheel: event => galleryState.pictureZoom.zoomBy(event.angleDelta.y > 0 ? 1.25 : 0.8)
                    }
                    TapHandler {
                        onDoubleTapped: galleryState.pictureZoom.toggleZoom()
                    }
                    Connections {
                        target: galleryState.pictureZoom
                        // Back at the base zoom the picture is centred again.
                        function onZoomChanged() {
                            if (!galleryState.pictureZoom.zoomed) {
                                picture.x = 0
                                picture.y = 0
                            }
                        }
                    }
                }
            }
            DragHandler {
                target: null
                enabled: !galleryState.pictureZoom.zoomed // a zoomed picture pans instead
                yAxis.enabled: false
                onActiveChanged: {
                    if (active)
                        return
                    if (translation.x < -60)
                        galleryState.index = galleryState.index + 1
                    else if (translation.x > 60)
                        galleryState.index = galleryState.index - 1
                }
            }

            Row {
                visible: !galleryState.fullscreen
                x: 8
                y: 8
                width: parent.width - 16
                spacing: 8
                Rectangle {
                    objectName: "closeVideo"
                    width: 44
                    height: 44
                    radius: 22
                    color: AppTheme.tokens(true).shade50b
                    Accessible.role: Accessible.Button
                    Accessible.name: "Close video"
                    Text { anchors.centerIn: parent; text: "\u2715"; color: AppTheme.tokens(true).neutral100; font.pixelSize: 18 }
                    TapHandler { onTapped: gallery.close() }
                }
                Rectangle {
                    visible: galleryState.counterText.length > 0
                    anchors.verticalCenter: parent.verticalCenter
                    width: counter.implicitWidth + 16
                    height: counter.implicitHeight + 8
                    radius: height / 2
                    color: AppTheme.tokens(true).shade50b
                    Text {
                        id: counter
                        objectName: "galleryCounter"
                        anchors.centerIn: parent
                        textFormat: Text.PlainText
                        text: galleryState.counterText
                        color: AppTheme.tokens(true).neutral100
                        font.pixelSize: 12
                    }
                }
            }
            Item {
                id: optionsButton
                visible: !galleryState.fullscreen
                objectName: "mediaOptions"
                anchors.right: parent.right
                anchors.top: parent.top
                anchors.margins: 8
                width: 44
                height: 44
                AppToolTip {
                    visible: optionsHover.hovered
                    text: "Media options"
                }
                Text { anchors.centerIn: parent; text: "\u22EE"; color: AppTheme.tokens(true).neutral100; font.pixelSize: 20 }
                HoverHandler { id: optionsHover }
                TapHandler { onTapped: options.openBelow(optionsButton) }
            }
            AppMenu {
                id: options
                objectName: "mediaOptionsMenu"
                width: 220
                AppMenuItem {
                    height: 44
                    text: "Download original"
                    onTriggered: actions.save(galleryState.current.originalSource, galleryState.current.fileName)
                }
                AppMenuItem {
                    height: 44
                    text: "Share original"
                    onTriggered: actions.share([galleryState.current.originalSource])
                }
            }
        }
    }
}
