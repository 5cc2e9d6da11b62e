import QtQuick
import Osvara.Shared
import Osvara.Onboarding
import Osvara.Onboarding.Controller

// The reveal step's stack of subscription cards, full width by the height it is given, with the
// count label above it and the monthly label on the front card (none when empty), at the motion's
// value (the final frame without a motion). Hidden from accessibility.
Item {
    id: art

    property OnboardingArtMotion motion: null
    property string countLabel
    property string monthlyLabel

    implicitWidth: 300
    implicitHeight: 245
    Accessible.ignored: true

    SubscriptionStackPainter {

        dark: QentTheme.dark
        objectName: "subscription-stack-painter"
        anchors.fill: parent
        t: art.motion !== null ? art.motion.value : 1
        countLabel: art.countLabel
        monthlyLabel: art.monthlyLabel
    }

    OnboardingArtCover {
        art: art
        motion: art.motion
    }
}
