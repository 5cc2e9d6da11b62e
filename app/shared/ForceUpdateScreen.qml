import QtQuick
import Osvara.Shared

// The update screen: title, version line, message, "Update Now" and, unless forced, "Later";
// the update illustration sits in the bottom-right corner, partly outside the window.
Rectangle {
    id: root
    objectName: "forceUpdateScreen"

    required property UpdateOverlayActions actions
    readonly property bool compact: height < 760

    color: QentTheme.tokens.neutral12
    clip: true

    Image {
        objectName: "updateIllustration"
        readonly property real side: root.compact ? 390 : 470
        readonly property real overhang: root.compact ? 80 : 100
        width: side
        height: side
        x: root.width - side + overhang
        y: root.height - side + overhang
        opacity: 0.45
        source: AppTheme.updateAppImage()
        sourceSize.width: side
        sourceSize.height: side
        enabled: false
    }

    Column {
        id: column
        objectName: "updateColumn"
        width: Math.min(340, root.width - 48)
        anchors.horizontalCenter: parent.horizontalCenter
        y: (root.height - height) / 2 - root.height * 0.04
        spacing: 0

        Text {
            objectName: "updateTitle"
            width: column.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            textFormat: Text.PlainText
            text: root.actions.title
            color: QentTheme.tokens.neutral100
            font.family: "Inter"
            font.pixelSize: root.compact ? 30 : 34
            font.weight: Font.ExtraBold
        }
        Item {
            width: 1
            height: versionText.visible ? 10 : 0
        }
        Text {
            id: versionText
            objectName: "updateVersion"
            visible: root.actions.versionLine.length > 0
            width: column.width
            horizontalAlignment: Text.AlignHCenter
            textFormat: Text.PlainText
            text: root.actions.versionLine
            color: QentTheme.tokens.neutral63
            font.family: "Inter"
            font.pixelSize: 12
            font.weight: Font.Bold
        }
        Item {
            width: 1
            height: 14
        }
        Text {
            objectName: "updateMessage"
            width: column.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            textFormat: Text.PlainText
            text: root.actions.message
            color: QentTheme.tokens.neutral66
            font.family: "Inter"
            font.pixelSize: 14
            lineHeight: 1.35
        }
        Item {
            width: 1
            height: 28
        }
        AppBtn {
            objectName: "updateNowButton"
            anchors.horizontalCenter: parent.horizontalCenter
            width: 144
            height: 44
            semanticLabel: "Update Now"
            onClicked: root.actions.updateNow()
            Rectangle {
                width: 144
                height: 44
                radius: 22
                color: QentTheme.tokens.neutral100
                Text {
                    anchors.centerIn: parent
                    text: "Update Now"
                    color: QentTheme.tokens.neutral9
                    font.family: "Inter"
                    font.pixelSize: 14
                    font.weight: Font.DemiBold
                }
            }
        }
        Item {
            width: 1
            height: laterButton.visible ? 8 : 0
        }
        AppBtn {
            id: laterButton
            objectName: "laterButton"
            visible: !root.actions.forced
            anchors.horizontalCenter: parent.horizontalCenter
            width: 144
            height: 36
            semanticLabel: "Later"
            onClicked: root.actions.later()
            Text {
                width: 144
                height: 36
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                text: "Later"
                color: QentTheme.tokens.neutral81
                font.family: "Inter"
                font.pixelSize: 14
                font.weight: Font.Medium
            }
        }
    }
}
