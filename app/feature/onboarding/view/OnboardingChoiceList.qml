pragma ComponentBehavior: Bound
import QtQuick
import Osvara.Shared

// A single-choice step: the title (21) and subtitle, then one outlined row per answer, 8 apart,
// and the inline message in the error colour under them.
OnboardingConversationLayout {
    id: list

    property var choiceIds: []
    property var choiceLabels: []
    property string selectedId
    property string errorMessage
    property string iconFamily: "lucide"

    signal chosen(string id)

    titleSize: 21
    topInset: 16
    animateBody: true

    body: Column {
        width: parent ? parent.width : 0
        topPadding: 24

        Repeater {
            model: list.choiceIds.length
            delegate: Column {
                id: row
                required property int index
                width: parent ? parent.width : 0

                OnboardingOutlineChoice {
                    objectName: "choice-" + list.choiceIds[row.index]
                    width: row.width
                    text: list.choiceLabels[row.index] ?? ""
                    selected: list.choiceIds[row.index] === list.selectedId
                    reducedMotion: list.reducedMotion
                    iconFamily: list.iconFamily
                    onClicked: list.chosen(list.choiceIds[row.index])
                }
                Item { width: 1; height: 8 }
            }
        }

        Text {
            objectName: "choice-error"
            visible: list.errorMessage.length > 0
            width: parent ? parent.width : 0
            textFormat: Text.PlainText
            text: list.errorMessage
            wrapMode: Text.WordWrap
            color: QentTheme.tokens.red83
            font.family: "Inter"
            font.pixelSize: 13
        }
    }
}
