pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import Osvara.Chat
import Osvara.Chat.Controller
import Osvara.Shared

// A message's attachments inside its bubble: one shown large, or a bundle of a mosaic of pictures
// and videos, audio cards and file rows with "View all N files".
Item {
    id: strip
    property ChatControllerBase controller: null
    property var attachments: []
    property bool alignRight: false
    property bool isAssistant: !alignRight
    property int layout: alignRight ? StripLayout.UserStandalone : StripLayout.Standard
    property bool reducedMotion: false

    objectName: "attachmentStrip"
    visible: arrangement.arrangement !== StripArrangement.None
    implicitHeight: visible ? content.height : 0
    height: implicitHeight

    AttachmentStripLayout {
        id: arrangement
        attachments: strip.attachments
        maxWidth: strip.width > 0 ? strip.width : 320
        layout: strip.layout
    }
    AttachmentPalette { id: tone }

    function openMedia(entries, index) {
        const host = strip.Window.window ? strip.Window.window.contentItem : strip
        galleryComponent.createObject(host, { entries: entries, initialIndex: index,
                                              reducedMotion: strip.reducedMotion, oneShot: true })
    }
    Component {
        id: galleryComponent
        MediaGallery {}
    }

    ComponentSlot {
        id: content
        x: strip.alignRight ? strip.width - width : 0
        width: arrangement.width
        sourceComponent: arrangement.arrangement === StripArrangement.Single ? single : arrangement.arrangement === StripArrangement.Bundle ? bundle : null
    }

    Component {
        id: single
        Item {
            id: singleItem
            readonly property attachmentEntry entry: arrangement.single
            width: arrangement.width
            height: loader.height
            ComponentSlot {
                id: loader
                width: parent.width
                sourceComponent: singleItem.entry.kind === AttachmentKind.Video ? singleVideo
                                 : singleItem.entry.kind === AttachmentKind.Audio ? singleAudio
                                 : singleItem.entry.kind === AttachmentKind.Image ? singleImage : singleFile
            }
            Component {
                id: singleVideo
                VideoPoster {
                    entry: singleItem.entry
                    width: arrangement.width
                    height: arrangement.singleHeight
                    radius: 20
                    onPlayRequested: strip.openMedia([singleItem.entry], 0)
                }
            }
            Component {
                id: singleAudio
                AudioAttachmentCard {
                    entry: singleItem.entry
                    availableWidth: arrangement.width
                }
            }
            Component {
                id: singleImage
                AttachmentImageTile {
                    objectName: strip.layout === StripLayout.Standard ? "singleImage" : "adaptive-single-image"
                    width: arrangement.width
                    height: arrangement.singleHeight
                    source: singleItem.entry.source
                    isAssistant: strip.isAssistant
                    topLeftRadius: strip.layout === StripLayout.Standard ? 14 : arrangement.radiusTop
                    topRightRadius: topLeftRadius
                    bottomLeftRadius: strip.layout === StripLayout.Standard ? 14 : arrangement.radiusBottom
                    bottomRightRadius: bottomLeftRadius
                    contain: strip.layout !== StripLayout.Standard && singleItem.entry.svg
                    gallerySources: [singleItem.entry.source]
                    // A size that arrives after a conversation switch released the strip is dropped.
                    onImageSize: (w, h) => { if (strip && arrangement && strip.layout !== StripLayout.Standard) arrangement.reportImageSize(singleItem.entry.source, w, h) }
                    Behavior on height { NumberAnimation { duration: strip.reducedMotion ? 0 : 160; easing.type: Easing.OutCubic } }
                }
            }
            Component {
                id: singleFile
                MessageFilePill {
                    entry: singleItem.entry
                    width: Math.min(560, arrangement.width)
                    downloadOnTap: true
                    filled: strip.layout === StripLayout.UserCaptioned
                    showBorder: strip.layout !== StripLayout.UserCaptioned
                    radiusTop: strip.layout === StripLayout.UserCaptioned ? 18 : 12
                    radiusBottom: strip.layout === StripLayout.UserCaptioned ? 0 : 12
                }
            }
        }
    }

    Component {
        id: bundle
        Column {
            width: arrangement.width
            Item {
                id: mosaic
                // The tiles draw the mosaic's rounded outline: each outer corner is rounded on the tile
                // that holds it.
                objectName: "attachment-mosaic-outer-clip"
                visible: arrangement.visualEntries.length > 0
                width: arrangement.width
                height: visible ? arrangement.mosaicHeight : 0
                clip: true
                Repeater {
                    model: arrangement.mosaicTiles
                    ComponentSlot {
                        id: tileLoader
                        required property var modelData
                        readonly property attachmentEntry entry: modelData.entry
                        readonly property int tileIndex: modelData.index
                        x: modelData.x
                        y: modelData.y
                        width: modelData.width
                        height: modelData.height
                        sourceComponent: entry.kind === AttachmentKind.Video ? videoTile : imageTile
                        Component {
                            id: videoTile
                            VideoPoster {
                                anchors.fill: parent
                                entry: tileLoader.entry
                                topLeftRadius: tileLoader.modelData.topLeftRadius
                                topRightRadius: tileLoader.modelData.topRightRadius
                                bottomLeftRadius: tileLoader.modelData.bottomLeftRadius
                                bottomRightRadius: tileLoader.modelData.bottomRightRadius
                                overlayLabel: tileLoader.modelData.overlayLabel
                                onPlayRequested: strip.openMedia(arrangement.visualEntries, tileLoader.tileIndex)
                            }
                        }
                        Component {
                            id: imageTile
                            AttachmentImageTile {
                                anchors.fill: parent
                                source: tileLoader.entry.source
                                isAssistant: strip.isAssistant
                                topLeftRadius: tileLoader.modelData.topLeftRadius
                                topRightRadius: tileLoader.modelData.topRightRadius
                                bottomLeftRadius: tileLoader.modelData.bottomLeftRadius
                                bottomRightRadius: tileLoader.modelData.bottomRightRadius
                                overlayLabel: tileLoader.modelData.overlayLabel
                                gallerySources: arrangement.visualSources
                                galleryIndex: tileLoader.tileIndex
                                opensGallery: arrangement.mosaicHasVideo
                                onGalleryRequested: strip.openMedia(arrangement.visualEntries, tileLoader.tileIndex)
                            }
                        }
                    }
                }
            }
            Repeater {
                model: arrangement.audioEntries
                Item {
                    required property attachmentEntry modelData
                    required property int index
                    width: arrangement.width
                    height: card.height + (index > 0 || arrangement.visualEntries.length > 0 ? 8 : 0)
                    AudioAttachmentCard {
                        id: card
                        anchors.bottom: parent.bottom
                        entry: parent.modelData
                        availableWidth: arrangement.width
                    }
                }
            }
            Item {
                width: 1
                height: arrangement.fileEntries.length > 0 && arrangement.visualEntries.length > 0 ? 10 : 0
            }
            Repeater {
                model: arrangement.shownFileEntries
                Item {
                    required property attachmentEntry modelData
                    width: arrangement.width
                    height: filePill.height + 4
                    MessageFilePill {
                        id: filePill
                        y: 4
                        width: arrangement.width
                        entry: parent.modelData
                        filled: true
                        showBorder: true
                    }
                }
            }
            Item {
                objectName: "viewAllFiles"
                visible: arrangement.viewAllText.length > 0
                width: arrangement.width
                height: visible ? 44 : 0
                Accessible.role: Accessible.Button
                Accessible.name: arrangement.viewAllText
                Accessible.onPressAction: fileSheet.open()
                Text {
                    anchors.centerIn: parent
                    textFormat: Text.PlainText
                    text: arrangement.viewAllText + "  \u2304"
                    color: tone.accent
                    font.pixelSize: 13
                    font.weight: Font.DemiBold
                }
                TapHandler { onTapped: fileSheet.open() }
            }
        }
    }

    AppPopup {
        id: fileSheet
        objectName: "fileListSheet"
        parent: strip.Window.window ? strip.Window.window.contentItem : strip
        width: parent ? parent.width : 0
        height: Math.min(parent ? parent.height * 0.8 : 0, sheetColumn.implicitHeight + 40)
        y: parent ? parent.height - height : 0
        modal: true
        // Focus lets Escape close it.
        focus: true
        padding: 16
        background: Rectangle {
            color: tone.surface
            radius: 16
            OverlayTapBarrier {}
        }
        contentItem: Flickable {
            contentHeight: sheetColumn.implicitHeight
            clip: true
            Column {
                id: sheetColumn
                width: parent.width
                spacing: 4
                Text { text: "Files"; font.bold: true; font.pixelSize: 16; color: tone.strong; bottomPadding: 4 }
                Repeater {
                    model: fileSheet.opened ? arrangement.fileEntries : []
                    MessageFilePill {
                        required property attachmentEntry modelData
                        width: sheetColumn.width
                        entry: modelData
                        filled: true
                        showBorder: true
                    }
                }
            }
        }
    }
}
