import QtQuick
import QtQuick.Controls.Basic
import QtMultimedia

// One showcase video: a spinner until the video is ready (for good when it cannot be read), then
// the first frame at its own aspect ratio with a play/pause button. Nothing plays by itself.
Item {
    id: root
    objectName: "showcaseVideo"

    property string address
    property bool ready: false

    MediaPlayer {
        id: player
        source: root.address
        videoOutput: output
        onMediaStatusChanged: {
            if (player.mediaStatus === MediaPlayer.LoadedMedia || player.mediaStatus === MediaPlayer.BufferedMedia)
                root.ready = true
        }
    }
    VideoOutput {
        id: output
        anchors.fill: parent
        visible: root.ready
        fillMode: VideoOutput.PreserveAspectFit
    }
    BusyIndicator {
        anchors.centerIn: parent
        visible: !root.ready
        running: !root.ready
    }
    Button {
        objectName: "showcasePlay"
        visible: root.ready
        anchors.centerIn: parent
        width: 48
        height: 48
        text: player.playbackState === MediaPlayer.PlayingState ? "❚❚" : "▶"
        onClicked: {
            if (player.playbackState === MediaPlayer.PlayingState)
                player.pause()
            else
                player.play()
        }
    }
}
