import QtQuick
import QtQuick.Layouts
import Osvara.Shared

// An empty list: a title, a message and, when both a label and a handler are given, one action.
Item {
    id: root
    objectName: "scheduledTasksEmptyState"

    property string title
    property string message
    property string actionLabel
    // Whether someone handles the action; without one no button shows.
    property bool hasAction: false

    signal actionTriggered()

    implicitWidth: 420
    implicitHeight: column.implicitHeight

    ColumnLayout {
        id: column
        anchors.centerIn: parent
        width: Math.min(420, root.width)
        spacing: 8
        Accessible.name: root.title + ". " + root.message

        Text {
            objectName: "emptyTitle"
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            textFormat: Text.PlainText
            text: root.title
            wrapMode: Text.Wrap
            font.pixelSize: 18
            font.weight: Font.DemiBold
            color: QentTheme.colors.foreground
        }
        Text {
            objectName: "emptyMessage"
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            textFormat: Text.PlainText
            text: root.message
            wrapMode: Text.Wrap
            font.pixelSize: 14
            color: QentTheme.colors.grey1
        }
        AppBtn {
            objectName: "emptyAction"
            Layout.alignment: Qt.AlignHCenter
            visible: root.hasAction && root.actionLabel.length > 0
            implicitWidth: actionText.implicitWidth + 24
            implicitHeight: 34
            semanticLabel: root.actionLabel
            onClicked: root.actionTriggered()
            Text {
                id: actionText
                anchors.centerIn: parent
                textFormat: Text.PlainText
                text: root.actionLabel
                font.pixelSize: 14
                color: QentTheme.colors.primaryAccent
            }
        }
    }
}
