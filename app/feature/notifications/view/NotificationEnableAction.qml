pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import Osvara.Notifications
import Osvara.Shared

// The enable action a chat page places under a slow answer (the response prompt) and the task
// list under each task (a row with the action's label and, when dismissible, a close button). It
// shows only while the controller says something needs doing, asks for a refresh once placed and
// reports itself shown once.
Item {
    id: root
    objectName: "notificationEnableAction"

    required property NotificationAccessController controller
    required property NotificationViewHandle handle
    required property string surfaceId
    property int source: NotificationAccessController.Schedule
    property bool dismissible: false

    signal dismissRequested()

    readonly property bool slow: source === NotificationAccessController.SlowResponse
    readonly property bool needed: slow ? controller.state.slowResponseVisible : controller.state.scheduleVisible
    readonly property bool busy: controller.state.busySurface
                                 === controller.surfaceKey(source, surfaceId)

    visible: needed
    implicitWidth: visible ? (slow ? prompt.implicitWidth : row.implicitWidth) : 0
    implicitHeight: visible ? (slow ? prompt.implicitHeight : row.implicitHeight) : 0

    function reportShown() {
        if (root.visible && root.handle.shown)
            root.controller.recordShown(root.source, root.surfaceId)
    }
    Component.onCompleted: Qt.callLater(root.controller.refresh)
    onVisibleChanged: Qt.callLater(root.reportShown)

    NotificationResponsePrompt {
        id: prompt
        visible: root.slow
        width: root.width
        label: root.controller.state.slowResponseLabel
        accessibleName: root.controller.state.slowResponseAccessibleName
        busy: root.busy
        dismissible: root.dismissible
        onEnableRequested: root.controller.enable(root.handle, root.source, root.surfaceId)
        onDismissRequested: root.dismissRequested()
    }

    Row {
        id: row
        visible: !root.slow
        spacing: 4
        Button {
            id: action
            objectName: "notificationActionButton"
            enabled: !root.busy
            text: root.controller.state.scheduleLabel
            onClicked: root.controller.enable(root.handle, root.source, root.surfaceId)
            contentItem: Text {
                textFormat: Text.PlainText
                text: action.text
                color: action.enabled ? QentTheme.tokens.blue53 : QentTheme.tokens.blue77b
                font.pixelSize: 14
                font.bold: true
                verticalAlignment: Text.AlignVCenter
            }
            background: Item {}
        }
        Button {
            id: close
            objectName: "notificationActionClose"
            visible: root.dismissible
            width: 32
            height: 32
            hoverEnabled: true
            ToolTip.visible: hovered
            ToolTip.text: "Dismiss notification suggestion"
            Accessible.name: "Dismiss notification suggestion"
            onClicked: root.dismissRequested()
            contentItem: Image {
                source: "icons/close.svg"
                sourceSize: Qt.size(18, 18)
                fillMode: Image.Pad
            }
            background: Item {}
        }
    }
}
