pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Osvara.Shared

// How to add files to an answer: a photo, photos from the library, or files.
AppPopup {
    id: sheet
    signal chosen(string kind)
    objectName: "askPickSheet"
    modal: true
    width: Math.min(420, (parent ? parent.width : 420) - 28)
    x: parent ? (parent.width - width) / 2 : 0
    y: parent ? parent.height - height - 14 : 0
    padding: 16
    background: Rectangle {
        radius: 20
        color: QentTheme.tokens.neutral12c
        border.width: 1
        border.color: QentTheme.tokens.veil8
        OverlayTapBarrier {}
    }
    contentItem: ColumnLayout {
        spacing: 8
        Repeater {
            model: [{ text: "Take a photo", kind: "camera", glyph: "◉" }, { text: "Choose photos", kind: "gallery", glyph: "▣" },
                    { text: "Choose files", kind: "files", glyph: "▤" }]
            delegate: AskOutlineAction {
                required property var modelData
                objectName: "askPick-" + modelData.kind
                Layout.fillWidth: true
                glyph: modelData.glyph
                text: modelData.text
                onClicked: {
                    sheet.close()
                    sheet.chosen(modelData.kind)
                }
            }
        }
    }
}
