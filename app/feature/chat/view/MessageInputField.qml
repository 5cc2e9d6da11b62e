pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Osvara.Shared
import Osvara.Chat.Controller

// The composer: the chosen attachments, the text field, stop while the assistant works, and send.
Rectangle {
    id: field
    objectName: "messageInputField"

    required property ChatControllerBase controller
    readonly property chatUiState ui: controller.state
    readonly property var tone: QentTheme.colors
    readonly property color accent: QentTheme.dark ? tone.primaryAccent : tone.secondary

    // The user asked to choose files to attach.
    signal attachRequested

    function focusInput() {
        input.forceActiveFocus()
    }

    implicitHeight: composer.implicitHeight + 20
    radius: 16
    color: tone.surfaceBackground
    border.width: 1
    border.color: input.activeFocus ? accent : tone.stroke

    Connections {
        target: field.controller
        function onSendFailed(text: string) {
            if (input.text.length === 0)
                input.text = text
        }
    }

    ColumnLayout {
        id: composer
        anchors.fill: parent
        anchors.margins: 10
        spacing: 8

        Flow {
            visible: field.ui.attachmentPaths.length > 0
            Layout.fillWidth: true
            spacing: 6
            Repeater {
                model: field.ui.attachmentPaths
                delegate: ChatPillButton {
                    required property string modelData
                    required property int index
                    text: field.ui.attachmentNames[index] + "  ×"
                    onClicked: field.controller.removeAttachment(modelData)
                }
            }
        }
        RowLayout {
            Layout.fillWidth: true
            spacing: 8
            ChatPillButton {
                objectName: "attachButton"
                text: "Attach"
                enabled: !field.ui.uploading
                onClicked: field.attachRequested()
            }
            ScrollView {
                Layout.fillWidth: true
                Layout.preferredHeight: Math.min(140, Math.max(34, input.implicitHeight))
                TextArea {
                    id: input
                    objectName: "messageInput"
                    placeholderText: "Message Osvara"
                    placeholderTextColor: field.tone.grey1
                    wrapMode: TextArea.Wrap
                    font.pixelSize: 15
                    color: field.tone.foreground
                    background: null
                    Keys.onReturnPressed: (event) => {
                        if (event.modifiers & Qt.ShiftModifier) {
                            event.accepted = false
                            return
                        }
                        sendButton.clicked()
                    }
                }
            }
            ChatPillButton {
                objectName: "stopButton"
                visible: field.ui.busy
                text: "Stop"
                onClicked: field.controller.stop()
            }
            ChatPillButton {
                id: sendButton
                objectName: "sendButton"
                text: "Send"
                filled: true
                enabled: field.ui.active && !field.ui.uploading
                         && (input.text.trim().length > 0 || field.ui.attachmentPaths.length > 0)
                onClicked: {
                    if (field.controller.send(input.text))
                        input.text = ""
                }
            }
        }
    }
}
