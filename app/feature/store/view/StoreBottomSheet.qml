import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Templates as T
import Osvara.Shared

// A sheet that rises from the window's bottom over a dark barrier, at most 560 wide and 0.88 of
// the window high; Escape or a click outside closes it without an answer.
Popup {
    id: sheet

    property real maxWidth: 560

    parent: T.Overlay.overlay
    modal: true
    dim: true
    // Escape reaches the sheet only while it holds the focus.
    focus: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    width: Math.min(sheet.maxWidth, sheet.parent ? sheet.parent.width : sheet.maxWidth)
    height: Math.min(sheet.implicitHeight, sheet.parent ? sheet.parent.height * 0.88 : sheet.implicitHeight)
    x: sheet.parent ? Math.round((sheet.parent.width - sheet.width) / 2) : 0
    y: sheet.parent ? sheet.parent.height - sheet.height : 0
    padding: 20
    topPadding: 10

    background: Rectangle {
        color: QentTheme.tokens.neutral12g
        radius: 26
        // Only the top corners are round: the sheet stands on the window's bottom edge.
        Rectangle {
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            height: 26
            color: parent.color
        }
    }
    T.Overlay.modal: Rectangle {
        color: QentTheme.tokens.shade72
    }
}
