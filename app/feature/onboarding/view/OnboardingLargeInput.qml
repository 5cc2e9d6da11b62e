pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import Osvara.Shared

// The large underlined one-line field of the name step, 28 below what precedes it; it shakes on
// each new shake counter value while an error is given, and shows the error under it while the
// field holds nothing but white space.
Column {
    id: input

    property string text
    property string hint
    property string errorMessage
    property int shakeCounter: 0
    property bool reducedMotion: false

    signal edited(string text)
    signal submitted

    function takeFocus() {
        field.forceActiveFocus()
    }

    topPadding: 28

    Item {
        width: input.width
        height: field.height + 12

        TextField {
            id: field
            objectName: "onboarding-large-input"
            y: 6
            width: parent.width
            text: input.text
            placeholderText: input.hint
            placeholderTextColor: QentTheme.tokens.neutral33b
            color: QentTheme.tokens.neutral96e
            font.family: "Inter"
            font.pixelSize: 25
            font.weight: Font.Normal
            font.letterSpacing: -0.7
            topPadding: 15
            bottomPadding: 15
            leftPadding: 0
            rightPadding: 0
            cursorDelegate: Rectangle {
                width: 1.5
                color: QentTheme.tokens.neutral96e
                visible: field.cursorVisible
            }
            selectionColor: QentTheme.tokens.violet63Alpha30
            EnterKey.type: Qt.EnterKeyNext
            onTextEdited: input.edited(field.text)
            onAccepted: input.submitted()
            transform: OnboardingShake {
                objectName: "onboarding-large-input-shake"
                amplitude: input.errorMessage.length > 0 ? 5 : 0
                counter: input.shakeCounter
            }
            background: Item {
                Rectangle {
                    anchors.left: parent.left
                    anchors.right: parent.right
                    anchors.bottom: parent.bottom
                    height: field.activeFocus ? 1.4 : 1.0
                    color: field.activeFocus ? QentTheme.tokens.neutral96e : QentTheme.tokens.neutral33
                }
            }
        }
    }

    Item {
        // The message's space goes with it.
        width: input.width
        height: error.shown ? error.implicitHeight : 0

        Text {
            id: error
            objectName: "onboarding-large-input-error"
            readonly property bool shown: input.errorMessage.length > 0 && field.text.trim().length === 0
            x: 12
            width: input.width - 12
            topPadding: 9
            textFormat: Text.PlainText
            text: input.errorMessage
            wrapMode: Text.WordWrap
            color: QentTheme.tokens.neutral74c
            font.family: "Inter"
            font.pixelSize: 13
            font.weight: Font.Medium
            opacity: shown ? 1 : 0
            visible: opacity > 0
            Behavior on opacity {
                enabled: !input.reducedMotion
                NumberAnimation { duration: 180 }
            }
            Accessible.role: Accessible.StaticText
            Accessible.name: text
        }
    }
}
