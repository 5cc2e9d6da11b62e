import QtQuick
import QtQuick.Controls.Basic
import Osvara.Shared

// The setup's footer button (compact form): 46 high, dark or light, a spinner beside the label while
// loading (then it takes no press), shrinking a little while pressed unless motion is reduced.
Button {
    id: button

    property bool loading: false
    property bool light: false
    property bool reducedMotion: false

    signal activated

    height: 46
    enabled: !loading
    scale: pressed && !loading && !reducedMotion ? 0.975 : 1
    Behavior on scale {
        enabled: !button.reducedMotion
        NumberAnimation { duration: 120; easing.type: Easing.OutCubic }
    }
    onClicked: if (!loading) activated()
    Accessible.name: text

    contentItem: Item {
        implicitHeight: 20
        Row {
            anchors.centerIn: parent
            spacing: 10
            OnboardingSpinner {
                objectName: "continue-spinner"
                anchors.verticalCenter: parent.verticalCenter
                visible: button.loading
                width: 18
                height: 18
                stroke: 2
                color: button.light ? QentTheme.colors.background : QentTheme.tokens.neutral100
                reducedMotion: button.reducedMotion
            }
            Text {
                objectName: "continue-label"
                anchors.verticalCenter: parent.verticalCenter
                textFormat: Text.PlainText
                text: button.text
                color: button.light ? QentTheme.colors.background : QentTheme.tokens.neutral100
                font.family: "Inter"
                font.pixelSize: 14
                font.weight: Font.Normal
            }
        }
    }
    background: Rectangle {
        radius: 12
        border.width: 1
        border.color: button.light ? QentTheme.tokens.neutral100 : QentTheme.tokens.neutral92c
        color: button.light ? QentTheme.tokens.neutral100 : QentTheme.tokens.neutral10d
    }
}
