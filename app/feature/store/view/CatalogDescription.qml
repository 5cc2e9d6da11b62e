import QtQuick
import QtQuick.Controls.Basic
import Osvara.Shared

// A description folded to three lines; "View more" unfolds it and "View less" folds it again. A
// new text starts folded.
Column {
    id: root
    objectName: "catalogDescription"

    property string text
    property bool desktop: true
    property bool expanded: false
    readonly property bool needsMore: probe.truncated

    spacing: 6
    onTextChanged: root.expanded = false

    // The text at three lines, unseen, tells whether it needs more.
    Text {
        id: probe
        width: root.width
        height: 0
        visible: false
        text: root.text
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        maximumLineCount: 3
        font.pixelSize: root.desktop ? 15 : 14
    }
    Text {
        objectName: "descriptionText"
        width: root.width
        text: root.text
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        maximumLineCount: root.expanded ? 100000 : 3
        elide: Text.ElideRight
        color: QentTheme.tokens.neutral81d
        font.pixelSize: root.desktop ? 15 : 14
        lineHeight: 1.2
    }
    Button {
        objectName: "descriptionToggle"
        visible: root.needsMore || root.expanded
        flat: true
        text: root.expanded ? "View less" : "View more"
        onClicked: root.expanded = !root.expanded
    }
}
