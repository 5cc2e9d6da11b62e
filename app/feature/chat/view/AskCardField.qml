pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Osvara.Chat
import Osvara.Chat.Controller
import Osvara.Shared

// One step of the ask card: the question, its help, the control of its type and its error.
ColumnLayout {
    id: root
    required property AskCardController card
    // The step it shows: the card's, or a copy of the step being left while it fades out.
    property askCardState s: card.state
    readonly property color accent: QentTheme.tokens.violet70
    readonly property color ink: QentTheme.tokens.neutral94
    readonly property color quiet: QentTheme.tokens.neutral64c
    signal dateRequested()
    signal attachmentRequested()
    objectName: "askField"
    spacing: 10

    Text {
        objectName: "askFieldLabel"
        Layout.fillWidth: true
        textFormat: Text.StyledText
        text: root.escaped(root.s.label) + (root.s.required ? "<font color=\"" + root.accent + "\">&nbsp;&nbsp;•</font>" : "")
        wrapMode: Text.Wrap
        font.pixelSize: 16
        font.weight: Font.DemiBold
        color: root.ink
    }
    Text {
        objectName: "askFieldHelp"
        Layout.fillWidth: true
        visible: root.s.helpText.length > 0
        textFormat: Text.PlainText
        text: root.s.helpText
        wrapMode: Text.Wrap
        font.pixelSize: 13
        color: root.quiet
    }

    TextField {
        id: line
        objectName: "askTextField"
        Layout.fillWidth: true
        visible: root.s.fieldType === AskFieldType.ShortText || root.s.fieldType === AskFieldType.Number
        text: root.s.text
        placeholderText: root.s.placeholder
        inputMethodHints: root.s.fieldType === AskFieldType.Number ? Qt.ImhFormattedNumbersOnly : Qt.ImhNone
        EnterKey.type: root.s.isLast ? Qt.EnterKeyDone : Qt.EnterKeyNext
        font.pixelSize: 15
        color: root.ink
        placeholderTextColor: root.quiet
        background: Rectangle {
            radius: 12
            color: QentTheme.tokens.veil4
            border.width: 1
            border.color: line.activeFocus ? root.accent : QentTheme.tokens.veil14
        }
        onTextEdited: root.card.setText(line.text)
        onAccepted: root.card.submitText()
    }
    TextArea {
        id: area
        objectName: "askTextArea"
        Layout.fillWidth: true
        // Three to four lines tall.
        Layout.preferredHeight: Math.min(Math.max(contentHeight, 3 * 21), 4 * 21) + topPadding + bottomPadding
        visible: root.s.fieldType === AskFieldType.LongText
        text: root.s.text
        placeholderText: root.s.placeholder
        wrapMode: TextEdit.Wrap
        clip: true
        font.pixelSize: 15
        color: root.ink
        placeholderTextColor: root.quiet
        background: Rectangle {
            radius: 12
            color: QentTheme.tokens.veil4
            border.width: 1
            border.color: area.activeFocus ? root.accent : QentTheme.tokens.veil14
        }
        onTextChanged: if (area.activeFocus && area.text !== root.s.text) root.card.setText(area.text)
    }

    Repeater {
        model: root.s.fieldType === AskFieldType.SingleChoice || root.s.fieldType === AskFieldType.MultiChoice ? root.s.choices : []
        delegate: AbstractButton {
            id: option
            required property var modelData
            required property int index
            readonly property bool selected: modelData.selected
            objectName: "askOption-" + index
            Layout.fillWidth: true
            implicitHeight: Math.max(48, optionLabel.implicitHeight + 24)
            Accessible.role: Accessible.Button
            Accessible.name: modelData.label
            Accessible.checked: selected
            background: Rectangle {
                radius: 12
                color: option.selected ? Qt.rgba(root.accent.r, root.accent.g, root.accent.b, 0.14) : QentTheme.tokens.veil3
                border.width: 1
                border.color: option.selected ? root.accent : QentTheme.tokens.veil12b
            }
            contentItem: RowLayout {
                spacing: 10
                Text {
                    id: optionLabel
                    Layout.fillWidth: true
                    leftPadding: 14
                    textFormat: Text.PlainText
                    text: option.modelData.label
                    wrapMode: Text.Wrap
                    font.pixelSize: 15
                    color: root.ink
                }
                Rectangle {
                    Layout.rightMargin: 14
                    width: 20
                    height: 20
                    radius: root.s.fieldType === AskFieldType.MultiChoice ? 5 : 10
                    color: option.selected ? root.accent : "transparent"
                    border.width: option.selected ? 0 : 1.5
                    border.color: QentTheme.tokens.veil35
                    Text {
                        anchors.centerIn: parent
                        visible: option.selected
                        text: "✓"
                        font.pixelSize: 12
                        color: QentTheme.tokens.neutral100
                    }
                }
            }
            onClicked: root.card.chooseOption(modelData.value)
        }
    }

    RowLayout {
        visible: root.s.fieldType === AskFieldType.Boolean
        spacing: 8
        Repeater {
            model: [{ label: "Yes", value: true, key: "yes" }, { label: "No", value: false, key: "no" }]
            delegate: AbstractButton {
                id: chip
                required property var modelData
                readonly property bool selected: root.s.booleanChoice === modelData.key
                objectName: "askChip-" + modelData.key
                implicitHeight: 38
                implicitWidth: implicitContentWidth + 36
                Accessible.name: modelData.label
                Accessible.checked: selected
                background: Rectangle {
                    radius: 19
                    color: chip.selected ? Qt.rgba(root.accent.r, root.accent.g, root.accent.b, 0.22) : "transparent"
                    border.width: 1
                    border.color: chip.selected ? root.accent : QentTheme.tokens.veil18
                }
                contentItem: Text {
                    textFormat: Text.PlainText
                    text: chip.modelData.label
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                    font.pixelSize: 14
                    color: root.ink
                }
                onClicked: root.card.chooseBoolean(modelData.value)
            }
        }
    }

    AskOutlineAction {
        objectName: "askDateButton"
        Layout.fillWidth: true
        visible: root.s.fieldType === AskFieldType.Date
        glyph: "▦"
        text: root.s.dateText
        onClicked: root.dateRequested()
    }

    Repeater {
        model: root.s.fieldType === AskFieldType.Attachment ? root.s.uploads : []
        delegate: AskAttachmentRow {
            required property var modelData
            Layout.fillWidth: true
            item: modelData
            onRetry: root.card.retryUpload(modelData.localPath)
            onRemove: root.card.removeUpload(modelData.localPath)
        }
    }
    AskOutlineAction {
        objectName: "askAddAttachment"
        Layout.fillWidth: true
        visible: root.s.fieldType === AskFieldType.Attachment && root.s.canAddAttachment
        glyph: "⎘"
        text: root.s.addAttachmentText
        onClicked: root.attachmentRequested()
    }

    Text {
        objectName: "askFieldError"
        Layout.fillWidth: true
        visible: root.s.errorText.length > 0
        textFormat: Text.PlainText
        text: root.s.errorText
        wrapMode: Text.Wrap
        font.pixelSize: 13
        color: QentTheme.tokens.red71b
        Accessible.role: Accessible.AlertMessage
        Accessible.name: text
    }

    // The keyboard goes to the text control of the step, when it has one.
    function focusInput() {
        if (line.visible)
            line.forceActiveFocus()
        else if (area.visible)
            area.forceActiveFocus()
    }
    function releaseFocus() {
        line.focus = false
        area.focus = false
    }

    function escaped(text) {
        return text.replace(/&/g, "&amp;").replace(/</g, "&lt;").replace(/>/g, "&gt;")
    }
}
