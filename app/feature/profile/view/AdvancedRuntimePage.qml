pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Templates as T
import Osvara.Shared
import Osvara.Profile
import Osvara.Profile.Controller

// Where the assistant's runtime runs: the managed cloud or a self-hosted endpoint, as two cards,
// with the connect sheet for the endpoint.
Item {
    id: root
    objectName: "advancedRuntimePage"

    required property ProfileRuntimeController controller
    readonly property profileRuntimeUiState ui: controller.state

    Component.onCompleted: root.controller.viewShown()
    Component.onDestruction: root.controller.viewClosed()

    Connections {
        target: root.controller
        function onHostedSheetRequested() {
            sheetDialog.open()
        }
        function onHostedSheetCloseRequested() {
            sheetDialog.close()
        }
    }

    PageShell {
        anchors.fill: parent
        title: "Runtime"
        titleBarName: "profilePageBar"
        leadingName: "profilePageBack"
        titleName: "profilePageTitle"

        Column {
            x: 20
            y: 20
            width: parent.width - 40
            spacing: 12

            RuntimeModeCard {
                objectName: "cloudModeCard"
                width: parent.width
                title: "Managed Cloud Runtime"
                subtitle: "Hosted by Osvara with authenticated routing through your account."
                selected: root.ui.target === "cloud"
                busy: root.ui.isSavingTarget && root.ui.target !== "cloud"
                onTapped: root.controller.useCloud()
            }
            RuntimeModeCard {
                objectName: "hostedModeCard"
                width: parent.width
                title: "Self-hosted Runtime"
                subtitle: "Run Osvara on your own infrastructure and keep full runtime control."
                selected: root.ui.target === "hosted"
                busy: root.ui.isConnectingHosted || root.ui.isDisconnectingHosted
                hasSwitch: true
                onTapped: root.controller.toggleHosted(root.ui.target !== "hosted")
                onToggled: (on) => root.controller.toggleHosted(on)
            }
            Text {
                width: parent.width
                wrapMode: Text.WordWrap
                text: "Both modes use authenticated routing. Self-hosted requires your own reachable ws:// or wss:// endpoint."
                textFormat: Text.PlainText
                color: QentTheme.tokens.neutral65
                font.pixelSize: 13
            }
            OsvaraLoadingIndicator {
                objectName: "runtimeLoading"
                anchors.horizontalCenter: parent.horizontalCenter
                visible: root.ui.isLoading
                size: 24
            }
        }
    }

    Dialog {
        id: sheetDialog
        objectName: "hostedRuntimeDialog"
        modal: true
        anchors.centerIn: parent
        width: Math.min(560, parent.width - 32)
        padding: 0
        closePolicy: Popup.CloseOnEscape
        background: Item {}
        T.Overlay.modal: Rectangle {
            color: QentTheme.tokens.shade70c
        }
        onAboutToShow: hostedSheet.clear()
        HostedRuntimeSheet {
            id: hostedSheet
            width: sheetDialog.width
            errorText: root.ui.hostedSheetError
            onCancelled: root.controller.cancelHostedSheet()
            onSubmitted: (wsUrl, token, runtimeId) => root.controller.submitHostedSheet(wsUrl, token, runtimeId)
        }
    }
}
