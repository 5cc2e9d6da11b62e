import QtQuick
import QtQuick.Controls.Basic
import Osvara.Shared

// A load that failed: the message centred and, when a retry is offered, "Retry" under it.
Item {
    id: root
    objectName: "serviceErrorState"

    property string message
    property bool canRetry: true
    signal retry

    Column {
        anchors.centerIn: parent
        width: Math.min(root.width - 40, 420)
        spacing: 14
        Text {
            objectName: "errorMessage"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: root.message
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            color: QentTheme.tokens.neutral81d
            font.pixelSize: 15
        }
        Button {
            objectName: "errorRetry"
            visible: root.canRetry
            anchors.horizontalCenter: parent.horizontalCenter
            text: "Retry"
            onClicked: root.retry()
        }
    }
}
