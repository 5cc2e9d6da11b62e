import QtQuick
import QtQuick.Controls.Basic
import Osvara.Session

// The lock screen over the whole window; the check starts only when the user presses the button.
Rectangle {
    id: overlay
    objectName: "biometricLockOverlay"
    required property OsvaraBiometricLockManager manager
    // The colours it is drawn in, a ColorTokens value its host hands in.
    required property var tokens
    anchors.fill: parent
    color: overlay.tokens.shade68
    focus: true

    MouseArea { // nothing behind the lock takes a click
        anchors.fill: parent
        hoverEnabled: true
    }

    Column {
        anchors.centerIn: parent
        width: Math.min(360, overlay.width - 48)
        spacing: 16

        Rectangle { // the application's logo
            anchors.horizontalCenter: parent.horizontalCenter
            width: 64
            height: 64
            radius: 18
            color: overlay.tokens.violet70
        }
        Text {
            objectName: "biometricLockTitle"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: "Unlock Osvara"
            color: overlay.tokens.neutral100
            font.pixelSize: 22
            font.bold: true
        }
        Text {
            objectName: "biometricLockMessage"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            text: "Use Face ID, Touch ID, or your device biometrics to unlock this session."
            color: overlay.tokens.veil70
            font.pixelSize: 14
        }
        AbstractButton {
            id: unlockButton
            objectName: "biometricUnlockButton"
            width: parent.width
            height: 52
            enabled: !overlay.manager.authenticating
            focus: true
            text: "Unlock with biometrics"
            onClicked: overlay.manager.authenticate()
            Keys.onReturnPressed: overlay.manager.authenticate()
            background: Rectangle {
                radius: 16
                color: unlockButton.enabled ? overlay.tokens.neutral96 : overlay.tokens.neutral80
            }
            contentItem: Item {
                Text {
                    objectName: "biometricUnlockLabel"
                    anchors.centerIn: parent
                    textFormat: Text.PlainText
                    text: unlockButton.text
                    color: overlay.tokens.neutral8
                    font.pixelSize: 15
                    font.weight: Font.DemiBold
                    opacity: overlay.manager.authenticating ? 0 : 1
                    Behavior on opacity { NumberAnimation { duration: 160 } }
                }
                BusyIndicator {
                    anchors.centerIn: parent
                    width: 20
                    height: 20
                    running: overlay.manager.authenticating
                    opacity: overlay.manager.authenticating ? 1 : 0
                    Behavior on opacity { NumberAnimation { duration: 160 } }
                }
            }
        }
    }
}
