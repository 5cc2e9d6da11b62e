pragma ComponentBehavior: Bound
import QtQuick
import Osvara.Chat.Controller
import Osvara.Notifications

// What the chat footer's notification slot holds: the page's handle for the offers (given to the
// page for its offer after onboarding), the permission sheet, and the "Notify me when ready" card
// while the page offers it under a slow answer.
Item {
    id: root
    objectName: "chatResponseOffer"

    required property ChatPageController host
    required property NotificationAccessController controller
    // The chat is the shell's shown destination.
    property bool shown: true

    // The page may be given after the item was made.
    readonly property bool pageOffers: root.host !== null && root.host.slowResponseOffered
    readonly property string workKey: root.host !== null ? root.host.slowResponseKey : ""
    readonly property bool offered: root.pageOffers && action.needed

    implicitWidth: action.implicitWidth
    implicitHeight: root.offered ? action.implicitHeight : 0
    visible: root.offered

    readonly property NotificationViewHandle viewHandle: NotificationViewHandle {
        shown: root.shown
    }

    function register() {
        if (root.host !== null)
            root.host.setNotificationView(root.viewHandle)
    }
    onHostChanged: root.register()
    Component.onCompleted: root.register()
    Component.onDestruction: {
        if (root.host !== null)
            root.host.setNotificationView(null)
    }

    NotificationPermissionSheet {
        handle: root.viewHandle
    }

    NotificationEnableAction {
        id: action
        objectName: "notify-" + root.workKey
        width: root.width
        visible: root.pageOffers && needed
        controller: root.controller
        handle: root.viewHandle
        surfaceId: root.workKey
        source: NotificationAccessController.SlowResponse
        dismissible: true
        onDismissRequested: {
            if (root.host !== null)
                root.host.dismissSlowResponse()
        }
    }
}
