pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Window
import Osvara.Shared
import Osvara.Profile
import Osvara.Profile.Controller

// The settings dialog's surface: who is signed in, the streak, the balance and the version on the
// left; the overview or one embedded page on the right, cross-fading on every change of pane.
Rectangle {
    id: root
    objectName: "desktopProfileSurface"

    required property ProfileSheetController controller
    readonly property profileSheetUiState ui: controller.state

    signal closeRequested()

    implicitWidth: 760
    implicitHeight: root.controller.heightFor(Window.height)
    radius: 18
    color: QentTheme.tokens.neutral8e
    border.width: 1
    border.color: QentTheme.tokens.neutral18b

    Component.onCompleted: root.controller.opened()
    Component.onDestruction: root.controller.closed()

    Connections {
        target: root.controller
        function onDeleteConfirmationRequested() {
            deleteConfirm.open()
        }
        function onCloseRequested() {
            root.closeRequested()
        }
    }

    // Header: title, caption and the close button.
    Item {
        id: header
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        height: 76

        Column {
            anchors.left: parent.left
            anchors.leftMargin: 24
            anchors.verticalCenter: parent.verticalCenter
            spacing: 4
            Text {
                objectName: "profileSheetTitle"
                text: "Profile & settings"
                textFormat: Text.PlainText
                color: QentTheme.tokens.neutral96
                font.pixelSize: 20
                font.weight: Font.DemiBold
            }
            Text {
                text: "Manage your Osvara workspace and account."
                textFormat: Text.PlainText
                color: QentTheme.tokens.neutral65
                font.pixelSize: 13
            }
        }
        TopCloseButton {
            objectName: "profileSheetClose"
            anchors.right: parent.right
            anchors.rightMargin: 16
            anchors.verticalCenter: parent.verticalCenter
            width: 42
            onTapped: root.closeRequested()
        }
    }
    Rectangle {
        id: headerDivider
        anchors.top: header.bottom
        width: parent.width
        height: 1
        color: QentTheme.tokens.neutral16i
    }

    // Left column.
    Item {
        id: leftColumn
        anchors.left: parent.left
        anchors.top: headerDivider.bottom
        anchors.bottom: parent.bottom
        width: 280

        Column {
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.top: parent.top
            anchors.margins: 20
            spacing: 16

            ProfileHeader {
                width: parent.width
                user: root.controller.profile.state.user
            }
            AppBtn {
                objectName: "profileStreakLink"
                visible: root.ui.streakVisible
                width: parent.width
                height: 40
                borderRadius: 20
                semanticLabel: root.ui.streakAccessibleName
                onClicked: root.controller.openJourney()
                Rectangle {
                    anchors.fill: parent
                    radius: 20
                    color: QentTheme.tokens.neutral11f
                    Image {
                        id: flame
                        anchors.left: parent.left
                        anchors.leftMargin: 12
                        anchors.verticalCenter: parent.verticalCenter
                        width: 20
                        height: 20
                        sourceSize.width: 40
                        sourceSize.height: 40
                        source: "icons/flame.svg"
                    }
                    Text {
                        objectName: "profileStreakLabel"
                        anchors.left: flame.right
                        anchors.leftMargin: 8
                        anchors.right: streakChevron.left
                        anchors.rightMargin: 6
                        anchors.verticalCenter: parent.verticalCenter
                        text: root.ui.streakLabel
                        textFormat: Text.PlainText
                        color: QentTheme.tokens.neutral96
                        font.pixelSize: 14
                        elide: Text.ElideRight
                        maximumLineCount: 1
                    }
                    Image {
                        id: streakChevron
                        anchors.right: parent.right
                        anchors.rightMargin: 10
                        anchors.verticalCenter: parent.verticalCenter
                        width: 14
                        height: 14
                        sourceSize.width: 28
                        sourceSize.height: 28
                        source: "icons/chevron-right.svg"
                    }
                }
            }
            CreditsCard {
                width: parent.width
                balance: root.controller.balance
            }
        }
        Text {
            objectName: "profileVersionLine"
            anchors.left: parent.left
            anchors.leftMargin: 20
            anchors.bottom: parent.bottom
            anchors.bottomMargin: 16
            text: root.ui.versionLine
            textFormat: Text.PlainText
            color: QentTheme.tokens.neutral46
            font.pixelSize: 12
        }
    }
    Rectangle {
        id: columnDivider
        anchors.left: leftColumn.right
        anchors.top: headerDivider.bottom
        anchors.bottom: parent.bottom
        width: 1
        color: QentTheme.tokens.neutral16i
    }

    // Pane area: each pane is built while it shows and fades in or out.
    Item {
        id: paneArea
        anchors.left: columnDivider.right
        anchors.right: parent.right
        anchors.top: headerDivider.bottom
        anchors.bottom: parent.bottom
        anchors.margins: 20
        clip: true

        Item {
            id: overviewSlot
            readonly property bool current: root.ui.pane === ProfileSheetPane.Overview
            anchors.fill: parent
            opacity: current ? 1 : 0
            visible: opacity > 0
            Flickable {
                objectName: "profileOverview"
                anchors.fill: parent
                contentHeight: overviewColumn.implicitHeight
                boundsBehavior: Flickable.StopAtBounds
                clip: true
                Column {
                    id: overviewColumn
                    width: parent.width
                    spacing: 10

                    Text {
                        text: "Workspace"
                        textFormat: Text.PlainText
                        color: QentTheme.tokens.neutral65
                        font.pixelSize: 13
                        font.weight: Font.DemiBold
                    }
                    Rectangle {
                        width: parent.width
                        height: workspaceRows.implicitHeight
                        radius: 14
                        color: QentTheme.tokens.neutral11f
                        Column {
                            id: workspaceRows
                            width: parent.width
                            MenuRow {
                                objectName: "profileMenuAccount"
                                x: 16
                                width: parent.width - 32
                                icon: "icons/person.svg"
                                title: "Account"
                                onClicked: root.controller.showPane(ProfileSheetPane.Account)
                            }
                            Rectangle { width: parent.width; height: 1; color: QentTheme.tokens.neutral16i }
                            MenuRow {
                                objectName: "profileMenuNotifications"
                                x: 16
                                width: parent.width - 32
                                icon: "icons/bell.svg"
                                title: "Notifications"
                                onClicked: root.controller.showPane(ProfileSheetPane.Notifications)
                            }
                            Rectangle { width: parent.width; height: 1; color: QentTheme.tokens.neutral16i }
                            MenuRow {
                                objectName: "profileMenuDevices"
                                x: 16
                                width: parent.width - 32
                                icon: "icons/laptop.svg"
                                title: "Devices & sessions"
                                onClicked: root.controller.showPane(ProfileSheetPane.Devices)
                            }
                        }
                    }
                    Item { width: 1; height: 8 }
                    Text {
                        text: "Privacy & support"
                        textFormat: Text.PlainText
                        color: QentTheme.tokens.neutral65
                        font.pixelSize: 13
                        font.weight: Font.DemiBold
                    }
                    Rectangle {
                        width: parent.width
                        height: privacyRows.implicitHeight
                        radius: 14
                        color: QentTheme.tokens.neutral11f
                        Column {
                            id: privacyRows
                            width: parent.width
                            Item {
                                objectName: "biometricRow"
                                x: 16
                                width: parent.width - 32
                                height: 46
                                Image {
                                    id: lockIcon
                                    anchors.left: parent.left
                                    anchors.verticalCenter: parent.verticalCenter
                                    width: 22
                                    height: 22
                                    sourceSize.width: 44
                                    sourceSize.height: 44
                                    source: "icons/lock.svg"
                                }
                                Text {
                                    anchors.left: lockIcon.right
                                    anchors.leftMargin: 12
                                    anchors.verticalCenter: parent.verticalCenter
                                    text: "Biometric lock"
                                    textFormat: Text.PlainText
                                    color: QentTheme.tokens.neutral96
                                    font.pixelSize: 17
                                }
                                OsvaraLoadingIndicator {
                                    objectName: "biometricSpinner"
                                    anchors.right: parent.right
                                    anchors.verticalCenter: parent.verticalCenter
                                    visible: root.ui.biometricLoading
                                    size: 16
                                }
                                Switch {
                                    objectName: "biometricSwitch"
                                    anchors.right: parent.right
                                    anchors.verticalCenter: parent.verticalCenter
                                    visible: !root.ui.biometricLoading
                                    enabled: root.ui.biometricSwitchActive
                                    checked: root.ui.biometricEnabled
                                    onToggled: {
                                        const wanted = checked
                                        // The state decides the position; the request may be refused.
                                        checked = Qt.binding(() => root.ui.biometricEnabled)
                                        root.controller.toggleBiometricLock(wanted)
                                    }
                                }
                            }
                            Rectangle { width: parent.width; height: 1; color: QentTheme.tokens.neutral16i }
                            MenuRow {
                                objectName: "profileMenuSupport"
                                x: 16
                                width: parent.width - 32
                                icon: "icons/help-circle.svg"
                                title: "Contact support"
                                onClicked: root.controller.showPane(ProfileSheetPane.Support)
                            }
                        }
                    }
                }
            }
            Behavior on opacity {
                NumberAnimation {
                    duration: root.controller.paneFadeMs
                    easing.type: overviewSlot.current ? Easing.OutCubic : Easing.InCubic
                }
            }
        }
        Item {
            id: accountSlot
            readonly property bool current: root.ui.pane === ProfileSheetPane.Account
            anchors.fill: parent
            opacity: current ? 1 : 0
            visible: opacity > 0
            DetailPane {
                anchors.fill: parent
                title: root.controller.paneTitle(ProfileSheetPane.Account)
                subtitle: root.controller.paneSubtitle(ProfileSheetPane.Account)
                onBackRequested: root.controller.showPane(ProfileSheetPane.Overview)
                AccountPage {
                    anchors.fill: parent
                    controller: root.controller.profile
                    args: root.controller.accountArgs
                    embedded: true
                    loggingOut: root.ui.loggingOut
                }
            }
            Behavior on opacity {
                NumberAnimation {
                    duration: root.controller.paneFadeMs
                    easing.type: accountSlot.current ? Easing.OutCubic : Easing.InCubic
                }
            }
        }
        Item {
            id: notificationsSlot
            readonly property bool current: root.ui.pane === ProfileSheetPane.Notifications
            anchors.fill: parent
            opacity: current ? 1 : 0
            visible: opacity > 0
            DetailPane {
                anchors.fill: parent
                title: root.controller.paneTitle(ProfileSheetPane.Notifications)
                subtitle: root.controller.paneSubtitle(ProfileSheetPane.Notifications)
                onBackRequested: root.controller.showPane(ProfileSheetPane.Overview)
                Loader {
                    id: notificationsLoader
                    anchors.fill: parent
                    // Built each time the pane shows, so the page loads afresh.
                    function sync() {
                        if (notificationsSlot.visible && root.controller.notifications !== null) {
                            if (!item)
                                setSource("NotificationSettingsPage.qml", {controller: root.controller.notifications, embedded: true})
                        } else {
                            source = ""
                        }
                    }
                    Component.onCompleted: sync()
                    Connections {
                        target: notificationsSlot
                        function onVisibleChanged() {
                            notificationsLoader.sync()
                        }
                    }
                }
            }
            Behavior on opacity {
                NumberAnimation {
                    duration: root.controller.paneFadeMs
                    easing.type: notificationsSlot.current ? Easing.OutCubic : Easing.InCubic
                }
            }
        }
        Item {
            id: devicesSlot
            readonly property bool current: root.ui.pane === ProfileSheetPane.Devices
            anchors.fill: parent
            opacity: current ? 1 : 0
            visible: opacity > 0
            DetailPane {
                anchors.fill: parent
                title: root.controller.paneTitle(ProfileSheetPane.Devices)
                subtitle: root.controller.paneSubtitle(ProfileSheetPane.Devices)
                onBackRequested: root.controller.showPane(ProfileSheetPane.Overview)
                Loader {
                    id: devicesLoader
                    anchors.fill: parent
                    // Built each time the pane shows, so the page loads afresh.
                    function sync() {
                        if (devicesSlot.visible && root.controller.devices !== null) {
                            if (!item)
                                setSource("DeviceSessionsPage.qml", {controller: root.controller.devices, embedded: true})
                        } else {
                            source = ""
                        }
                    }
                    Component.onCompleted: sync()
                    Connections {
                        target: devicesSlot
                        function onVisibleChanged() {
                            devicesLoader.sync()
                        }
                    }
                }
            }
            Behavior on opacity {
                NumberAnimation {
                    duration: root.controller.paneFadeMs
                    easing.type: devicesSlot.current ? Easing.OutCubic : Easing.InCubic
                }
            }
        }
        Item {
            id: supportSlot
            readonly property bool current: root.ui.pane === ProfileSheetPane.Support
            anchors.fill: parent
            opacity: current ? 1 : 0
            visible: opacity > 0
            DetailPane {
                anchors.fill: parent
                title: root.controller.paneTitle(ProfileSheetPane.Support)
                subtitle: root.controller.paneSubtitle(ProfileSheetPane.Support)
                onBackRequested: root.controller.showPane(ProfileSheetPane.Overview)
                ContactSupportPage {
                    anchors.fill: parent
                    embedded: true
                }
            }
            Behavior on opacity {
                NumberAnimation {
                    duration: root.controller.paneFadeMs
                    easing.type: supportSlot.current ? Easing.OutCubic : Easing.InCubic
                }
            }
        }
    }


    // A pane's frame: the back button, the heading and the page below them.
    component DetailPane: Item {
        id: frame
        property string title: ""
        property string subtitle: ""
        default property alias content: body.data
        signal backRequested()
        AppBtn {
            id: back
            objectName: "desktopProfilePaneBack"
            anchors.left: parent.left
            anchors.top: parent.top
            width: 32
            height: 32
            semanticLabel: "Back to settings"
            onClicked: frame.backRequested()
            HoverHandler {
                id: backHover
            }
            AppToolTip {
                visible: backHover.hovered
                text: "Back to settings"
            }
            Image {
                anchors.centerIn: parent
                width: 20
                height: 20
                sourceSize.width: 40
                sourceSize.height: 40
                source: "icons/chevron-left.svg"
            }
        }
        Column {
            id: heading
            anchors.left: back.right
            anchors.leftMargin: 10
            anchors.right: parent.right
            anchors.top: parent.top
            spacing: 2
            Text {
                objectName: "profilePaneTitle"
                text: frame.title
                textFormat: Text.PlainText
                color: QentTheme.tokens.neutral96
                font.pixelSize: 18
                font.weight: Font.DemiBold
            }
            Text {
                objectName: "profilePaneSubtitle"
                text: frame.subtitle
                textFormat: Text.PlainText
                color: QentTheme.tokens.neutral65
                font.pixelSize: 13
            }
        }
        Item {
            id: body
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.top: heading.bottom
            anchors.topMargin: 16
            anchors.bottom: parent.bottom
        }
    }

    // The deletion's confirmation: a card at the bottom; only "Delete" confirms.
    Dialog {
        id: deleteConfirm
        objectName: "deleteAccountConfirm"
        modal: true
        x: (parent.width - width) / 2
        y: parent.height - height - 24
        width: Math.min(420, parent.width - 32)
        padding: 20
        property bool answered: false
        onAboutToShow: answered = false
        onClosed: {
            if (!answered)
                root.controller.deleteAccountConfirmed(false)
        }
        background: Rectangle {
            radius: 16
            color: QentTheme.tokens.neutral11f
            border.width: 1
            border.color: QentTheme.tokens.neutral18b
        }
        contentItem: Column {
            spacing: 12
            Text {
                objectName: "deleteAccountConfirmTitle"
                text: "Delete account?"
                textFormat: Text.PlainText
                color: QentTheme.tokens.neutral96
                font.pixelSize: 18
                font.weight: Font.DemiBold
            }
            Text {
                width: parent.width
                wrapMode: Text.WordWrap
                text: "This permanently removes your account and cannot be undone."
                textFormat: Text.PlainText
                color: QentTheme.tokens.neutral65
                font.pixelSize: 14
            }
            Row {
                spacing: 12
                width: parent.width
                Repeater {
                    model: [{name: "deleteAccountCancel", label: "Cancel", confirm: false},
                            {name: "deleteAccountDelete", label: "Delete", confirm: true}]
                    delegate: AppBtn {
                        id: choice
                        required property var modelData
                        objectName: modelData.name
                        width: (deleteConfirm.availableWidth - 12) / 2
                        height: 40
                        semanticLabel: modelData.label
                        onClicked: {
                            deleteConfirm.answered = true
                            deleteConfirm.close()
                            root.controller.deleteAccountConfirmed(choice.modelData.confirm)
                        }
                        Rectangle {
                            anchors.fill: parent
                            radius: 10
                            color: choice.modelData.confirm ? QentTheme.tokens.red51 : QentTheme.tokens.neutral16h
                            Text {
                                anchors.centerIn: parent
                                text: choice.modelData.label
                                textFormat: Text.PlainText
                                color: QentTheme.tokens.neutral100
                                font.pixelSize: 14
                                font.weight: Font.DemiBold
                            }
                        }
                    }
                }
            }
        }
    }
}
