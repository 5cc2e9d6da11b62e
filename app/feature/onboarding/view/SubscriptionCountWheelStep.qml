pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import Osvara.Shared

// The count question: a wheel of "Choose", "None", "1" to "19" and "20+" in a band, fogged at its
// edges, the unit beside the chosen number, and a note under it.
OnboardingConversationLayout {
    id: step

    // The item the wheel starts on; later changes from outside do not move it.
    property int startIndex: 0
    property string numberText
    property string unitLabel
    property string note
    property string errorMessage

    // -1 for "Choose", else the count 0..20.
    signal countSelected(int count)

    readonly property bool shaders: GraphicsInfo.api !== GraphicsInfo.Software && GraphicsInfo.api !== GraphicsInfo.Unknown

    body: Column {
        width: parent ? parent.width : 0
        topPadding: 40

        Item {
            id: stack
            objectName: "subscription-count-stack"
            width: parent.width
            height: 250

            Rectangle {
                objectName: "subscription-count-band"
                anchors.verticalCenter: parent.verticalCenter
                x: 6
                width: parent.width - 12
                height: 50
                radius: 12
                color: QentTheme.tokens.neutral12Alpha86
            }

            Tumbler {
                id: wheel
                objectName: "subscription-count-wheel"
                property bool ready: false
                anchors.fill: parent
                visibleItemCount: 5
                wrap: false
                model: ["Choose", "None", "1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12", "13", "14", "15", "16", "17", "18", "19", "20+"]
                background: Item {}
                delegate: Text {
                    id: item
                    required property string modelData
                    required property int index
                    readonly property real distance: Math.min(1, Math.abs(Tumbler.displacement))
                    textFormat: Text.PlainText
                    text: modelData
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                    color: QentTheme.tokens.neutral96e
                    font.family: "Inter"
                    font.weight: Font.Medium
                    font.pixelSize: index === 0 ? 22 : 29
                    scale: 1 + 0.08 * (1 - item.distance)
                    opacity: 1 - 0.55 * Math.min(1, Math.abs(Tumbler.displacement) / 2.5)
                }
                onCurrentIndexChanged: if (ready) step.countSelected(currentIndex === 0 ? -1 : currentIndex - 1)
                Component.onCompleted: {
                    currentIndex = step.startIndex
                    positionViewAtIndex(step.startIndex, Tumbler.Center)
                    ready = true
                }
            }

            Loader {
                id: topBlur
                objectName: "subscription-count-fog-blur-top"
                active: step.shaders
                y: 0
                width: stack.width
                height: 58
                source: "SubscriptionWheelFogBlur.qml"
                Binding {
                    target: topBlur.item
                    property: "backdrop"
                    value: wheel
                    when: topBlur.item !== null
                }
                Binding {
                    target: topBlur.item
                    property: "area"
                    value: Qt.rect(0, topBlur.y, topBlur.width, topBlur.height)
                    when: topBlur.item !== null
                }
            }
            Loader {
                id: bottomBlur
                objectName: "subscription-count-fog-blur-bottom"
                active: step.shaders
                y: stack.height - 58
                width: stack.width
                height: 58
                source: "SubscriptionWheelFogBlur.qml"
                Binding {
                    target: bottomBlur.item
                    property: "backdrop"
                    value: wheel
                    when: bottomBlur.item !== null
                }
                Binding {
                    target: bottomBlur.item
                    property: "area"
                    value: Qt.rect(0, bottomBlur.y, bottomBlur.width, bottomBlur.height)
                    when: bottomBlur.item !== null
                }
            }
            Rectangle {
                objectName: "subscription-count-fog-top"
                width: parent.width
                height: 58
                gradient: Gradient {
                    GradientStop { position: 0; color: QentTheme.tokens.neutral7Alpha82 }
                    GradientStop { position: 1; color: QentTheme.tokens.neutral7Alpha0 }
                }
            }
            Rectangle {
                objectName: "subscription-count-fog-bottom"
                y: parent.height - 58
                width: parent.width
                height: 58
                gradient: Gradient {
                    GradientStop { position: 0; color: QentTheme.tokens.neutral7Alpha0 }
                    GradientStop { position: 1; color: QentTheme.tokens.neutral7Alpha82 }
                }
            }

            TextMetrics {
                id: numberWidth
                font.family: "Inter"
                font.weight: Font.Medium
                font.pixelSize: 29
                text: step.numberText
            }
            Text {
                objectName: "subscription-count-unit"
                visible: step.unitLabel.length > 0
                anchors.verticalCenter: parent.verticalCenter
                // The selected number stands magnified 1.08 times.
                x: stack.width / 2 + numberWidth.advanceWidth * 1.08 / 2 + 10
                width: Math.max(0, stack.width - 6 - x)
                textFormat: Text.PlainText
                text: step.unitLabel
                elide: Text.ElideRight
                maximumLineCount: 1
                color: QentTheme.tokens.neutral56
                font.family: "Inter"
                font.pixelSize: 14
            }
        }

        Item { width: 1; height: 30 }

        Text {
            objectName: "subscription-count-note"
            width: parent.width
            height: 24
            textFormat: Text.PlainText
            text: step.note
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            color: QentTheme.tokens.neutral56
            font.family: "Inter"
            font.pixelSize: 14
        }

        Text {
            objectName: "subscription-count-error"
            visible: step.errorMessage.length > 0
            width: parent.width
            topPadding: 12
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
