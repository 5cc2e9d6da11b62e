pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import Osvara.Shared
import Osvara.Onboarding.Controller

// The page of "/onboarding/setup": the conversational setup in its desktop frame. The current step's
// view cross-fades in when the step changes (the preparation view while the setup is submitted);
// the footer holds the continue button built for the step and, on the spend step, "I’m not sure".
// Back is the frame's back button, Alt+Left and the mouse's back button.
Rectangle {
    id: page
    objectName: "onboardingSetupScreen"

    required property OnboardingSetupScreenControllerBase controller

    readonly property bool reducedMotion: controller.reducedMotion
    readonly property int step: controller.state.step
    readonly property bool submitting: controller.state.submitting
    // What the content shows: the step's analytics id, or the preparation while submitting.
    readonly property string viewKey: submitting ? "preparing" : controller.state.stepId
    // The footer's button is made anew for each step, so it presses for the step it was built for.
    readonly property var footerSteps: submitting ? [] : [step]
    readonly property bool covered: !visible || (StackView.view !== null && StackView.view.currentItem !== page)

    function goBack() {
        if (!page.controller.backRequested())
            return
        const stack = page.StackView.view
        if (stack && page.StackView.index > 0 && stack.currentItem === page)
            stack.pop()
    }

    color: QentTheme.colors.background
    focus: true

    Shortcut {
        sequence: "Alt+Left"
        enabled: !page.covered
        onActivated: page.goBack()
    }


    Connections {
        target: page.controller
        function onNameFocusRequested() {
            const name = switcher.front.item as OnboardingPreferredNameStep
            if (name)
                name.takeFocus()
        }
        function onFocusCleared() {
            page.forceActiveFocus()
        }
    }

    DesktopOnboardingFrame {
        id: frame
        anchors.fill: parent
        step: page.step
        total: page.controller.state.total
        canGoBack: page.controller.state.canGoBack
        counterText: page.controller.state.progressLabel
        progress: page.controller.state.progress
        progressAccessibleName: page.controller.state.progressAccessibleName
        onBackRequested: page.goBack()

        content: Item {
            id: switcher
            objectName: "onboarding-step-switcher"
            anchors.fill: parent

            property bool aInFront: false
            readonly property ComponentSlot front: aInFront ? slotA : slotB
            readonly property ComponentSlot back: aInFront ? slotB : slotA

            function componentFor(key: string): Component {
                switch (key) {
                case "preparing": return preparation
                case "preferred_name": return nameStep
                case "subscription_count": return countStep
                case "monthly_spend": return spendStep
                case "forgotten_charge":
                case "weekly_use":
                case "discovery": return choiceStep
                case "app_intro": return introStep
                case "timezone": return timezoneStep
                case "social_proof": return socialStep
                case "": return null
                default: return messageStep
                }
            }

            // The new view comes in on the slot behind; the one in front fades out and is released.
            function swap() {
                fade.stop()
                const outgoing = switcher.front
                const incoming = switcher.back
                incoming.sourceComponent = null
                incoming.sourceComponent = switcher.componentFor(page.viewKey)
                switcher.aInFront = !switcher.aInFront
                incoming.z = 1
                outgoing.z = 0
                outgoing.enabled = false
                incoming.enabled = true
                if (page.reducedMotion || outgoing.item === null) {
                    outgoing.sourceComponent = null
                    incoming.opacity = 1
                    return
                }
                incoming.opacity = 0
                outgoing.opacity = 1
                fade.start()
            }

            Component.onCompleted: switcher.swap()

            Connections {
                target: page
                function onViewKeyChanged() {
                    switcher.swap()
                }
            }

            ComponentSlot {
                id: slotA
                anchors.fill: parent
            }
            ComponentSlot {
                id: slotB
                anchors.fill: parent
            }

            ParallelAnimation {
                id: fade
                NumberAnimation { target: switcher.front; property: "opacity"; to: 1; duration: 220 }
                NumberAnimation { target: switcher.back; property: "opacity"; to: 0; duration: 220 }
                onFinished: switcher.back.sourceComponent = null
            }
        }

        footer: Column {
            objectName: "onboarding-footer"
            width: parent ? parent.width : 0

            Repeater {
                model: page.footerSteps
                delegate: OnboardingContinueButton {
                    required property int modelData
                    objectName: "continue-" + modelData
                    width: parent ? parent.width : 0
                    text: page.controller.state.continueLabel
                    loading: page.controller.state.completing
                    light: page.controller.state.continueLight
                    reducedMotion: page.reducedMotion
                    onActivated: page.controller.continuePressed(modelData)
                }
            }

            Item {
                visible: !page.submitting && page.controller.state.showsUnsure
                width: parent.width
                height: visible ? unsure.height + 4 : 0

                Button {
                    id: unsure
                    objectName: "monthly-ai-spend-unsure"
                    y: 4
                    anchors.horizontalCenter: parent.horizontalCenter
                    flat: true
                    text: "I’m not sure"
                    font.family: "Inter"
                    font.pixelSize: 13
                    contentItem: Text {
                        textFormat: Text.PlainText
                        text: unsure.text
                        font: unsure.font
                        color: QentTheme.tokens.neutral56
                        horizontalAlignment: Text.AlignHCenter
                        verticalAlignment: Text.AlignVCenter
                    }
                    background: Item {}
                    onClicked: page.controller.unsurePressed()
                }
            }
        }
    }

    MouseArea {
        // Above the steps, so the mouse's back button reaches it wherever it is pressed; it takes no
        // other button.
        objectName: "onboarding-back-button-catcher"
        anchors.fill: parent
        z: 10
        acceptedButtons: Qt.BackButton
        enabled: !page.covered
        onClicked: page.goBack()
    }

    Component {
        id: preparation
        OnboardingPreparationView {
            anchors.fill: parent
            title: page.controller.state.submittingTitle
            description: page.controller.state.submittingDescription
            reducedMotion: page.reducedMotion
        }
    }

    Component {
        id: messageStep
        OnboardingMessageMoment {
            anchors.fill: parent
            title: page.controller.state.title
            subtitle: page.controller.state.subtitle
            reducedMotion: page.reducedMotion
            milestone: page.controller.state.milestone
            showsStack: page.controller.state.showsStack
            stackCountLabel: page.controller.state.stackCountLabel
            stackMonthlyLabel: page.controller.state.stackMonthlyLabel
            motion: page.controller.artMotion
        }
    }

    Component {
        id: nameStep
        OnboardingPreferredNameStep {
            anchors.fill: parent
            reducedMotion: page.reducedMotion
            nameText: page.controller.state.nameText
            errorMessage: page.controller.state.validationMessage
            shakeCounter: page.controller.state.shakeCounter
            onEdited: text => page.controller.setNameText(text)
            onSubmitted: page.controller.submitName()
        }
    }

    Component {
        id: countStep
        SubscriptionCountWheelStep {
            anchors.fill: parent
            title: page.controller.state.title
            subtitle: page.controller.state.subtitle
            reducedMotion: page.reducedMotion
            startIndex: page.controller.state.wheelIndex
            numberText: page.controller.state.countNumberText
            unitLabel: page.controller.state.countUnitLabel
            note: page.controller.state.countNote
            errorMessage: page.controller.state.validationMessage
            onCountSelected: count => page.controller.selectCount(count)
        }
    }

    Component {
        id: spendStep
        SubscriptionMonthlySpendStep {
            anchors.fill: parent
            title: page.controller.state.title
            subtitle: page.controller.state.subtitle
            reducedMotion: page.reducedMotion
            amount: page.controller.state.spendAmount
            unsure: page.controller.state.spendUnsure
            amountText: page.controller.state.spendAmountText
            yearlyText: page.controller.state.spendYearlyText
            valueLabel: page.controller.state.spendValueLabel
            accessibleValue: page.controller.state.spendAccessibleValue
            errorMessage: page.controller.state.validationMessage
            onMoved: amount => page.controller.selectSpend(amount)
            onCommitted: amount => page.controller.commitSpend(amount)
        }
    }

    Component {
        id: choiceStep
        OnboardingChoiceList {
            anchors.fill: parent
            title: page.controller.state.title
            subtitle: page.controller.state.subtitle
            reducedMotion: page.reducedMotion
            choiceIds: page.controller.state.choiceIds
            choiceLabels: page.controller.state.choiceLabels
            selectedId: page.controller.state.selectedChoiceId
            errorMessage: page.controller.state.validationMessage
            onChosen: id => page.controller.selectChoice(id)
        }
    }

    Component {
        id: introStep
        OnboardingIntroductionStep {
            anchors.fill: parent
            title: page.controller.state.title
            subtitle: page.controller.state.subtitle
            reducedMotion: page.reducedMotion
            motion: page.controller.artMotion
        }
    }

    Component {
        id: timezoneStep
        OnboardingTimezoneStep {
            anchors.fill: parent
            reducedMotion: page.reducedMotion
            zoneText: page.controller.state.timezoneText
            errorMessage: page.controller.state.validationMessage
            shakeCounter: page.controller.state.shakeCounter
            searching: page.controller.state.searchingTimezones
            suggestions: page.controller.state.timezoneSuggestions
            onEdited: text => page.controller.setTimezoneText(text)
            onChosen: zone => page.controller.chooseTimezone(zone)
        }
    }

    Component {
        id: socialStep
        OnboardingSocialProofStep {
            anchors.fill: parent
            title: page.controller.state.title
            subtitle: page.controller.state.subtitle
            reducedMotion: page.reducedMotion
        }
    }

    Timer {
        // The first frame has been shown once the event loop turns after loading.
        interval: 0
        running: true
        onTriggered: page.controller.start()
    }

    Component.onDestruction: page.controller.dispose()
}
