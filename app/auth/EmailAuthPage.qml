pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import Osvara.Auth
import Osvara.Shared

// Asks for the address and requests a sign-in code.
Item {
    id: root
    required property EmailAuthController controller
    required property SignInNavigator navigator
    property alias emailField: field

    EmailAuthPageLogic {
        id: logic
        controller: root.controller
        navigator: root.navigator
        onFocusField: field.forceActiveFocus()
        onReleaseFocus: field.focus = false
    }

    AuthCanvas {
        objectName: "email-auth-background"
        anchors.fill: parent
        entryDuration: 260

        AuthBackButton {
            objectName: "email-auth-back"
            onClicked: logic.back()
        }
        Rectangle { // the mascot's face
            anchors.horizontalCenter: parent.horizontalCenter
            width: 44
            height: 44
            radius: 22
            color: QentTheme.colors.primaryAccent
        }
        Text {
            objectName: "email-auth-title"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: "Continue with email"
            color: QentTheme.tokens.neutral96
            font.pixelSize: 26
            font.weight: Font.Bold
        }
        Text {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            text: "Enter your email and we\u2019ll send you a six-digit sign-in code."
            color: QentTheme.tokens.neutral65
            font.pixelSize: 15
        }
        Text {
            text: "Email address"
            color: QentTheme.tokens.neutral84
            font.pixelSize: 13
        }
        TextField {
            id: field
            objectName: "email-auth-field"
            width: parent.width
            placeholderText: "name@example.com"
            inputMethodHints: Qt.ImhEmailCharactersOnly | Qt.ImhNoAutoUppercase | Qt.ImhNoPredictiveText
            readOnly: root.controller.state.isBusy
            color: QentTheme.tokens.neutral96
            placeholderTextColor: QentTheme.tokens.neutral46
            background: Rectangle {
                radius: 12
                color: QentTheme.tokens.neutral10b
                border.width: field.activeFocus ? 1.5 : 1
                border.color: logic.errorText.length > 0 ? QentTheme.tokens.red71 : field.activeFocus ? QentTheme.colors.primaryAccent : QentTheme.tokens.neutral21
            }
            onTextEdited: logic.edited()
            onAccepted: logic.submit(text)
        }
        Text {
            objectName: "email-auth-error"
            width: parent.width
            visible: logic.errorText.length > 0
            textFormat: Text.PlainText
            text: logic.errorText
            color: QentTheme.tokens.red71
            font.pixelSize: 13
            wrapMode: Text.WordWrap
            maximumLineCount: 2
            elide: Text.ElideRight
        }
        PrimaryAuthButton {
            objectName: "email-auth-continue"
            text: "Continue"
            busy: root.controller.state.isBusy
            enabled: !root.controller.state.isBusy
            onActivated: logic.submit(field.text)
        }
    }

    // A page popped before the deferred focus runs is gone: nothing to focus.
    Component.onCompleted: Qt.callLater(() => { if (root && root.visible) field.forceActiveFocus() })
}
