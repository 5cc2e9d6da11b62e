import QtQuick
import QtQuick.Controls.Basic
import Osvara.Session

// The lock screen over the whole window; the check starts only when the user presses the button.
Rectangle {
    id: overlay
    objectName: "biometricLockOverlay"
    required property OsvaraBiometricLockManager manager
    anchors.fill: parent
    color: Qt.rgba(0, 0, 0, 0.68)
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
            color: "#7B6BF8"
        }
        Text {
            objectName: "biometricLockTitle"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: "Unlock Osvara"
            color: "#FFFFFF"
            font.pixelSize: 22
            font.bold: true
        }
        Text {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            text: "Use Face ID, Touch ID, or your device biometrics to unlock this session."
            color: Qt.rgba(1, 1, 1, 0.7)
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
                color: unlockButton.enabled ? "#F3F4F6" : "#C9CBD1"
            }
            contentItem: Item {
                Text {
                    anchors.centerIn: parent
                    textFormat: Text.PlainText
                    text: unlockButton.text
                    color: "#111318"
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
