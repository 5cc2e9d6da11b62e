import QtQuick
import QtQuick.Controls.Basic
import Rillmark

// A compact copy button: a copy mark, then a check mark for 2 seconds after each copy.
Item {
    id: button
    property string textToCopy
    property bool copied: false
    property color iconColor: RillmarkPalette.copyIcon
    property color doneColor: RillmarkPalette.link
    property string idleTip: "Copy"
    property real iconSize: 16
    signal copyRequested()

    readonly property string tip: copied ? "Copied" : idleTip
    implicitWidth: 32
    implicitHeight: 32
    enabled: textToCopy.length > 0
    opacity: enabled ? 1 : 0.4
    Accessible.role: Accessible.Button
    Accessible.name: tip

    function copyNow() {
        if (!enabled)
            return
        copyRequested()
        copied = true
        resetTimer.restart()
    }

    Timer { id: resetTimer; interval: 2000; onTriggered: button.copied = false }

    Text {
        anchors.centerIn: parent
        textFormat: Text.PlainText
        text: button.copied ? "\u2713" : "\u2398"
        color: button.copied ? button.doneColor : button.iconColor
        font.pixelSize: button.iconSize
    }
    MouseArea {
        id: mouse
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: button.copyNow()
    }
    // The tool tip is made on the first hover only: a streamed answer adds code blocks and tables
    // without paying for the toolkit's tool tip. Its text is drawn as plain text.
    Loader {
        active: mouse.containsMouse
        sourceComponent: ToolTip {
            id: copyTip
            parent: button
            delay: 0
            visible: true
            text: button.tip
            contentItem: Text {
                textFormat: Text.PlainText
                text: copyTip.text
                font: copyTip.font
                color: copyTip.palette.toolTipText
                wrapMode: Text.Wrap
            }
        }
    }
}
