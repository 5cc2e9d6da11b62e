import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Templates as T
import QtQuick.Layouts
import Osvara.Shared

// A column of choices, the current one checked; a row answers its index, dismissing answers
// nothing. At most 340 wide.
AppDialog {
    id: dialog
    objectName: "choiceDialog"

    property var labels: []
    property int current: -1

    signal chosen(int index)

    parent: T.Overlay.overlay
    anchors.centerIn: parent
    modal: true
    width: Math.min(340, (parent ? parent.width : 340) - 48)
    padding: 8
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside

    ColumnLayout {
        width: dialog.availableWidth
        spacing: 0
        Repeater {
            model: dialog.labels
            delegate: AppBtn {
                id: choice
                required property int index
                required property string modelData
                objectName: "choice-" + modelData
                Layout.fillWidth: true
                implicitHeight: 44
                semanticLabel: modelData
                onClicked: {
                    dialog.close()
                    dialog.chosen(choice.index)
                }
                RowLayout {
                    anchors.fill: parent
                    anchors.leftMargin: 12
                    anchors.rightMargin: 12
                    Text {
                        textFormat: Text.PlainText
                        Layout.fillWidth: true
                        text: choice.modelData
                        font.pixelSize: 14
                        color: dialog.tone.text
                    }
                    Text {
                        visible: choice.index === dialog.current
                        text: "\u2713"
                        font.pixelSize: 16
                        color: QentTheme.colors.primaryAccent
                    }
                }
            }
        }
    }
}
