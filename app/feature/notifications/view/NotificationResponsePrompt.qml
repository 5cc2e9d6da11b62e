import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Osvara.Shared

// The card under a slow answer: the mascot, two lines of copy, "Not now" when it can be dismissed
// and the primary button, which reads "Opening…" while its flow runs.
Rectangle {
    id: root
    objectName: "notification-response-prompt"

    property string label: "Notify me"
    property string accessibleName: "Turn on notifications"
    property bool busy: false
    property bool dismissible: false

    signal enableRequested()
    signal dismissRequested()

    implicitWidth: 420
    implicitHeight: column.implicitHeight + 32
    radius: 24
    color: QentTheme.tokens.neutral100
    border.width: 1
    border.color: QentTheme.tokens.neutral91

    ColumnLayout {
        id: column
        anchors.fill: parent
        anchors.margins: 16
        spacing: 12

        RowLayout {
            spacing: 12
            Layout.fillWidth: true
            Image {
                objectName: "notification-response-mascot"
                source: AppTheme.asset("assets/images/pngs/mascot_face.png")
                sourceSize: Qt.size(84, 84)
                Layout.preferredWidth: 42
                Layout.preferredHeight: 42
                Accessible.ignored: true
            }
            ColumnLayout {
                spacing: 2
                Layout.fillWidth: true
                Text {
                    objectName: "notificationPromptTitle"
                    text: "Notify me when ready"
                    font.pixelSize: 15
                    font.bold: true
                    color: QentTheme.colors.background
                    Layout.fillWidth: true
                    wrapMode: Text.WordWrap
                }
                Text {
                    objectName: "notificationPromptBody"
                    text: "Enable notifications for this and future responses."
                    font.pixelSize: 13
                    color: QentTheme.tokens.neutral34
                    Layout.fillWidth: true
                    wrapMode: Text.WordWrap
                }
            }
        }
        RowLayout {
            spacing: 8
            Layout.alignment: Qt.AlignRight
            Button {
                id: notNow
                objectName: "notificationPromptNotNow"
                visible: root.dismissible
                enabled: !root.busy
                text: "Not now"
                Layout.minimumWidth: 76
                Layout.minimumHeight: 44
                hoverEnabled: true
                ToolTip.visible: hovered
                ToolTip.text: "Dismiss notification suggestion"
                onClicked: root.dismissRequested()
                contentItem: Text {
                    textFormat: Text.PlainText
                    text: notNow.text
                    color: QentTheme.tokens.neutral27
                    font.pixelSize: 14
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                }
                background: Item {}
            }
            Button {
                id: primary
                objectName: "notificationPromptPrimary"
                enabled: !root.busy
                text: root.busy ? "Opening\u2026" : root.label
                Layout.minimumWidth: 82
                Layout.minimumHeight: 44
                Accessible.name: root.busy ? "Opening notification controls" : root.accessibleName
                onClicked: root.enableRequested()
                contentItem: Text {
                    textFormat: Text.PlainText
                    text: primary.text
                    color: QentTheme.tokens.neutral100
                    font.pixelSize: 14
                    font.bold: true
                    leftPadding: 16
                    rightPadding: 16
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                }
                background: Rectangle { radius: height / 2; color: primary.enabled ? QentTheme.tokens.blue53 : QentTheme.tokens.blue77b }
            }
        }
    }
}
