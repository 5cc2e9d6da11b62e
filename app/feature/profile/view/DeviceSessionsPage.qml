pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import Osvara.Shared
import Osvara.Profile
import Osvara.Profile.Controller

// Where the account is signed in, one card per session, each with its sign-out action. Embedded in
// the profile sheet it is the caption and list alone; as the page of "/devices-sessions" it is
// framed with the title "Devices & Sessions".
Item {
    id: root
    objectName: "deviceSessionsPage"

    required property DeviceSessionsController controller
    property bool embedded: true
    readonly property deviceSessionsUiState ui: controller.state

    Component.onCompleted: root.controller.viewShown()
    Component.onDestruction: root.controller.viewClosed()

    Connections {
        target: root.controller
        function onRevokeConfirmationRequested(sessionId: string, current: bool) {
            confirm.sessionId = sessionId
            confirm.current = current
            confirm.open()
        }
    }

    PageShell {
        anchors.fill: parent
        visible: !root.embedded
        title: "Devices & Sessions"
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

        Text {
            id: caption
            objectName: "deviceSessionsCaption"
            text: "Signed-in devices"
            textFormat: Text.PlainText
            color: QentTheme.tokens.neutral65
            font.pixelSize: 13
            font.weight: Font.DemiBold
        }

        Item {
            anchors.top: caption.bottom
            anchors.topMargin: 10
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom

            OsvaraLoadingIndicator {
                objectName: "deviceSessionsLoading"
                anchors.centerIn: parent
                visible: root.ui.loading
                size: 40
            }
            Column {
                objectName: "deviceSessionsError"
                anchors.centerIn: parent
                visible: !root.ui.loading && root.ui.errorText.length > 0
                spacing: 12
                Image {
                    anchors.horizontalCenter: parent.horizontalCenter
                    width: 32
                    height: 32
                    sourceSize.width: 64
                    sourceSize.height: 64
                    source: "icons/warning.svg"
                }
                Text {
                    objectName: "deviceSessionsErrorText"
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: root.ui.errorText
                    textFormat: Text.PlainText
                    color: QentTheme.tokens.neutral96
                    font.pixelSize: 15
                }
                AppBtn {
                    objectName: "deviceSessionsRetry"
                    anchors.horizontalCenter: parent.horizontalCenter
                    width: 96
                    height: 36
                    semanticLabel: "Retry"
                    onClicked: root.controller.load()
                    Rectangle {
                        anchors.fill: parent
                        radius: 10
                        color: QentTheme.tokens.neutral16h
                        Text {
                            anchors.centerIn: parent
                            text: "Retry"
                            textFormat: Text.PlainText
                            color: QentTheme.tokens.neutral96
                            font.pixelSize: 14
                        }
                    }
                }
            }
            Column {
                objectName: "deviceSessionsEmpty"
                anchors.centerIn: parent
                visible: !root.ui.loading && root.ui.errorText.length === 0 && sessionList.count === 0
                spacing: 12
                Image {
                    anchors.horizontalCenter: parent.horizontalCenter
                    width: 32
                    height: 32
                    sourceSize.width: 64
                    sourceSize.height: 64
                    source: "icons/phone.svg"
                }
                Text {
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: "No active sessions found."
                    textFormat: Text.PlainText
                    color: QentTheme.tokens.neutral65
                    font.pixelSize: 15
                }
            }
            ListView {
                id: sessionList
                objectName: "deviceSessionsList"
                anchors.fill: parent
                visible: !root.ui.loading && root.ui.errorText.length === 0 && count > 0
                model: root.controller.sessions
                spacing: 8
                clip: true
                boundsBehavior: Flickable.DragAndOvershootBounds
                // Pulling the list down past its top reloads it.
                onDragEnded: {
                    if (contentY < -60)
                        root.controller.load()
                }
                delegate: Rectangle {
                    id: card
                    required property string sessionId
                    required property string title
                    required property string subtitle
                    required property bool desktop
                    required property bool current
                    readonly property bool revoking: root.ui.revokingId === sessionId
                    objectName: "deviceSession_" + sessionId
                    width: ListView.view.width
                    height: Math.max(64, texts.implicitHeight + 24)
                    radius: 14
                    color: QentTheme.tokens.neutral11f

                    Image {
                        id: deviceIcon
                        anchors.left: parent.left
                        anchors.leftMargin: 14
                        anchors.verticalCenter: parent.verticalCenter
                        width: 24
                        height: 24
                        sourceSize.width: 48
                        sourceSize.height: 48
                        source: card.desktop ? "icons/monitor.svg" : "icons/phone.svg"
                    }
                    Column {
                        id: texts
                        anchors.left: deviceIcon.right
                        anchors.leftMargin: 12
                        anchors.right: action.left
                        anchors.rightMargin: 12
                        anchors.verticalCenter: parent.verticalCenter
                        spacing: 3
                        Row {
                            spacing: 8
                            width: parent.width
                            Text {
                                objectName: "deviceSessionTitle"
                                width: Math.min(implicitWidth, parent.width - (badge.visible ? badge.width + 8 : 0))
                                text: card.title
                                textFormat: Text.PlainText
                                color: QentTheme.tokens.neutral96
                                font.pixelSize: 15
                                font.weight: Font.DemiBold
                                elide: Text.ElideRight
                                maximumLineCount: 1
                            }
                            Rectangle {
                                id: badge
                                objectName: "deviceSessionCurrent"
                                visible: card.current
                                width: badgeText.implicitWidth + 12
                                height: 18
                                radius: 9
                                color: QentTheme.tokens.blue29
                                Text {
                                    id: badgeText
                                    anchors.centerIn: parent
                                    text: "Current"
                                    textFormat: Text.PlainText
                                    color: QentTheme.tokens.blue85
                                    font.pixelSize: 11
                                }
                            }
                        }
                        Text {
                            objectName: "deviceSessionSubtitle"
                            width: parent.width
                            text: card.subtitle
                            textFormat: Text.PlainText
                            color: QentTheme.tokens.neutral65
                            font.pixelSize: 13
                            wrapMode: Text.Wrap
                            maximumLineCount: 2
                            elide: Text.ElideRight
                        }
                    }
                    AppBtn {
                        id: action
                        objectName: "deviceSessionAction"
                        anchors.right: parent.right
                        anchors.rightMargin: 12
                        anchors.verticalCenter: parent.verticalCenter
                        width: 88
                        height: 34
                        semanticLabel: card.current ? "Sign out" : "Revoke"
                        onClicked: {
                            if (!card.revoking)
                                root.controller.revokeTapped(card.sessionId)
                        }
                        Rectangle {
                            anchors.fill: parent
                            radius: 10
                            color: QentTheme.tokens.neutral14g
                            opacity: card.revoking ? 0.6 : 1
                            Text {
                                objectName: "deviceSessionActionText"
                                anchors.centerIn: parent
                                visible: !card.revoking
                                text: card.current ? "Sign out" : "Revoke"
                                textFormat: Text.PlainText
                                color: QentTheme.tokens.red68
                                font.pixelSize: 13
                                font.weight: Font.DemiBold
                            }
                            OsvaraLoadingIndicator {
                                anchors.centerIn: parent
                                visible: card.revoking
                                size: 16
                            }
                        }
                    }
                }
            }
        }
    }

    // The revocation's confirmation; only the destructive action revokes.
    Dialog {
        id: confirm
        objectName: "revokeSessionConfirm"
        property string sessionId: ""
        property bool current: false
        modal: true
        anchors.centerIn: parent
        width: Math.min(400, parent.width - 32)
        padding: 20
        background: Rectangle {
            radius: 16
            color: QentTheme.tokens.neutral11f
            border.width: 1
            border.color: QentTheme.tokens.neutral18b
        }
        contentItem: Column {
            spacing: 12
            Text {
                objectName: "revokeSessionConfirmTitle"
                text: confirm.current ? "Sign Out This Device?" : "Revoke Session?"
                textFormat: Text.PlainText
                color: QentTheme.tokens.neutral96
                font.pixelSize: 17
                font.weight: Font.DemiBold
            }
            Text {
                width: parent.width
                wrapMode: Text.WordWrap
                text: confirm.current ? "This is your current device. Signing out will end this session on this phone."
                                      : "This device will be signed out and will need to log in again."
                textFormat: Text.PlainText
                color: QentTheme.tokens.neutral65
                font.pixelSize: 14
            }
            Row {
                spacing: 12
                width: parent.width
                Repeater {
                    model: [{name: "revokeSessionCancel", label: "Cancel", yes: false},
                            {name: "revokeSessionConfirmAction", label: confirm.current ? "Sign Out" : "Revoke", yes: true}]
                    delegate: AppBtn {
                        id: choice
                        required property var modelData
                        objectName: modelData.name
                        width: (confirm.availableWidth - 12) / 2
                        height: 38
                        semanticLabel: modelData.label
                        onClicked: {
                            const id = confirm.sessionId
                            confirm.close()
                            root.controller.revokeConfirmed(id, choice.modelData.yes)
                        }
                        Rectangle {
                            anchors.fill: parent
                            radius: 10
                            color: choice.modelData.yes ? QentTheme.tokens.red51 : QentTheme.tokens.neutral16h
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
