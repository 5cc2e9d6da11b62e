pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Osvara.Chat
import Osvara.Chat.Controller

// The chat page's footer over the timeline's end, top to bottom: the working indicator, the
// notifications' slot, the approvals that wait, the pinned interactive request and the composer.
// It reads only what the page passes in and asks the page for its dialogs.
ColumnLayout {
    id: footer
    objectName: "chatFooter"

    required property ChatControllerBase controller
    // A scheduled task's conversation: no pinned request and no composer.
    property bool cron: false
    // Whether the page is the shown destination and visible, for the notifications' slot.
    property bool shown: true
    // What lies behind the composer, and where the footer's top stands in it.
    property Item backdrop: null
    property real backdropTop: 0
    readonly property ChatPageController behaviour: controller.page

    signal askRequested
    signal attachRequested
    signal mediaRequested

    height: implicitHeight
    spacing: 0

    // While the assistant works: the working indicator.
    TypingIndicator {
        Layout.fillWidth: true
        Layout.maximumWidth: 940
        Layout.alignment: Qt.AlignHCenter
        Layout.leftMargin: 24
        Layout.rightMargin: 24
        Layout.bottomMargin: footer.behaviour.typing.shown ? 10 : 0
        typing: footer.behaviour.typing
        reducedMotion: footer.behaviour.reducedMotion
    }

    // The notifications' slot: the offer after onboarding and the card under a slow answer,
    // when the application has them.
    Loader {
        id: notificationSlot
        objectName: "notificationSlot"
        Layout.fillWidth: true
        Layout.maximumWidth: 940
        Layout.alignment: Qt.AlignHCenter
        Layout.leftMargin: 24
        Layout.rightMargin: 24
        Layout.bottomMargin: notificationSlot.implicitHeight > 0 ? 8 : 0
        active: footer.behaviour.notificationAccess !== null
        Component.onCompleted: {
            if (notificationSlot.active)
                notificationSlot.setSource(footer.behaviour.notificationSlotSource,
                                           { host: footer.behaviour, controller: footer.behaviour.notificationAccess,
                                             shown: Qt.binding(() => footer.shown) })
        }
    }

    // Approvals that wait for the user.
    Repeater {
        model: footer.behaviour.approvalBanners
        delegate: ApprovalBanner {
            id: banner
            required approvalId
            required sentence
            required countdown
            required expired
            Layout.fillWidth: true
            Layout.maximumWidth: 940
            Layout.alignment: Qt.AlignHCenter
            Layout.leftMargin: 24
            Layout.rightMargin: 24
            Layout.bottomMargin: 8
            onAllow: footer.behaviour.approvalBanners.allow(banner.approvalId)
            onAlwaysAllow: footer.behaviour.approvalBanners.alwaysAllow(banner.approvalId)
            onDecline: footer.behaviour.approvalBanners.decline(banner.approvalId)
        }
    }

    // The active interactive request, 8 px above the composer.
    InteractiveAskPin {
        visible: !footer.cron && footer.controller.interactive.pin.visible
        Layout.fillWidth: true
        Layout.maximumWidth: 940
        Layout.alignment: Qt.AlignHCenter
        Layout.leftMargin: 14
        Layout.rightMargin: 14
        Layout.bottomMargin: 8
        interactive: footer.controller.interactive
        reducedMotion: footer.behaviour.reducedMotion
        onOpenRequested: footer.askRequested()
    }

    // The composer; a scheduled task's conversation has none, and its footer keeps the same space
    // free at the bottom instead.
    MessageInputField {
        visible: !footer.cron
        Layout.fillWidth: true
        Layout.leftMargin: 24
        Layout.rightMargin: 24
        Layout.bottomMargin: 20
        composer: footer.controller.composer
        reducedMotion: footer.behaviour.reducedMotion
        backdrop: footer.backdrop
        backdropOrigin: Qt.point(x, footer.backdropTop + y)
        onAttachRequested: footer.attachRequested()
        onMediaRequested: footer.mediaRequested()
    }
    Item {
        visible: footer.cron
        Layout.preferredHeight: 20
    }
}
