import QtQuick
import Osvara.Shared

// A site icon, or a globe placeholder while there is none or it fails to load.
Item {
    id: icon
    property string iconUrl
    property real size: 20
    width: size
    height: size

    Rectangle {
        anchors.fill: parent
        radius: 6
        color: QentTheme.tokens.neutral16e
        visible: icon.iconUrl.length === 0 || picture.status === RoundedPicture.Error
        Text {
            anchors.centerIn: parent
            text: "\u{1F310}"
            color: QentTheme.tokens.neutral69b
            font.pixelSize: icon.size * 0.65
        }
    }
    RoundedPicture {
        id: picture
        anchors.fill: parent
        source: icon.iconUrl
        visible: status === RoundedPicture.Ready
        decodeWidth: Math.round(2 * icon.size)
    }
}
