import QtQuick
import QtQuick.Controls.Basic

ApplicationWindow {
    width: 1280
    height: 820
    visible: true
    title: "Bare"
    color: "#111111"

    Column {
        anchors.centerIn: parent
        spacing: 16
        width: 360

        Label {
            text: "Sign in"
            color: "#F5F5F5"
            font.pixelSize: 28
            font.bold: true
        }
        TextField {
            width: parent.width
            placeholderText: "E-mail address"
            focus: true
        }
        Button {
            width: parent.width
            text: "Continue"
        }
    }
}
