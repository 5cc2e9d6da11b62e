import QtQuick
import QtQuick.Controls.Basic
import Osvara.Shared

// A small flat button showing one glyph, with its tooltip.
AbstractButton {
    id: button

    property string glyph: ""
    property string tip: ""
    property real glyphSize: 14

    implicitWidth: 28
    implicitHeight: 28
    hoverEnabled: true
    AppToolTip {
        visible: button.hovered && button.tip.length > 0
        text: button.tip
        delay: 600
    }
    Accessible.name: tip

    contentItem: Text {
        textFormat: Text.PlainText
        text: button.glyph
        font.family: AppTheme.text("body").family
        font.pixelSize: button.glyphSize
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        color: button.enabled ? QentTheme.colors.grey1 : QentTheme.tokens.neutral50Alpha35
    }
    background: Rectangle {
        radius: 7
        color: button.hovered && button.enabled ? QentTheme.tokens.neutral52Alpha12 : "transparent"
    }
}
