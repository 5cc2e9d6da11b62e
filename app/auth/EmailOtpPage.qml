pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import Osvara.Auth
import Osvara.Shared

// Takes the six-digit code, offers a resend after a countdown, and leaves sign-in once accepted.
Item {
    id: root
    required property EmailAuthController controller
    required property SignInNavigator navigator
    required property string email
    required property string otpSessionId
    required property date resendAvailableAt
    readonly property alias logic: logic
    readonly property bool busy: root.controller.state.isBusy

    EmailOtpPageLogic {
        id: logic
        controller: root.controller
        navigator: root.navigator
        email: root.email
        otpSessionId: root.otpSessionId
        resendAvailableAt: root.resendAvailableAt
        // After the page has settled in the stack; focus taken while it is being pushed is lost.
        onFocusCode: Qt.callLater(() => { if (root && root.visible) otp.field.forceActiveFocus() })
        onCodeChanged: if (otp.field.text !== code) otp.field.text = code
    }

    AuthCanvas {
        anchors.fill: parent
        entryDuration: 240

        AuthBackButton { onClicked: logic.changeEmail() }
        Text {
            objectName: "email-otp-title"
            text: "Check your email"
            color: QentTheme.tokens.neutral96
            font.pixelSize: 26
            font.weight: Font.Bold
        }
        Text {
            width: parent.width
            wrapMode: Text.WordWrap
            textFormat: Text.PlainText
            text: "Enter the code sent to " + logic.maskedEmail
            color: QentTheme.tokens.neutral65
            font.pixelSize: 15
        }
        OtpInput {
            id: otp
            code: logic.code
            enabled: !root.busy
            error: root.controller.state.hasError
            onEdited: (text) => {
                logic.setCode(text)
                if (otp.field.text !== logic.code)
                    otp.field.text = logic.code
            }
            onSubmitted: logic.verify()
        }
        Item {
            width: parent.width
            height: 44
            Text {
                objectName: "email-otp-error"
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width
                visible: root.controller.state.hasError
                textFormat: Text.PlainText
                text: root.controller.state.errorMessage
                color: QentTheme.tokens.red71
                font.pixelSize: 13
                wrapMode: Text.WordWrap
                maximumLineCount: 2
                elide: Text.ElideRight
            }
        }
        PrimaryAuthButton {
            objectName: "email-otp-verify"
            text: "Verify"
            busy: root.busy
            enabled: logic.code.length === 6 && !root.busy
            onActivated: logic.verify()
        }
        Button {
            id: resendButton
            objectName: "email-otp-resend"
            flat: true
            text: logic.resendLabel
            enabled: !root.busy && logic.secondsLeft === 0
            onClicked: logic.resend()
            contentItem: Text {
                textFormat: Text.PlainText
                text: resendButton.text
                color: resendButton.enabled ? QentTheme.tokens.neutral91 : QentTheme.tokens.neutral46
                font.pixelSize: 14
            }
            background: Item {}
        }
        Button {
            id: changeButton
            objectName: "email-otp-change-email"
            flat: true
            text: "Change email"
            enabled: !root.busy
            onClicked: logic.changeEmail()
            contentItem: Text {
                textFormat: Text.PlainText
                text: changeButton.text
                color: changeButton.enabled ? QentTheme.tokens.neutral91 : QentTheme.tokens.neutral46
                font.pixelSize: 14
            }
            background: Item {}
        }
    }

    Component.onCompleted: logic.start()
}
