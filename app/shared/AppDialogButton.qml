import QtQuick
import QtQuick.Controls.Basic
import Osvara.Shared

// A button of an AppDialog: the accent for the accepting role, a quiet fill for the others.
Button {
    id: button

    readonly property PopupTone tone: PopupTone { dark: button.QentTheme.dark }
    readonly property bool accepting: DialogButtonBox.buttonRole === DialogButtonBox.AcceptRole

    implicitHeight: 34
    leftPadding: 16
    rightPadding: 16
    font.family: tone.family
    font.pixelSize: 13
    font.weight: Font.DemiBold

    contentItem: Text {
        textFormat: Text.PlainText
        text: button.text
        font: button.font
        color: button.accepting ? QentTheme.tokens.neutral100 : button.tone.text
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
    }
    background: Rectangle {
        implicitWidth: 80
        radius: 10
        color: button.accepting ? button.tone.accent : (AppTheme.tokens(button.tone.dark).neutral16)
        opacity: button.down ? 0.8 : 1
        border.width: button.accepting ? 0 : 0.7
        border.color: button.tone.outline
    }
}
