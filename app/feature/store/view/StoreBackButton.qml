import QtQuick
import QtQuick.Controls.Basic
import Osvara.Shared

// The back button of a pushed store page: the chevron in the theme's foreground, as every page
// frame's back button draws it, rather than in the button style's dim text colour.
AbstractButton {
    id: button
    width: 36
    height: 44
    Accessible.name: "Back"
    contentItem: Text {
        objectName: button.objectName + "Icon"
        text: "\u2039"
        textFormat: Text.PlainText
        font.pixelSize: 32
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        color: QentTheme.colors.foreground
    }
}
