import QtQuick
import QtQuick.Controls.Basic
import Osvara.Shared
import Osvara.Chat.Controller

// A round composer button: a 36 px dark circle with its glyph, a 44 px touch area, a light tick
// on every press and its label for accessibility.
AbstractButton {
    id: button

    required property ChatComposerController composer
    property string glyph
    property string label
    property real diameter: 36
    property color fill: QentTheme.tokens.neutral15c
    property color glyphColor: QentTheme.tokens.neutral65c
    signal activated

    implicitWidth: 44
    implicitHeight: 44
    Accessible.name: label
    AppToolTip {
        visible: button.hovered && button.label.length > 0
        text: button.label
    }
    onClicked: {
        composer.tap()
        activated()
    }

    contentItem: Item {
        Rectangle {
            anchors.centerIn: parent
            width: button.diameter
            height: button.diameter
            radius: button.diameter / 2
            color: button.fill
            Text {
                anchors.centerIn: parent
                textFormat: Text.PlainText
                text: button.glyph
                font.pixelSize: button.diameter / 2
                color: button.glyphColor
            }
        }
    }
    background: null
}
