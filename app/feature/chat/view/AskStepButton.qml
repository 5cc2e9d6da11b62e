import QtQuick
import QtQuick.Controls.Basic
import Osvara.Shared

// A round step button of the ask card; its text is its tooltip and its accessible name. The
// emphasized one is filled (40 px), the plain one outlined (36 px); busy swaps the glyph for a spinner.
AbstractButton {
    id: button
    property string glyph: ""
    property bool emphasized: false
    property bool busy: false
    property bool reducedMotion: false
    readonly property color accent: QentTheme.tokens.violet70
    implicitWidth: emphasized ? 40 : 36
    implicitHeight: implicitWidth
    opacity: enabled || busy ? (pressed ? 0.75 : 1) : 0.4
    hoverEnabled: true
    Accessible.name: text
    AppToolTip {
        visible: button.hovered && button.text.length > 0
        text: button.text
        delay: 500
    }
    background: Rectangle {
        radius: width / 2
        color: button.emphasized ? button.accent : "transparent"
        border.width: button.emphasized ? 0 : 1
        border.color: QentTheme.tokens.veil18
    }
    contentItem: Item {
        Text {
            anchors.centerIn: parent
            textFormat: Text.PlainText
            text: button.glyph
            opacity: button.busy ? 0 : 1
            font.pixelSize: 16
            color: QentTheme.tokens.neutral100
            Behavior on opacity { NumberAnimation { duration: button.reducedMotion ? 0 : 140 } }
        }
        OsvaraLoadingIndicator {
            anchors.centerIn: parent
            visible: button.busy
            size: 15
        }
    }
}
