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
    readonly property color accent: Qt.rgba(0.482, 0.420, 0.973, 1)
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
        border.color: Qt.rgba(1, 1, 1, 0.18)
    }
    contentItem: Item {
        Text {
            anchors.centerIn: parent
            textFormat: Text.PlainText
            text: button.glyph
            opacity: button.busy ? 0 : 1
            font.pixelSize: 16
            color: "#FFFFFFFF"
            Behavior on opacity { NumberAnimation { duration: button.reducedMotion ? 0 : 140 } }
        }
        OsvaraLoadingIndicator {
            anchors.centerIn: parent
            visible: button.busy
            size: 15
        }
    }
}
