import QtQuick
import Osvara.Shared
import Osvara.Store

// A store item's logo: a skill's PromptLogo, or an agent's picture on its accent with its initial
// standing in while the picture is missing or fails.
Item {
    id: root
    required property storeCard card
    property real size: 54

    implicitWidth: size
    implicitHeight: size

    PromptLogo {
        visible: root.card.isSkill
        size: root.size
        title: root.card.title
        logoUrl: root.card.logoUrl
    }
    Rectangle {
        visible: !root.card.isSkill
        anchors.fill: parent
        radius: root.size * 0.24
        color: root.card.logoColor
        Text {
            objectName: "agentLogoInitial"
            anchors.centerIn: parent
            visible: picture.status !== RoundedPicture.Ready
            text: root.card.initial
            textFormat: Text.PlainText
            color: AppTheme.tokens(true).neutral100
            font.pixelSize: Math.max(1, root.size * 0.34)
            font.bold: true
        }
        RoundedPicture {
            id: picture
            anchors.fill: parent
            source: !root.card.isSkill && root.card.logoUrl.length > 0 ? root.card.logoUrl : ""
            decodeWidth: Math.ceil(root.size * 2)
            visible: status === RoundedPicture.Ready
        }
    }
}
