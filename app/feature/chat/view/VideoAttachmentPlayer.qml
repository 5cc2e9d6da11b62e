import QtQuick
import QtQuick.Controls.Basic
import Osvara.Shared
import QtMultimedia
import Osvara.Chat
import Osvara.Chat.Controller

// The lightbox player of one video: the picture, a buffering ring and controls that hide while
// it plays; "Retry video" after a failure. The picture and the controls' shade keep the
// lightbox's rounded corners.
Item {
    id: root
    required property attachmentEntry entry
    property bool fullscreen: false
    property real radius: 0
    property bool reducedMotion: false
    signal fullscreenRequested(bool wanted)

    objectName: "videoPlayer"

    VideoAttachmentPlayerController {
        id: controller
        entry: root.entry
        videoOutput: output
    }

    // The output only feeds its sink; the frames are drawn rounded from it.
    VideoOutput {
        id: output
        objectName: "videoOutput"
        anchors.fill: parent
        visible: false
    }
    RoundedPicture {
        objectName: "videoPicture"
        anchors.fill: parent
        visible: controller.phase === VideoPhase.Ready
        videoSink: output.videoSink
        contain: true
        topLeftRadius: root.radius
        topRightRadius: root.radius
        bottomLeftRadius: root.radius
        bottomRightRadius: root.radius
    }
    BusyIndicator {
        anchors.centerIn: parent
        running: controller.phase === VideoPhase.Loading || (controller.phase === VideoPhase.Ready && controller.buffering)
        visible: running
    }
    Button {
        objectName: "retryVideo"
        anchors.centerIn: parent
        visible: controller.phase === VideoPhase.Error
        text: "\u21BB Retry video"
        onClicked: controller.load(true)
    }
    TapHandler {
        objectName: "video-surface"
        enabled: controller.phase === VideoPhase.Ready
        onTapped: controller.surfaceTapped()
    }
    Item {
        id: bar
        objectName: "video-controls"
        visible: controller.phase === VideoPhase.Ready
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: 84
        opacity: controller.controlsShown ? 1 : 0
        enabled: controller.controlsShown
        Behavior on opacity { NumberAnimation { duration: root.reducedMotion ? 0 : 200 } }
        // The shade rounds its bottom corners with the lightbox; its top ones are cut off.
        Item {
            anchors.fill: parent
            clip: true
            Rectangle {
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.bottom: parent.bottom
                height: parent.height + root.radius
                radius: root.radius
                gradient: Gradient {
                    GradientStop { position: 0; color: "transparent" }
                    GradientStop { position: 1; color: AppTheme.tokens(true).shade80 }
                }
            }
        }
        Slider {
            id: seek
            objectName: "videoSeek"
            x: 8
            width: parent.width - 16
            height: 32
            from: 0
            to: controller.barMaximum
            value: controller.barValue
            Accessible.name: "Video progress"
            Accessible.description: controller.progressText
            onPressedChanged: controller.setScrubbing(pressed)
            onMoved: controller.seekTo(value)
        }
        Row {
            anchors.top: seek.bottom
            x: 4
            width: parent.width - 8
            height: 44
            VideoButton {
                objectName: "videoPlayPause"
                label: controller.playing ? "Pause" : "Play"
                glyph: controller.playing ? "\u275A\u275A" : "\u25B6"
                onActivated: controller.togglePlay()
            }
            Text {
                objectName: "videoTime"
                width: parent.width - 3 * 44
                height: 44
                verticalAlignment: Text.AlignVCenter
                textFormat: Text.PlainText
                text: controller.timeText
                color: AppTheme.tokens(true).neutral100
                font.pixelSize: 12
            }
            VideoButton {
                label: controller.muted ? "Unmute" : "Mute"
                glyph: controller.muted ? "\u{1F507}" : "\u{1F50A}"
                onActivated: controller.toggleMute()
            }
            VideoButton {
                label: root.fullscreen ? "Exit fullscreen" : "Fullscreen"
                glyph: "\u26F6"
                onActivated: root.fullscreenRequested(!root.fullscreen)
            }
        }
    }

    component VideoButton: Item {
        id: button
        property string label
        property string glyph
        signal activated()
        width: 44
        height: 44
        Accessible.role: Accessible.Button
        Accessible.name: label
        Accessible.onPressAction: activated()
        AppToolTip {
            visible: hover.hovered
            text: button.label
        }
        Text {
            anchors.centerIn: parent
            textFormat: Text.PlainText
            text: button.glyph
            color: AppTheme.tokens(true).neutral100
            font.pixelSize: 16
        }
        HoverHandler { id: hover }
        TapHandler { onTapped: button.activated() }
    }
}
