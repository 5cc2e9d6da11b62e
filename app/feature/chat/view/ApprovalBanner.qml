import QtQuick
import QtQuick.Layouts
import Osvara.Chat
import Osvara.Shared

// An approval the assistant waits for: its request and the answers.
Rectangle {
    id: banner
    property string approvalId: ""
    property string summary: ""
    property bool expired: false
    signal allow()
    signal decline()
    objectName: "approval-" + approvalId
    implicitHeight: row.implicitHeight + 20
    radius: 12
    color: QentTheme.colors.surfaceBackground
    border.width: 1
    border.color: QentTheme.dark ? QentTheme.colors.primaryAccent : QentTheme.colors.secondary
    RowLayout {
        id: row
        anchors.fill: parent
        anchors.margins: 10
        spacing: 8
        Text {
            Layout.fillWidth: true
            text: banner.expired ? banner.summary + " (expired)" : banner.summary
            wrapMode: Text.Wrap
            font.pixelSize: 14
            color: QentTheme.colors.foreground
        }
        ChatPillButton {
            text: "Allow once"
            filled: true
            enabled: !banner.expired
            onClicked: banner.allow()
        }
        ChatPillButton {
            text: "Deny"
            onClicked: banner.decline()
        }
    }
}
