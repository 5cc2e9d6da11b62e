pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Osvara.Chat
import Osvara.Chat.Controller
import Osvara.Shared

// A message's interactive request in the timeline: a quiet card while it waits, else the receipt,
// which opens the answers that were shared.
Item {
    id: root
    property interactiveAskSurface ask
    readonly property color accent: QentTheme.tokens.violet70
    objectName: "interactiveAskSurface"
    // Opens the answers dialog of a receipt that has answers.
    function openAnswers() {
        if (root.ask.tappable)
            answers.open()
    }
    implicitHeight: ask.pending ? pendingCard.implicitHeight : receipt.implicitHeight

    Rectangle {
        id: pendingCard
        objectName: "interactivePending"
        visible: root.ask.pending
        width: parent.width
        implicitHeight: pendingColumn.implicitHeight + 24
        radius: 16
        color: QentTheme.tokens.veil3
        border.width: 1
        border.color: QentTheme.tokens.veil10b
        Accessible.role: Accessible.StaticText
        Accessible.name: root.ask.accessibleLabel
        ColumnLayout {
            id: pendingColumn
            x: 14
            y: 12
            width: parent.width - 28
            spacing: 4
            Text {
                Layout.fillWidth: true
                textFormat: Text.PlainText
                text: root.ask.title
                elide: Text.ElideRight
                maximumLineCount: 1
                font.pixelSize: 14
                font.weight: Font.DemiBold
                color: QentTheme.colors.foreground
            }
            Text {
                Layout.fillWidth: true
                visible: root.ask.body.length > 0
                textFormat: Text.PlainText
                text: root.ask.body
                wrapMode: Text.Wrap
                maximumLineCount: 2
                elide: Text.ElideRight
                font.pixelSize: 13
                color: QentTheme.colors.grey1
            }
        }
    }

    Rectangle {
        id: receipt
        objectName: "interactiveReceipt"
        visible: !root.ask.pending
        width: parent.width
        implicitHeight: receiptRow.implicitHeight + 20
        radius: 16
        color: QentTheme.tokens.veil3
        border.width: 1
        border.color: QentTheme.tokens.veil10b
        RowLayout {
            id: receiptRow
            x: 14
            y: 10
            width: parent.width - 28
            spacing: 10
            Rectangle {
                width: 20
                height: 20
                radius: 10
                color: root.ask.answered ? root.accent : "transparent"
                border.width: root.ask.answered ? 0 : 1.5
                border.color: QentTheme.colors.grey1
                Text {
                    anchors.centerIn: parent
                    textFormat: Text.PlainText
                    text: root.ask.answered ? "✓" : "−"
                    font.pixelSize: 12
                    color: root.ask.answered ? QentTheme.tokens.neutral100 : QentTheme.colors.grey1
                }
            }
            Text {
                Layout.fillWidth: true
                textFormat: Text.PlainText
                text: root.ask.title
                elide: Text.ElideRight
                maximumLineCount: 1
                font.pixelSize: 14
                font.weight: Font.Medium
                color: QentTheme.colors.foreground
            }
            Text {
                objectName: "interactiveReceiptStatus"
                textFormat: Text.PlainText
                text: root.ask.statusText
                font.pixelSize: 13
                color: QentTheme.colors.grey1
            }
            Text {
                visible: root.ask.tappable
                text: "˄"
                font.pixelSize: 13
                color: QentTheme.colors.grey1
            }
        }
        MouseArea {
            objectName: "interactiveReceiptArea"
            anchors.fill: parent
            enabled: root.ask.tappable
            cursorShape: enabled ? Qt.PointingHandCursor : Qt.ArrowCursor
            onClicked: root.openAnswers()
        }
    }

    AppPopup {
        id: answers
        objectName: "interactiveAnswers"
        parent: root.Window.window ? root.Window.window.contentItem : root
        modal: true
        width: Math.min(600, (parent ? parent.width : 600) - 28)
        height: Math.min(implicitHeight, (parent ? parent.height : 800) * 0.78)
        x: parent ? (parent.width - width) / 2 : 0
        y: parent ? (parent.height - height) / 2 : 0
        padding: 18
        background: Rectangle {
            radius: 20
            color: QentTheme.tokens.neutral9c
            border.width: 1
            border.color: QentTheme.tokens.veil8
            OverlayTapBarrier {}
        }
        contentItem: Flickable {
            implicitHeight: answersColumn.implicitHeight
            contentHeight: answersColumn.implicitHeight
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            ColumnLayout {
                id: answersColumn
                width: parent.width
                spacing: 14
                RowLayout {
                    Layout.fillWidth: true
                    spacing: 12
                    Image {
                        Layout.preferredWidth: 34
                        Layout.preferredHeight: 34
                        source: AppTheme.asset("assets/images/pngs/mascot_face.png")
                        sourceSize.width: 68
                        fillMode: Image.PreserveAspectFit
                    }
                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: 2
                        Text {
                            Layout.fillWidth: true
                            textFormat: Text.PlainText
                            text: root.ask.title
                            elide: Text.ElideRight
                            maximumLineCount: 1
                            font.pixelSize: 16
                            font.weight: Font.DemiBold
                            color: QentTheme.tokens.neutral94
                        }
                        Text {
                            objectName: "interactiveAnswersTitle"
                            textFormat: Text.PlainText
                            text: root.ask.answersTitle
                            font.pixelSize: 13
                            color: QentTheme.tokens.neutral64c
                        }
                    }
                    AskStepButton {
                        text: "Close"
                        glyph: "×"
                        onClicked: answers.close()
                    }
                }
                Repeater {
                    model: root.ask.answers
                    delegate: ColumnLayout {
                        required property var modelData
                        required property int index
                        objectName: "interactiveAnswer-" + index
                        Layout.fillWidth: true
                        spacing: 3
                        Text {
                            Layout.fillWidth: true
                            textFormat: Text.PlainText
                            text: parent.modelData.label
                            wrapMode: Text.Wrap
                            font.pixelSize: 13
                            color: QentTheme.tokens.neutral64c
                        }
                        Text {
                            objectName: "interactiveAnswerValue"
                            Layout.fillWidth: true
                            textFormat: Text.PlainText
                            text: parent.modelData.value
                            wrapMode: Text.Wrap
                            font.pixelSize: 15
                            color: QentTheme.tokens.neutral94
                        }
                    }
                }
            }
        }
    }
}
