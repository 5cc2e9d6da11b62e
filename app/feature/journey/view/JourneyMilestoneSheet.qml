pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Osvara.Shared
import Osvara.Journey

// The celebration of a streak milestone: the rising flame, the number of consecutive days and the
// seven days that led to it, shared as a picture through a small dialog of ours.
Item {
    id: sheet
    objectName: "journey-milestone-sheet"

    required property JourneyMilestoneSheetController controller
    signal closeRequested()

    implicitWidth: 400
    implicitHeight: layout.implicitHeight

    // 0 to 1 over 480 ms, once; still at 1 with reduced motion.
    property real motion: sheet.controller.reduceMotion ? 1 : 0
    readonly property real eased: 1 - Math.pow(1 - sheet.motion, 3)
    NumberAnimation on motion {
        running: !sheet.controller.reduceMotion
        from: 0
        to: 1
        duration: 480
    }

    ColumnLayout {
        id: layout
        width: parent.width
        spacing: 16

        Rectangle {
            id: card
            objectName: "journey-celebration-card"
            Layout.fillWidth: true
            implicitHeight: cardColumn.implicitHeight + 48
            radius: 24
            color: QentTheme.tokens.neutral12j
            border.width: 1
            border.color: QentTheme.tokens.neutral26b
            ColumnLayout {
                id: cardColumn
                anchors.fill: parent
                anchors.margins: 24
                spacing: 12
                Item {
                    Layout.alignment: Qt.AlignHCenter
                    implicitWidth: 126
                    implicitHeight: 126
                    JourneyFire {
                        dark: QentTheme.dark
                        objectName: "journey-milestone-flame"
                        width: 112
                        height: 112
                        anchors.horizontalCenter: parent.horizontalCenter
                        y: 7 + 10 * (1 - sheet.eased)
                        opacity: sheet.eased
                        scale: 0.9 + 0.1 * sheet.eased
                    }
                }
                Text {
                    Layout.fillWidth: true
                    horizontalAlignment: Text.AlignHCenter
                    textFormat: Text.PlainText
                    text: sheet.controller.title
                    color: QentTheme.tokens.neutral97b
                    font.pixelSize: 25
                    font.weight: Font.DemiBold
                }
                Text {
                    Layout.fillWidth: true
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.WordWrap
                    text: "You showed up again. Keep moving toward what matters to you."
                    color: QentTheme.tokens.neutral75
                    font.pixelSize: 14
                }
                RowLayout {
                    Layout.fillWidth: true
                    visible: sheet.controller.dayLabels.length > 0
                    Repeater {
                        model: sheet.controller.dayLabels.length
                        delegate: ColumnLayout {
                            id: dayColumn
                            required property int index
                            Layout.fillWidth: true
                            Accessible.role: Accessible.StaticText
                            Accessible.name: sheet.controller.dayLabels[index]
                            Text {
                                Layout.alignment: Qt.AlignHCenter
                                textFormat: Text.PlainText
                                text: sheet.controller.dayInitials[dayColumn.index]
                                color: QentTheme.tokens.neutral75
                                font.pixelSize: 11
                            }
                            JourneyFire {
                                dark: QentTheme.dark
                                Layout.alignment: Qt.AlignHCenter
                                Layout.preferredWidth: 26
                                Layout.preferredHeight: 26
                            }
                        }
                    }
                }
                Text {
                    Layout.alignment: Qt.AlignHCenter
                    text: "OSVARA"
                    color: QentTheme.tokens.neutral57b
                    font.pixelSize: 10
                    font.letterSpacing: 3
                }
            }
        }
        JourneyButton {
            objectName: "journey-share-button"
            Layout.fillWidth: true
            text: "Share this moment"
            enabled: !sheet.controller.sharing
            onClicked: sheet.controller.share(card)
        }
        Button {
            objectName: "journey-not-now"
            Layout.alignment: Qt.AlignHCenter
            flat: true
            text: "Not now"
            onClicked: sheet.closeRequested()
        }
        Text {
            objectName: "journey-share-error"
            Layout.alignment: Qt.AlignHCenter
            visible: text.length > 0
            textFormat: Text.PlainText
            text: sheet.controller.error
            color: QentTheme.tokens.red75
            font.pixelSize: 13
        }
    }

    // Our share dialog, at the sheet's own rectangle.
    Rectangle {
        objectName: "journey-share-dialog"
        anchors.fill: parent
        visible: sheet.controller.shareDialogOpen
        radius: 24
        color: QentTheme.tokens.neutral12j
        border.width: 1
        border.color: QentTheme.tokens.neutral26b
        ColumnLayout {
            anchors.centerIn: parent
            width: parent.width - 48
            spacing: 12
            Text {
                Layout.fillWidth: true
                text: "Share this moment"
                color: QentTheme.tokens.neutral97b
                font.pixelSize: 18
                font.weight: Font.DemiBold
            }
            JourneyButton {
                Layout.fillWidth: true
                text: "Copy image"
                onClicked: sheet.controller.copyImage()
            }
            JourneyButton {
                Layout.fillWidth: true
                text: "Save a copy…"
                onClicked: sheet.controller.saveCopy()
            }
            Text {
                Layout.fillWidth: true
                visible: text.length > 0
                textFormat: Text.PlainText
                text: sheet.controller.shareNotice
                color: QentTheme.tokens.neutral75
            }
            Button {
                Layout.alignment: Qt.AlignHCenter
                flat: true
                text: "Done"
                onClicked: sheet.controller.closeShareDialog()
            }
        }
    }
}
