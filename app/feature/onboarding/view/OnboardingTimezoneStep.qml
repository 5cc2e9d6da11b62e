import QtQuick
import Osvara.Shared

// The time-zone question: the search field 30 below the subtitle and a hint under it.
OnboardingConversationLayout {
    id: step

    property string zoneText
    property string errorMessage
    property int shakeCounter: 0
    property bool searching: false
    property var suggestions: []

    signal edited(string text)
    signal chosen(string zone)

    title: "Is this your time zone?"
    subtitle: "Osvara will use it for scheduled tasks and reminders."

    body: Column {
        width: parent ? parent.width : 0
        topPadding: 30

        OnboardingSetupTimezoneField {
            objectName: "timezone-input"
            width: parent.width
            text: step.zoneText
            errorMessage: step.errorMessage
            shakeCounter: step.shakeCounter
            searching: step.searching
            suggestions: step.suggestions
            reducedMotion: step.reducedMotion
            onEdited: text => step.edited(text)
            onChosen: zone => step.chosen(zone)
        }
        Item { width: 1; height: 16 }
        Text {
            objectName: "timezone-hint"
            width: parent.width
            text: "Tap the time zone above to change it."
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            color: QentTheme.tokens.neutral67b
            font.family: "Inter"
            font.pixelSize: 14
            lineHeight: 1.4
        }
    }
}
