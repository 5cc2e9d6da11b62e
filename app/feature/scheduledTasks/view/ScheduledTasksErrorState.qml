import QtQuick
import QtQuick.Layouts
import Osvara.Shared

// A list that could not load: a warning, the message and "Try again".
Item {
    id: root
    objectName: "scheduledTasksErrorState"

    property string message

    signal retry()

    implicitWidth: 420
    implicitHeight: column.implicitHeight

    ColumnLayout {
        id: column
        anchors.centerIn: parent
        width: Math.min(420, root.width)
        spacing: 10
        Accessible.role: Accessible.AlertMessage
        Accessible.name: root.message

        Image {
            Layout.alignment: Qt.AlignHCenter
            Layout.preferredWidth: 28
            Layout.preferredHeight: 28
            sourceSize.width: 56
            sourceSize.height: 56
            source: "icons/warning.svg"
        }
        Text {
            objectName: "errorMessage"
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            textFormat: Text.PlainText
            text: root.message
            wrapMode: Text.Wrap
            font.pixelSize: 14
            color: QentTheme.colors.foreground
        }
        AppBtn {
            objectName: "errorRetry"
            Layout.alignment: Qt.AlignHCenter
            implicitWidth: retryText.implicitWidth + 32
            implicitHeight: 38
            semanticLabel: "Try again"
            onClicked: root.retry()
            Rectangle {
                anchors.fill: parent
                radius: 19
                color: QentTheme.colors.secondary
            }
            Text {
                id: retryText
                anchors.centerIn: parent
                text: "Try again"
                font.pixelSize: 14
                color: QentTheme.colors.secondaryContent
            }
        }
    }
}
