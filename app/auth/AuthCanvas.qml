pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import Osvara.Auth
import Osvara.Shared

// The frame of the sign-in pages: dark, content centred at most 430 wide, controls in the upper
// third; a tap outside any control takes the keyboard focus away.
Rectangle {
    id: canvas
    default property alias content: column.data
    property int entryDuration: 260
    // Taken once, when the page is built.
    readonly property authEntryStart entry: AuthPageEntry.begin(entryDuration)
    color: QentTheme.tokens.neutral6

    MouseArea {
        anchors.fill: parent
        onPressed: (mouse) => { canvas.forceActiveFocus(); mouse.accepted = false }
    }

    Flickable {
        id: scroller
        anchors.fill: parent
        contentWidth: width
        contentHeight: Math.max(height, frame.implicitHeight + 48)
        boundsBehavior: Flickable.StopAtBounds
        onMovementStarted: canvas.forceActiveFocus()

        Item {
            id: frame
            x: (scroller.width - width) / 2
            y: 24
            width: Math.min(430, scroller.width - 64)
            height: Math.max(scroller.height - 48, implicitHeight)
            implicitHeight: column.implicitHeight
            opacity: canvas.entry.opacity
            transform: Translate { id: rise; y: frame.height * 0.025 * canvas.entry.rise }

            Item { id: above; width: 1; height: Math.max(0, (frame.height - column.implicitHeight) / 3) }
            Column {
                id: column
                anchors.top: above.bottom
                width: parent.width
                spacing: 14
            }

            ParallelAnimation {
                running: true
                NumberAnimation { target: frame; property: "opacity"; to: 1; duration: canvas.entry.durationMs }
                NumberAnimation { target: rise; property: "y"; to: 0; duration: canvas.entry.durationMs; easing.type: Easing.OutCubic }
            }
        }
    }
}
