import QtQuick
import QtQuick.Controls.Basic
import Osvara.Onboarding.Controller

// Tells an illustration's motion that the art is covered while it is hidden or its page is not the
// current page of its stack, so that the drawing goes on without haptics.
Item {
    id: cover

    required property Item art
    property OnboardingArtMotion motion: null

    readonly property bool covered: !cover.art.visible || !cover.onCurrentPage()

    // The nearest page of a stack above the art is its current one; outside a stack it is shown.
    function onCurrentPage(): bool {
        for (let item = cover.art; item !== null; item = item.parent) {
            if (item.StackView.view !== null)
                return item.StackView.status === StackView.Active
        }
        return true
    }

    visible: false

    Binding {
        target: cover.motion
        property: "covered"
        value: cover.covered
        when: cover.motion !== null
        restoreMode: Binding.RestoreNone
    }
}
