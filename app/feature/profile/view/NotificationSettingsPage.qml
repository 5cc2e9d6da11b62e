pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import Osvara.Shared
import Osvara.Profile
import Osvara.Profile.Controller

// Push notifications as a whole and promotional offers, in one card. Embedded in the profile sheet
// it is the card alone; as the page of "/notification-settings" it is framed with the title
// "Notifications".
Item {
    id: root
    objectName: "notificationSettingsPage"

    required property NotificationSettingsController controller
    property bool embedded: true
    readonly property notificationSettingsUiState ui: controller.state

    Component.onCompleted: root.controller.viewShown()
    Component.onDestruction: root.controller.viewClosed()

    component PreferenceRow: Item {
        id: row
        property url icon
        property string title: ""
        property string description: ""
        property bool value: false
        property bool busy: false
        property bool switchEnabled: true
        signal changed(bool on)
        implicitHeight: Math.max(56, rowTexts.implicitHeight + 24)
        Image {
            id: rowIcon
            anchors.left: parent.left
            anchors.leftMargin: 16
            anchors.verticalCenter: parent.verticalCenter
            width: 22
            height: 22
            sourceSize.width: 44
            sourceSize.height: 44
            source: row.icon
        }
        Column {
            id: rowTexts
            anchors.left: rowIcon.right
            anchors.leftMargin: 12
            anchors.right: rowEnd.left
            anchors.rightMargin: 12
            anchors.verticalCenter: parent.verticalCenter
            spacing: 3
            Text {
                width: parent.width
                text: row.title
                textFormat: Text.PlainText
                color: QentTheme.tokens.neutral96
                font.pixelSize: 16
            }
            Text {
                objectName: "preferenceDescription"
                width: parent.width
                text: row.description
                textFormat: Text.PlainText
                color: QentTheme.tokens.neutral65
                font.pixelSize: 13
                wrapMode: Text.WordWrap
            }
        }
        Item {
            id: rowEnd
            anchors.right: parent.right
            anchors.rightMargin: 16
            anchors.verticalCenter: parent.verticalCenter
            width: rowSwitch.implicitWidth
            height: rowSwitch.implicitHeight
            OsvaraLoadingIndicator {
                anchors.centerIn: parent
                visible: row.busy
                size: 16
            }
            Switch {
                id: rowSwitch
                objectName: "preferenceSwitch"
                anchors.centerIn: parent
                visible: !row.busy
                enabled: row.switchEnabled
                checked: row.value
                onToggled: {
                    const wanted = checked
                    // The state decides the position.
                    checked = Qt.binding(() => row.value)
                    row.changed(wanted)
                }
            }
        }
    }

    PageShell {
        anchors.fill: parent
        visible: !root.embedded
        title: "Notifications"
        titleBarName: "profilePageBar"
        leadingName: "profilePageBack"
        titleName: "profilePageTitle"

        Item {
            id: framedArea
            anchors.fill: parent
        }
    }

    Item {
        parent: root.embedded ? root : framedArea
        anchors.fill: parent
        anchors.margins: root.embedded ? 0 : 20

        OsvaraLoadingIndicator {
            objectName: "notificationSettingsLoading"
            anchors.centerIn: parent
            visible: root.ui.loading
        }
        Rectangle {
            objectName: "notificationSettingsCard"
            visible: !root.ui.loading
            width: parent.width
            height: cardColumn.implicitHeight
            radius: 14
            color: QentTheme.tokens.neutral11f
            Column {
                id: cardColumn
                width: parent.width
                PreferenceRow {
                    objectName: "pushRow"
                    width: parent.width
                    icon: "icons/bell.svg"
                    title: "Push notifications"
                    description: root.ui.pushDescription
                    value: root.ui.pushOn
                    busy: root.ui.savingPush
                    onChanged: (on) => root.controller.setPushEnabled(on)
                }
                Text {
                    x: 50
                    width: parent.width - 66
                    bottomPadding: 12
                    text: "Includes finished responses, schedules, task results, requests for your input, and important Osvara updates."
                    textFormat: Text.PlainText
                    color: QentTheme.tokens.neutral46
                    font.pixelSize: 12
                    wrapMode: Text.WordWrap
                }
                Rectangle { width: parent.width; height: 1; color: QentTheme.tokens.neutral16i }
                PreferenceRow {
                    objectName: "promotionsRow"
                    width: parent.width
                    icon: "icons/tag.svg"
                    title: "Promotional offers"
                    description: "Optional offers and promotions from Osvara."
                    value: root.ui.promotions
                    busy: root.ui.savingPromotions
                    switchEnabled: !root.ui.savingPush
                    onChanged: (on) => root.controller.setPromotionsEnabled(on)
                }
            }
        }
    }
}
