import QtQuick
import QtQuick.Window
import Osvara.Shared

// The centred conversation of a step: an optional visual, the title, the subtitle and an optional
// body, in a column that scrolls when the window is short. Compact sizes in a window under 720 high.
Flickable {
    id: layout

    property string title
    property string subtitle
    property bool reducedMotion: false
    // Shown above the title; its items centre themselves in the column's width.
    property alias visual: visualSlot.data
    // Under the subtitle; its items take the column's width (width: parent.width).
    property alias body: bodySlot.data
    property real titleSize: -1
    property bool animateBody: true
    property real topInset: -1

    readonly property bool compact: Window.height < 720

    objectName: "onboarding-conversation-" + title
    clip: true
    contentWidth: width
    contentHeight: column.implicitHeight + column.y + 24
    boundsBehavior: Flickable.StopAtBounds
    interactive: contentHeight > height

    Column {
        id: column
        objectName: "onboarding-conversation-column"
        width: layout.width
        y: layout.topInset >= 0 ? layout.topInset : (layout.compact ? 24 : 52)

        Item {
            visible: visualSlot.children.length > 0
            width: parent.width
            height: visible ? 6 + visualSlot.height + (layout.compact ? 16 : 20) : 0
            Item {
                id: visualSlot
                objectName: "onboarding-visual"
                y: 6
                width: parent.width
                height: childrenRect.height
            }
        }

        OnboardingWordRevealText {
            objectName: "onboarding-title"
            text: layout.title
            reducedMotion: layout.reducedMotion
            horizontalAlignment: Text.AlignHCenter
            color: QentTheme.tokens.neutral96e
            font.pixelSize: layout.titleSize > 0 ? layout.titleSize : (layout.compact ? 25 : 28)
            font.weight: Font.Normal
            font.letterSpacing: -0.55
            lineHeight: 1.23
        }

        Item {
            visible: layout.subtitle.length > 0
            width: 1
            height: visible ? (layout.compact ? 14 : 18) : 0
        }

        OnboardingWordRevealText {
            objectName: "onboarding-subtitle"
            visible: layout.subtitle.length > 0
            text: layout.subtitle
            reducedMotion: layout.reducedMotion
            horizontalAlignment: Text.AlignHCenter
            color: QentTheme.tokens.neutral67b
            font.pixelSize: layout.compact ? 15 : 16
            lineHeight: 1.5
        }

        Item {
            id: bodySlot
            objectName: "onboarding-body"
            visible: children.length > 0
            width: parent.width
            height: childrenRect.height
            transform: Translate { id: slide }

            ParallelAnimation {
                id: bodyIn
                NumberAnimation { target: bodySlot; property: "opacity"; from: 0; to: 1; duration: 300; easing.type: Easing.OutCubic }
                NumberAnimation { target: slide; property: "y"; from: bodySlot.height * 0.015; to: 0; duration: 300; easing.type: Easing.OutCubic }
            }
            Component.onCompleted: if (!layout.reducedMotion && layout.animateBody && bodySlot.visible) bodyIn.start()
        }
    }
}
