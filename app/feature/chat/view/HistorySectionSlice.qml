import QtQuick
import Osvara.Shared

// What every entry of the history's list has beneath its content: its slice of its section's frame
// (one rounded shape drawn across the section's entries) and its part of the section's drop target.
DropArea {
    id: slice

    property bool inFolder: false
    property bool firstInSection: false
    property bool lastInSection: false
    property bool dense: false
    property bool organizer: false
    // An accepted drag hovers this entry's section.
    property bool lit: false
    // The height the frame covers: the entry without the gap below its section.
    property real frameHeight: height

    keys: ["osvara/conversation"]

    // The frame draws something: a folder outside the dense sidebar, the card of the pane, or a
    // section lit under a drag.
    readonly property bool framed: inFolder ? (lit || !dense) : (organizer || lit)

    Item {
        visible: slice.framed || fade.running
        anchors.left: parent.left
        anchors.right: parent.right
        height: slice.frameHeight
        clip: true
        Rectangle {
            objectName: "sectionFrame"
            readonly property bool card: !slice.inFolder && slice.organizer
            x: 0
            width: parent.width
            y: slice.firstInSection ? 0 : -30
            height: parent.height + (slice.firstInSection ? 0 : 30) + (slice.lastInSection ? 0 : 30)
            radius: slice.inFolder ? (slice.dense ? 8 : 14) : (card ? 14 : 10)
            color: slice.inFolder ? (slice.lit ? QentTheme.tokens.neutral10b : (slice.dense ? "transparent" : QentTheme.tokens.neutral8b))
                                  : (card ? QentTheme.tokens.neutral12g : "transparent")
            border.width: slice.inFolder ? (slice.dense ? 0 : 0.5) : (slice.lit ? 0.8 : (card ? 0.7 : 0))
            border.color: slice.inFolder
                          ? (slice.lit ? AppTheme.withAlpha(QentTheme.tokens.neutral26c, 0.4)
                                       : AppTheme.withAlpha(QentTheme.tokens.neutral17c, 0.3))
                          : (slice.lit ? QentTheme.tokens.neutral35 : AppTheme.withAlpha(QentTheme.tokens.neutral21f, 0.72))
            Behavior on color {
                ColorAnimation { id: fade; duration: 150; easing.type: Easing.OutCubic }
            }
        }
    }
}
