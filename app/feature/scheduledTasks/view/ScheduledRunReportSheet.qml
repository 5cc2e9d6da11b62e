import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Osvara.Chat
import Osvara.Profile
import Osvara.Shared
import Osvara.ScheduledTasks

// One run's report: the task's name, the run's state and time, the report, what to do next and
// the ways on (into the chat, to the setup, to the task), at most 640 wide.
AppPopup {
    id: sheet
    objectName: "scheduledRunReportSheet"

    required property ScheduledRunReport report
    readonly property color errorColor: QentTheme.tokens.red59

    modal: true
    focus: true
    x: parent ? (parent.width - width) / 2 : 0
    y: parent ? (parent.height - height) / 2 : 0
    width: Math.min(640, (parent ? parent.width : 640) - 32)
    height: Math.max(420, Math.min(620, (parent ? parent.height : 760) - 140))
    padding: 0
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside

    Connections {
        target: sheet.report
        function onCloseRequested() { sheet.close() }
    }

    background: Rectangle {
        radius: 22
        color: QentTheme.colors.surfaceBackground
        border.width: 1
        border.color: QentTheme.colors.stroke
    }

    contentItem: Item {
        ScrollView {
            id: scroll
            anchors.fill: parent
            anchors.margins: 24
            anchors.topMargin: 56
            clip: true
            contentWidth: availableWidth

            ColumnLayout {
                width: scroll.availableWidth
                spacing: 14

                Text {
                    objectName: "reportTitle"
                    Layout.fillWidth: true
                    textFormat: Text.PlainText
                    text: sheet.report.title
                    wrapMode: Text.Wrap
                    font.pixelSize: 20
                    font.weight: Font.DemiBold
                    color: QentTheme.colors.foreground
                }
                RowLayout {
                    objectName: "reportStatusLine"
                    spacing: 8
                    Rectangle {
                        width: 7
                        height: 7
                        radius: 3.5
                        color: sheet.report.statusIsError ? sheet.errorColor : QentTheme.colors.grey1
                    }
                    Text {
                        objectName: "reportStatus"
                        textFormat: Text.PlainText
                        text: sheet.report.statusText
                        font.pixelSize: 13
                        color: sheet.report.statusIsError ? sheet.errorColor : QentTheme.colors.grey1
                    }
                }
                MessageMarkdownContent {
                    objectName: "reportMarkdown"
                    Layout.fillWidth: true
                    text: sheet.report.body
                    isStreaming: false
                }
                Rectangle {
                    objectName: "reportNextAction"
                    Layout.fillWidth: true
                    visible: sheet.report.nextAction.length > 0
                    radius: 14
                    color: QentTheme.tokens.red59Alpha16
                    implicitHeight: nextColumn.implicitHeight + 24
                    ColumnLayout {
                        id: nextColumn
                        anchors.fill: parent
                        anchors.margins: 12
                        spacing: 4
                        Text {
                            text: "What to do next"
                            font.pixelSize: 13
                            font.weight: Font.DemiBold
                            color: QentTheme.colors.foreground
                        }
                        Text {
                            objectName: "reportNextActionText"
                            Layout.fillWidth: true
                            textFormat: Text.PlainText
                            text: sheet.report.nextAction
                            wrapMode: Text.Wrap
                            font.pixelSize: 13
                            color: QentTheme.colors.foreground
                        }
                    }
                }
                AppBtn {
                    objectName: "reportContinueInChat"
                    visible: sheet.report.showContinueInChat
                    enabled: !sheet.report.busy
                    implicitWidth: continueText.implicitWidth + 8
                    implicitHeight: 32
                    semanticLabel: "Continue in chat"
                    onClicked: sheet.report.continueInChat()
                    Text {
                        id: continueText
                        anchors.centerIn: parent
                        text: "Continue in chat"
                        font.pixelSize: 14
                        font.underline: true
                        color: QentTheme.colors.primaryAccent
                    }
                }
                AppBtn {
                    objectName: "reportFixSetup"
                    visible: sheet.report.showFixSetup
                    implicitWidth: fixText.implicitWidth + 32
                    implicitHeight: 38
                    semanticLabel: "Fix setup"
                    onClicked: sheet.report.openTask()
                    Rectangle {
                        anchors.fill: parent
                        radius: 19
                        color: QentTheme.colors.secondary
                    }
                    Text {
                        id: fixText
                        anchors.centerIn: parent
                        text: "Fix setup"
                        font.pixelSize: 14
                        color: QentTheme.colors.secondaryContent
                    }
                }
                AppBtn {
                    objectName: "reportTaskDetails"
                    visible: sheet.report.showTaskDetails
                    implicitWidth: detailsRow.implicitWidth + 32
                    implicitHeight: 38
                    semanticLabel: "Task details"
                    onClicked: sheet.report.openTask()
                    Rectangle {
                        anchors.fill: parent
                        radius: 19
                        color: "transparent"
                        border.width: 1
                        border.color: QentTheme.colors.stroke
                    }
                    Row {
                        id: detailsRow
                        anchors.centerIn: parent
                        spacing: 6
                        Image {
                            anchors.verticalCenter: parent.verticalCenter
                            width: 16
                            height: 16
                            sourceSize.width: 32
                            sourceSize.height: 32
                            source: "icons/clock.svg"
                        }
                        Text {
                            text: "Task details"
                            font.pixelSize: 14
                            color: QentTheme.colors.foreground
                        }
                    }
                }
            }
        }
        TopCloseButton {
            anchors.top: parent.top
            anchors.right: parent.right
            anchors.margins: 12
            width: 42
            onTapped: sheet.close()
        }
    }
}
