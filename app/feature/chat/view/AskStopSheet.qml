import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Osvara.Shared

// "Stop answering?": keep answering, or stop and discard the answers.
AppPopup {
    id: sheet
    signal discard()
    objectName: "askStopSheet"
    modal: true
    width: Math.min(520, (parent ? parent.width : 520) - 28)
    x: parent ? (parent.width - width) / 2 : 0
    y: parent ? parent.height - height - 14 : 0
    padding: 20
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    background: Rectangle {
        radius: 20
        color: QentTheme.tokens.neutral12c
        border.width: 1
        border.color: QentTheme.tokens.veil8
        OverlayTapBarrier {}
    }
    contentItem: ColumnLayout {
        spacing: 12
        Rectangle {
            Layout.alignment: Qt.AlignHCenter
            width: 36
            height: 4
            radius: 2
            color: QentTheme.tokens.veil25b
        }
        Text {
            Layout.alignment: Qt.AlignHCenter
            text: "⚠"
            font.pixelSize: 24
            color: QentTheme.tokens.orange56
        }
        Text {
            objectName: "askStopTitle"
            Layout.alignment: Qt.AlignHCenter
            text: "Stop answering?"
            font.pixelSize: 17
            font.weight: Font.DemiBold
            color: QentTheme.tokens.neutral94
        }
        Text {
            Layout.fillWidth: true
            text: "This closes the request and discards the answers you entered."
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignHCenter
            font.pixelSize: 14
            color: QentTheme.tokens.neutral64c
        }
        AskOutlineAction {
            objectName: "askKeepAnswering"
            Layout.fillWidth: true
            text: "Keep answering"
            onClicked: sheet.close()
        }
        AbstractButton {
            objectName: "askStopAndDiscard"
            Layout.alignment: Qt.AlignHCenter
            implicitHeight: 36
            implicitWidth: implicitContentWidth + 20
            text: "Stop and discard"
            Accessible.name: text
            contentItem: Text {
                text: "Stop and discard"
                font.pixelSize: 14
                font.weight: Font.Medium
                color: QentTheme.tokens.red71b
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
            }
            onClicked: {
                sheet.close()
                sheet.discard()
            }
        }
    }
}
