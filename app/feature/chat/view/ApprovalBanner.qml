import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Osvara.Chat
import Osvara.Shared

// An approval the assistant waits for: what is asked, the seconds left and the three decisions;
// once expired only "Approval expired" until it goes.
Rectangle {
    id: banner
    property string approvalId: ""
    property string sentence: ""
    property string countdown: ""
    property bool expired: false
    signal allow()
    signal alwaysAllow()
    signal decline()
    objectName: "approval-" + approvalId
    implicitHeight: column.implicitHeight + 28
    radius: 14
    color: QentTheme.tokens.neutral10Alpha94
    border.width: 1
    border.color: QentTheme.tokens.veil12b

    component DecisionButton: AbstractButton {
        id: decision
        property bool primary: false
        implicitHeight: 34
        implicitWidth: implicitContentWidth + 30
        opacity: pressed ? 0.78 : 1
        background: Rectangle {
            radius: height / 2
            color: decision.primary ? QentTheme.tokens.neutral95c : "transparent"
            border.width: decision.primary ? 0 : 1
            border.color: QentTheme.tokens.neutral81Alpha40
        }
        contentItem: Text {
            textFormat: Text.PlainText
            text: decision.text
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            font.pixelSize: 13
            font.weight: decision.primary ? Font.DemiBold : Font.Normal
            color: decision.primary ? QentTheme.tokens.neutral10b : QentTheme.tokens.neutral95c
        }
    }

    ColumnLayout {
        id: column
        x: 16
        y: 14
        width: parent.width - 32
        spacing: 6
        Text {
            objectName: "approvalSentence"
            Layout.fillWidth: true
            visible: !banner.expired
            textFormat: Text.PlainText
            text: banner.sentence
            wrapMode: Text.Wrap
            maximumLineCount: 7
            elide: Text.ElideRight
            font.pixelSize: 14
            color: QentTheme.tokens.neutral95c
        }
        Text {
            objectName: "approvalCountdown"
            visible: !banner.expired
            textFormat: Text.PlainText
            text: banner.countdown
            font.pixelSize: 12
            color: QentTheme.tokens.neutral64c
        }
        Text {
            objectName: "approvalExpired"
            visible: banner.expired
            text: "Approval expired"
            font.pixelSize: 14
            color: QentTheme.tokens.neutral64c
        }
        Flow {
            Layout.fillWidth: true
            Layout.topMargin: 4
            visible: !banner.expired
            spacing: 10
            DecisionButton {
                objectName: "approvalAllow"
                primary: true
                text: "Allow"
                onClicked: banner.allow()
            }
            DecisionButton {
                objectName: "approvalAlwaysAllow"
                text: "Always allow"
                onClicked: banner.alwaysAllow()
            }
            DecisionButton {
                objectName: "approvalDecline"
                text: "Decline"
                onClicked: banner.decline()
            }
        }
    }
}
