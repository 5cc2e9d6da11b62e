import QtQuick
import QtQuick.Window
import Osvara.Onboarding.Controller

// A message step: its title and subtitle under an illustration, the subscription stack when one is
// given, else the milestone path; 245 high, 170 in a compact window.
OnboardingConversationLayout {
    id: moment

    property bool milestone: false
    property bool showsStack: false
    property string stackCountLabel
    property string stackMonthlyLabel
    property OnboardingArtMotion motion: null

    readonly property real artHeight: compact ? 170 : 245

    visual: [
        OnboardingSubscriptionStackArt {
            objectName: "onboarding-stack-art"
            visible: moment.showsStack
            width: parent ? parent.width : 0
            height: moment.showsStack ? moment.artHeight : 0
            motion: moment.motion
            countLabel: moment.stackCountLabel
            monthlyLabel: moment.stackMonthlyLabel
        },
        OnboardingPathArt {
            objectName: "onboarding-path-art"
            visible: !moment.showsStack
            width: parent ? parent.width : 0
            height: moment.showsStack ? 0 : moment.artHeight
            motion: moment.motion
            milestone: moment.milestone
        }
    ]
}
