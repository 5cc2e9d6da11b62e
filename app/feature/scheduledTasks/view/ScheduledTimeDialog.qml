import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Templates as T
import QtQuick.Layouts
import Osvara.Shared

// A 12-hour clock on three wheels: hour, minute, AM/PM. Only "Done" answers.
AppDialog {
    id: dialog
    objectName: "timeWheelDialog"

    signal confirmed(int hour, int minute, bool pm)

    function show(start: var) {
        hours.currentIndex = start.hour - 1
        minutes.currentIndex = start.minute
        half.currentIndex = start.pm ? 1 : 0
        dialog.open()
    }

    parent: T.Overlay.overlay
    anchors.centerIn: parent
    modal: true
    title: "Time"
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside

    RowLayout {
        spacing: 8
        Tumbler {
            id: hours
            objectName: "hourWheel"
            model: 12
            delegate: Text {
                textFormat: Text.PlainText
                required property int index
                text: index + 1
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                color: dialog.tone.text
                font.pixelSize: 18
            }
        }
        Tumbler {
            id: minutes
            objectName: "minuteWheel"
            model: 60
            delegate: Text {
                textFormat: Text.PlainText
                required property int index
                text: index < 10 ? "0" + index : index
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                color: dialog.tone.text
                font.pixelSize: 18
            }
        }
        Tumbler {
            id: half
            objectName: "halfWheel"
            model: ["AM", "PM"]
            wrap: false
            delegate: Text {
                textFormat: Text.PlainText
                required property string modelData
                text: modelData
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                color: dialog.tone.text
                font.pixelSize: 18
            }
        }
    }
    footer: DialogButtonBox {
        AppDialogButton {
            text: "Cancel"
            onClicked: dialog.close()
        }
        AppDialogButton {
            objectName: "timeDone"
            text: "Done"
            onClicked: {
                dialog.close()
                dialog.confirmed(hours.currentIndex + 1, minutes.currentIndex, half.currentIndex === 1)
            }
        }
    }
}
