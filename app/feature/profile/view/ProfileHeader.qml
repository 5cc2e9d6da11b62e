import QtQuick
import Osvara.Profile
import Osvara.Profile.Controller
import Osvara.Shared

// The profile's head: the avatar, the display name and, when there is one, the e-mail.
Column {
    id: root
    objectName: "profileHeader"

    property profileUser user

    spacing: 10

    Avatar {
        anchors.horizontalCenter: parent.horizontalCenter
        size: 74
        pictureUrl: root.user.pictureUrl
        name: root.user.displayName
    }
    Text {
        objectName: "profileHeaderName"
        width: root.width
        horizontalAlignment: Text.AlignHCenter
        textFormat: Text.PlainText
        text: root.user.displayName
        color: QentTheme.tokens.neutral96
        font.pixelSize: 24
        font.weight: Font.DemiBold
        elide: Text.ElideRight
        maximumLineCount: 1
    }
    Text {
        objectName: "profileHeaderEmail"
        width: root.width
        visible: root.user.email.length > 0
        horizontalAlignment: Text.AlignHCenter
        textFormat: Text.PlainText
        text: root.user.email
        color: QentTheme.tokens.neutral65
        font.pixelSize: 14
        elide: Text.ElideRight
        maximumLineCount: 1
    }
}
