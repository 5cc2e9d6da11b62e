pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Osvara.Shared
import Osvara.Chat
import Osvara.ScheduledTasks

// The task editor's form: title, schedule rows, prompt, advanced options and the save button.
// Every value and decision is the controller's.
Item {
    id: sheet
    objectName: "taskEditorSheet"

    required property ScheduledTaskEditorController editor
    readonly property scheduledTaskEditorState ui: editor.state
    property bool reducedMotion: false

    Connections {
        target: sheet.editor
        function onTextReplaced(text: string, caret: int) {
            promptDocument.setRawText(text)
            prompt.cursorPosition = caret
            prompt.report()
        }
        function onFocusRequested() {
            Qt.callLater(prompt.forceActiveFocus)
        }
    }

    component SectionLabel: Text {
        font.pixelSize: 12
        font.weight: Font.DemiBold
        font.letterSpacing: 0.8
        font.capitalization: Font.AllUppercase
        color: QentTheme.colors.grey1
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 12

        RowLayout {
            Layout.fillWidth: true
            Item {
                implicitWidth: cancelButton.implicitWidth
            }
            Text {
                textFormat: Text.PlainText
                objectName: "editorTitle"
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignHCenter
                text: sheet.ui.title
                font.pixelSize: 17
                font.weight: Font.Bold
                color: QentTheme.colors.foreground
            }
            Button {
                id: cancelButton
                objectName: "editorCancel"
                flat: true
                text: "Cancel"
                onClicked: sheet.editor.cancel()
            }
        }

        ScrollView {
            id: scroll
            Layout.fillWidth: true
            Layout.fillHeight: true
            contentWidth: availableWidth
            clip: true

            ColumnLayout {
                width: scroll.availableWidth
                spacing: 8

                SectionLabel {
                    text: "Title"
                }
                TextField {
                    objectName: "editorName"
                    Layout.fillWidth: true
                    placeholderText: "AI news summary"
                    text: sheet.ui.name
                    onTextEdited: sheet.editor.setName(text)
                }

                SectionLabel {
                    Layout.topMargin: 8
                    text: "Schedule"
                }
                Rectangle {
                    Layout.fillWidth: true
                    implicitHeight: rows.implicitHeight
                    radius: 12
                    color: QentTheme.colors.surfaceBackground
                    border.width: 1
                    border.color: QentTheme.colors.stroke
                    ColumnLayout {
                        id: rows
                        width: parent.width
                        spacing: 0
                        ScheduledEditorRow {
                            objectName: "repeatRow"
                            Layout.fillWidth: true
                            label: "Repeat"
                            value: sheet.ui.repeatLabel
                            onClicked: {
                                repeatDialog.current = sheet.ui.repeat
                                repeatDialog.open()
                            }
                        }
                        Rectangle {
                            Layout.fillWidth: true
                            implicitHeight: 1
                            visible: sheet.ui.showDateTime || sheet.ui.showInterval || sheet.ui.showDay || sheet.ui.showTime
                            color: QentTheme.colors.stroke
                        }
                        ScheduledEditorRow {
                            objectName: "dateTimeRow"
                            Layout.fillWidth: true
                            visible: sheet.ui.showDateTime
                            label: "Date and time"
                            value: sheet.ui.dateTimeText
                            onClicked: dateTimeDialog.show(sheet.editor.dateTimeWheel())
                        }
                        RowLayout {
                            Layout.fillWidth: true
                            Layout.leftMargin: 14
                            Layout.rightMargin: 14
                            visible: sheet.ui.showInterval
                            Text {
                                text: "Every"
                                font.pixelSize: 14
                                color: QentTheme.colors.foreground
                            }
                            TextField {
                                objectName: "intervalField"
                                Layout.fillWidth: true
                                horizontalAlignment: Text.AlignRight
                                inputMethodHints: Qt.ImhDigitsOnly
                                text: sheet.ui.interval
                                background: Item {}
                                onTextEdited: sheet.editor.setInterval(text)
                            }
                            Text {
                                text: "minutes"
                                font.pixelSize: 14
                                color: QentTheme.colors.grey1
                            }
                        }
                        ScheduledEditorRow {
                            objectName: "dayRow"
                            Layout.fillWidth: true
                            visible: sheet.ui.showDay
                            label: "Day"
                            value: sheet.ui.dayText
                            onClicked: {
                                weekdayDialog.current = sheet.ui.weekday - 1
                                weekdayDialog.open()
                            }
                        }
                        Rectangle {
                            Layout.fillWidth: true
                            implicitHeight: 1
                            visible: sheet.ui.showDay
                            color: QentTheme.colors.stroke
                        }
                        ScheduledEditorRow {
                            objectName: "timeRow"
                            Layout.fillWidth: true
                            visible: sheet.ui.showTime
                            label: "Time"
                            value: sheet.ui.timeText
                            onClicked: timeDialog.show(sheet.editor.timeWheel())
                        }
                    }
                }

                SectionLabel {
                    Layout.topMargin: 8
                    text: "Prompt"
                }
                // The prompt: each added agent stands in it as a chip.
                TextArea {
                    id: prompt
                    objectName: "editorPrompt"
                    Layout.fillWidth: true
                    Layout.minimumHeight: 4 * 20 + 16
                    Layout.maximumHeight: 7 * 20 + 16
                    wrapMode: TextEdit.Wrap
                    textFormat: TextEdit.PlainText
                    placeholderText: "What should Osvara do? Type @ to add a Agent."
                    MentionTextDocument {
                        id: promptDocument
                        document: prompt.textDocument
                        composer: sheet.editor
                        dark: prompt.QentTheme.dark
                    }
                    function report() {
                        if (!promptDocument.replacing())
                            sheet.editor.editPrompt(promptDocument.rawText(), prompt.cursorPosition)
                    }
                    onTextChanged: report()
                    onCursorPositionChanged: report()
                    Keys.onPressed: event => {
                        event.accepted = sheet.editor.handlePromptKey(event.key)
                    }
                    Component.onCompleted: promptDocument.setRawText(sheet.editor.promptText)
                }

                Button {
                    id: advancedToggle
                    objectName: "advancedOptions"
                    Layout.topMargin: 4
                    flat: true
                    checkable: true
                    text: (checked ? "\u25BE " : "\u25B8 ") + "Advanced options"
                }
                ColumnLayout {
                    Layout.fillWidth: true
                    visible: advancedToggle.checked
                    ScheduledEditorRow {
                        objectName: "runModeRow"
                        Layout.fillWidth: true
                        label: "Run mode"
                        value: sheet.ui.policyLabel
                        onClicked: {
                            policyDialog.current = sheet.ui.policy
                            policyDialog.open()
                        }
                    }
                    ScheduledEditorRow {
                        objectName: "resultUpdatesRow"
                        Layout.fillWidth: true
                        label: "Result updates"
                        value: sheet.ui.deliveryLabel
                        onClicked: {
                            deliveryDialog.current = sheet.ui.deliveryMode
                            deliveryDialog.open()
                        }
                    }
                }
            }
        }

        Button {
            objectName: "editorSave"
            Layout.fillWidth: true
            highlighted: true
            text: sheet.ui.saveLabel
            onClicked: sheet.editor.save()
        }
    }

    ScheduledMentionPanel {
        editor: sheet.editor
        field: prompt
        reducedMotion: sheet.reducedMotion
    }
    ScheduledChoiceDialog {
        id: repeatDialog
        labels: ["Once", "Daily", "Weekdays", "Weekly", "Custom interval"]
        onChosen: index => sheet.editor.pickRepeat(index)
    }
    ScheduledChoiceDialog {
        id: weekdayDialog
        labels: ["Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday", "Sunday"]
        onChosen: index => sheet.editor.pickWeekday(index + 1)
    }
    ScheduledChoiceDialog {
        id: policyDialog
        labels: ["Run automatically", "Stop at my checkpoint", "Report only"]
        onChosen: index => sheet.editor.setPolicy(index)
    }
    ScheduledChoiceDialog {
        id: deliveryDialog
        labels: ["Smart", "Every run", "Problems only"]
        onChosen: index => sheet.editor.setDeliveryMode(index)
    }
    ScheduledTimeDialog {
        id: timeDialog
        onConfirmed: (hour, minute, pm) => sheet.editor.confirmTime(hour, minute, pm)
    }
    ScheduledDateTimeDialog {
        id: dateTimeDialog
        onConfirmed: (day, hour, minute) => sheet.editor.confirmDateTime(day, hour, minute)
    }
}
