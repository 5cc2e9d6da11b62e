import QtQuick

// A small glyph of the sidebar, drawn from the text font.
Text {
    id: icon
    property string glyph: ""
    property real size: 16
    textFormat: Text.PlainText
    text: icon.glyph
    font.pixelSize: icon.size
    horizontalAlignment: Text.AlignHCenter
    verticalAlignment: Text.AlignVCenter
}
