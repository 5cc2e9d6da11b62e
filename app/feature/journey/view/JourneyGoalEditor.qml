pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Osvara.Shared
import Osvara.Journey

// Creating or renaming a goal; the text is held (and cut to 160 characters) by its controller.
AppDialog {
    id: dialog
    objectName: "journey-goal-editor"

    property JourneyGoalEditorController editor: null

    modal: true
    width: Math.min(460, (parent ? parent.width : 460) - 48)
    closePolicy: dialog.editor && dialog.editor.saving ? Popup.NoAutoClose : Popup.CloseOnEscape | Popup.CloseOnPressOutside

    onEditorChanged: field.text = dialog.editor ? dialog.editor.text : ""

    Connections {
        target: dialog.editor
        function onDone() {
            dialog.close()
        }
    }

    ColumnLayout {
        width: parent.width
        spacing: 12
        RowLayout {
            JourneyFire {
                dark: QentTheme.dark
                Layout.preferredWidth: 42
                Layout.preferredHeight: 42
            }
            Item {
                Layout.fillWidth: true
            }
            AppToolButton {
                text: "\u2715"
                enabled: !!dialog.editor && !dialog.editor.saving
                ToolTip.visible: hovered
                ToolTip.text: "Close"
                onClicked: dialog.close()
            }
        }
        Text {
            objectName: "journey-goal-editor-heading"
            textFormat: Text.PlainText
            text: dialog.editor ? dialog.editor.heading : ""
            color: QentTheme.tokens.neutral97b
            font.pixelSize: 22
            font.weight: Font.DemiBold
        }
        Text {
            Layout.fillWidth: true
            wrapMode: Text.Wrap
            text: "What would you like Osvara to help you achieve?"
            color: QentTheme.tokens.neutral75
        }
        TextArea {
            id: field
            objectName: "journey-goal-field"
            Layout.fillWidth: true
            Layout.minimumHeight: 56
            Layout.maximumHeight: 80
            wrapMode: TextEdit.Wrap
            placeholderText: "e.g. Launch my clothing brand"
            enabled: !!dialog.editor && !dialog.editor.saving
            onTextChanged: {
                if (dialog.editor && text !== dialog.editor.text) {
                    dialog.editor.text = text
                    if (text !== dialog.editor.text) {
                        const at = Math.min(cursorPosition, dialog.editor.text.length)
                        text = dialog.editor.text
                        cursorPosition = at
                    }
                }
            }
        }
        Text {
            Layout.alignment: Qt.AlignRight
            textFormat: Text.PlainText
            text: dialog.editor ? dialog.editor.counter : ""
            color: QentTheme.tokens.neutral57b
            font.pixelSize: 11
        }
        Text {
            Layout.fillWidth: true
            wrapMode: Text.Wrap
            text: "You can attach chats or a folder after creating your goal."
            color: QentTheme.tokens.neutral57b
            font.pixelSize: 12
        }
        Text {
            objectName: "journey-goal-editor-error"
            visible: text.length > 0
            textFormat: Text.PlainText
            text: dialog.editor ? dialog.editor.error : ""
            color: QentTheme.tokens.red75
        }
        JourneyButton {
            objectName: "journey-goal-save"
            Layout.fillWidth: true
            text: dialog.editor ? dialog.editor.buttonText : ""
            enabled: !!dialog.editor && dialog.editor.canSave
            onClicked: dialog.editor.save()
        }
    }
}
