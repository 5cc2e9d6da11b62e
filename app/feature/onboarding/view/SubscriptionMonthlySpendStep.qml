import QtQuick
import QtQuick.Controls.Basic
import Osvara.Shared

// The spend question: the amount in large figures, the yearly line, and a slider of 0 to 300 dollars
// in steps of 5 with its two ends named under it.
OnboardingConversationLayout {
    id: step

    property int amount: 60
    property bool unsure: false
    property string amountText
    property string yearlyText
    // "$60" or "$300+" beside the thumb while it is held; what accessibility reads as the value.
    property string valueLabel
    property string accessibleValue
    property string errorMessage

    // While the thumb moves (rounded dollars), and when it is let go.
    signal moved(int amount)
    signal committed(int amount)

    subtitle: "A guess is fine."

    body: Column {
        width: parent ? parent.width : 0
        topPadding: 56

        Text {
            objectName: "monthly-ai-spend-amount"
            width: parent.width
            textFormat: Text.PlainText
            text: step.amountText
            horizontalAlignment: Text.AlignHCenter
            color: QentTheme.tokens.neutral96e
            font.family: "Inter"
            font.weight: Font.Medium
            font.letterSpacing: -1
            font.pixelSize: step.unsure ? 48 : 64
            lineHeight: 1
        }
        Item { width: 1; height: 12 }
        Text {
            objectName: "monthly-ai-spend-yearly"
            width: parent.width
            textFormat: Text.PlainText
            text: step.yearlyText
            horizontalAlignment: Text.AlignHCenter
            color: QentTheme.tokens.neutral56
            font.family: "Inter"
            font.pixelSize: 14
        }
        Item { width: 1; height: 48 }

        Slider {
            id: slider
            objectName: "monthly-ai-spend-slider"
            width: parent.width
            height: 40
            from: 0
            to: 300
            stepSize: 5
            snapMode: Slider.SnapAlways
            value: step.amount
            leftPadding: 16
            rightPadding: 16
            Accessible.description: step.accessibleValue
            onMoved: step.moved(Math.round(value))
            onPressedChanged: if (!pressed) step.committed(Math.round(value))

            background: Item {
                x: slider.leftPadding
                y: slider.topPadding + (slider.availableHeight - height) / 2
                width: slider.availableWidth
                height: 10
                Rectangle {
                    width: parent.width
                    height: 10
                    radius: 5
                    color: QentTheme.tokens.neutral16j
                }
                Rectangle {
                    width: slider.visualPosition * parent.width
                    height: 10
                    radius: 5
                    color: QentTheme.tokens.neutral100
                }
            }
            handle: Item {
                x: slider.leftPadding + slider.visualPosition * slider.availableWidth - width / 2
                y: slider.topPadding + (slider.availableHeight - height) / 2
                width: 32
                height: 32
                Rectangle {
                    anchors.centerIn: parent
                    width: 56
                    height: 56
                    radius: 28
                    color: QentTheme.tokens.veil8c
                    visible: slider.pressed
                }
                Rectangle {
                    anchors.fill: parent
                    radius: 16
                    color: QentTheme.tokens.neutral100
                }
                Label {
                    objectName: "monthly-ai-spend-value-label"
                    visible: slider.pressed
                    anchors.horizontalCenter: parent.horizontalCenter
                    anchors.bottom: parent.top
                    anchors.bottomMargin: 10
                    leftPadding: 8
                    rightPadding: 8
                    topPadding: 5
                    bottomPadding: 5
                    textFormat: Text.PlainText
                    text: step.valueLabel
                    color: QentTheme.colors.background
                    font.family: "Inter"
                    font.pixelSize: 13
                    font.weight: Font.Medium
                    background: Rectangle {
                        radius: 8
                        color: QentTheme.tokens.neutral100
                    }
                }
            }
        }

        Item {
            width: parent.width
            height: ends.implicitHeight
            Text {
                id: ends
                x: 12
                text: "$0"
                color: QentTheme.tokens.neutral45
                font.family: "Inter"
                font.pixelSize: 11
            }
            Text {
                anchors.right: parent.right
                anchors.rightMargin: 12
                text: "$300+"
                color: QentTheme.tokens.neutral45
                font.family: "Inter"
                font.pixelSize: 11
            }
        }

        Text {
            objectName: "monthly-ai-spend-error"
            visible: step.errorMessage.length > 0
            width: parent.width
            topPadding: 16
            textFormat: Text.PlainText
            text: step.errorMessage
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            color: QentTheme.tokens.red83
            font.family: "Inter"
            font.pixelSize: 13
        }
    }
}
