import QtQuick
import QtQuick.Layouts
import Osvara.Shared

// A schedule row: its label, its value in muted text and a chevron; one button.
AppBtn {
    id: row

    property string label
    property string value

    semanticLabel: row.label + ", " + row.value
    implicitHeight: 48
    borderRadius: 0

    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: 14
        anchors.rightMargin: 14
        spacing: 10
        Text {
            textFormat: Text.PlainText
            text: row.label
            font.pixelSize: 14
            color: QentTheme.colors.foreground
        }
        Text {
            objectName: "editorRowValue"
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignRight
            text: row.value
            textFormat: Text.PlainText
            elide: Text.ElideRight
            maximumLineCount: 1
            font.pixelSize: 14
            color: QentTheme.colors.grey1
        }
        Text {
            text: "\u203A"
            font.pixelSize: 18
            color: QentTheme.colors.grey1
        }
    }
}
