import QtQuick
import QtQuick.Controls.Basic
import Osvara.Shared

// Shown instead of the application when start-up cannot continue.
Rectangle {
    id: view
    objectName: "startupError"

    property string message: ""

    color: QentTheme.tokens.neutral96b

    Column {
        anchors.centerIn: parent
        width: Math.min(parent.width - 96, 560)
        spacing: 14

        Text {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: "Osvara could not start"
            font.pixelSize: 24
            font.weight: Font.DemiBold
            color: QentTheme.tokens.neutral11
        }
        Text {
            objectName: "startupErrorMessage"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            textFormat: Text.PlainText
            text: view.message
            font.pixelSize: 15
            color: QentTheme.tokens.neutral44
        }
        Button {
            anchors.horizontalCenter: parent.horizontalCenter
            text: "Quit"
            onClicked: Qt.quit()
        }
    }
}
