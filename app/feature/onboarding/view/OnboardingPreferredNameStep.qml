import QtQuick

// The name question with the large name field, usable at once (its body does not fade in).
OnboardingConversationLayout {
    id: step

    property string nameText
    property string errorMessage
    property int shakeCounter: 0

    signal edited(string text)
    signal submitted

    function takeFocus() {
        input.takeFocus()
    }

    title: "First, what should Osvara call you?"
    subtitle: "Whatever feels like you. You can change it anytime."
    animateBody: false

    body: OnboardingLargeInput {
        id: input
        objectName: "preferred-name-input"
        width: parent ? parent.width : 0
        hint: "Your name"
        text: step.nameText
        errorMessage: step.errorMessage
        shakeCounter: step.shakeCounter
        reducedMotion: step.reducedMotion
        onEdited: text => step.edited(text)
        onSubmitted: step.submitted()
    }
}
