import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Templates as T
import QtQuick.Layouts
import Osvara.Shared

// A day, an hour and a minute on three wheels, from today on; the controller moves a moment
// before now to now. Only "Done" answers.
AppDialog {
    id: dialog
    objectName: "dateTimeWheelDialog"

    signal confirmed(int day, int hour, int minute)

    function show(start: var) {
        days.model = start.days
        days.currentIndex = start.day
        hours.currentIndex = start.hour
        minutes.currentIndex = start.minute
        dialog.open()
    }

    parent: T.Overlay.overlay
    anchors.centerIn: parent
    modal: true
    title: "Date and time"
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside

    RowLayout {
        spacing: 8
        Tumbler {
            id: days
            objectName: "dayWheel"
            Layout.preferredWidth: 140
            wrap: false
            delegate: Text {
                textFormat: Text.PlainText
                required property string modelData
                text: modelData
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                color: dialog.tone.text
                font.pixelSize: 16
            }
        }
        Tumbler {
            id: hours
            objectName: "hourWheel"
            model: 24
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
    }
    footer: DialogButtonBox {
        AppDialogButton {
            text: "Cancel"
            onClicked: dialog.close()
        }
        AppDialogButton {
            objectName: "dateTimeDone"
            text: "Done"
            onClicked: {
                dialog.close()
                dialog.confirmed(days.currentIndex, hours.currentIndex, minutes.currentIndex)
            }
        }
    }
}
