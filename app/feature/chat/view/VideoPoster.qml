pragma ComponentBehavior: Bound
import QtQuick
import Osvara.Chat
import QtMultimedia
import Osvara.Chat.Controller
import Osvara.Shared

// A video's still tile: the poster image (else a dark placeholder), a play badge, the duration,
// the processing state and the strip's "+N" count. Only a playable video opens the gallery.
Item {
    id: poster
    required property attachmentEntry entry
    property string overlayLabel: ""
    property real radius: 20
    property real topLeftRadius: radius
    property real topRightRadius: radius
    property real bottomLeftRadius: radius
    property real bottomRightRadius: radius
    readonly property bool tappable: entry.canPlay
    signal playRequested()

    objectName: "videoPoster"
    Accessible.role: tappable ? Accessible.Button : Accessible.StaticText
    Accessible.name: tappable ? "Play video " + entry.fileName : entry.stateLabel
    Accessible.onPressAction: if (poster.tappable) poster.playRequested()

    // Every layer that reaches the edge is drawn in C++ inside the tile's rounded outline.
    Item {
        id: frame
        anchors.fill: parent
        RoundedPicture {
            objectName: "videoPosterLoading"
            anchors.fill: parent
            topLeftRadius: poster.topLeftRadius
            topRightRadius: poster.topRightRadius
            bottomLeftRadius: poster.bottomLeftRadius
            bottomRightRadius: poster.bottomRightRadius
            color: AppTheme.tokens(true).neutral15c
            gradientColor: AppTheme.tokens(true).neutral6b
        }
        ResolvedAttachmentImage {
            id: posterImage
            anchors.fill: parent
            visible: poster.entry.posterSource.length > 0
            source: poster.entry.posterSource
            topLeftRadius: poster.topLeftRadius
            topRightRadius: poster.topRightRadius
            bottomLeftRadius: poster.bottomLeftRadius
            bottomRightRadius: poster.bottomRightRadius
            decodeWidth: Math.max(1, Math.min(4096, Math.round(poster.width * Screen.devicePixelRatio)))
        }
        // Without a poster image (or when it fails) a playable video shows a frame of its own.
        ComponentSlot {
            anchors.fill: parent
            active: poster.tappable && (poster.entry.posterSource.length === 0 || posterImage.failed)
            sourceComponent: Item {
                anchors.fill: parent
                VideoFirstFrameController {
                    id: stillFrame
                    entry: poster.entry
                    videoOutput: still
                }
                // The output only feeds its sink; the frame is drawn rounded from it.
                VideoOutput {
                    id: still
                    anchors.fill: parent
                    visible: false
                }
                RoundedPicture {
                    objectName: "videoFirstFrame"
                    anchors.fill: parent
                    visible: stillFrame.ready
                    videoSink: still.videoSink
                    topLeftRadius: poster.topLeftRadius
                    topRightRadius: poster.topRightRadius
                    bottomLeftRadius: poster.bottomLeftRadius
                    bottomRightRadius: poster.bottomRightRadius
                }
                Text {
                    visible: stillFrame.failed
                    anchors.left: parent.left
                    anchors.bottom: parent.bottom
                    anchors.margins: 8
                    text: "Preview unavailable"
                    color: AppTheme.tokens(true).veil60
                    font.pixelSize: 12
                }
            }
        }
        Rectangle {
            anchors.centerIn: parent
            width: 48
            height: 48
            radius: 24
            color: AppTheme.tokens(true).shade50b
            Text {
                anchors.centerIn: parent
                objectName: "videoBadge"
                textFormat: Text.PlainText
                text: poster.tappable ? "\u25B6" : poster.entry.processingFailed ? "!" : "\u231B"
                color: AppTheme.tokens(true).neutral100
                font.pixelSize: 22
            }
        }
        Rectangle {
            visible: poster.entry.durationText.length > 0
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            anchors.margins: 8
            width: duration.implicitWidth + 12
            height: duration.implicitHeight + 6
            radius: height / 2
            color: AppTheme.tokens(true).shade55
            Text {
                id: duration
                objectName: "videoDuration"
                anchors.centerIn: parent
                textFormat: Text.PlainText
                text: poster.entry.durationText
                color: AppTheme.tokens(true).neutral100
                font.pixelSize: 12
            }
        }
        RoundedPicture {
            anchors.fill: parent
            visible: poster.overlayLabel.length > 0
            topLeftRadius: poster.topLeftRadius
            topRightRadius: poster.topRightRadius
            bottomLeftRadius: poster.bottomLeftRadius
            bottomRightRadius: poster.bottomRightRadius
            color: AppTheme.tokens(true).shade48
            Text {
                anchors.centerIn: parent
                textFormat: Text.PlainText
                text: poster.overlayLabel
                color: AppTheme.tokens(true).neutral100
                font.pixelSize: 18
                font.bold: true
            }
        }
        Rectangle {
            visible: poster.entry.stateLabel.length > 0
            anchors.left: parent.left
            anchors.bottom: parent.bottom
            anchors.margins: 8
            width: stateText.implicitWidth + 12
            height: stateText.implicitHeight + 6
            radius: height / 2
            color: AppTheme.tokens(true).shade55
            Text {
                id: stateText
                objectName: "videoState"
                anchors.centerIn: parent
                textFormat: Text.PlainText
                text: poster.entry.stateLabel
                color: AppTheme.tokens(true).neutral100
                font.pixelSize: 12
            }
        }
    }
    TapHandler {
        enabled: poster.tappable
        onTapped: poster.playRequested()
    }
}
