pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import Osvara.Chat.Controller
import Osvara.Shared

// How to add files to an answer: a photo, photos from the library, or files.
AppPopup {
    id: sheet
    signal chosen(int capture)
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
            model: [{ text: "Take a photo", name: "camera", capture: AskCapture.Camera, glyph: "◉" },
                    { text: "Choose photos", name: "gallery", capture: AskCapture.Gallery, glyph: "▣" },
                    { text: "Choose files", name: "files", capture: AskCapture.Files, glyph: "▤" }]
            delegate: AskOutlineAction {
                required property var modelData
                objectName: "askPick-" + modelData.name
                Layout.fillWidth: true
                glyph: modelData.glyph
                text: modelData.text
                onClicked: {
                    sheet.close()
                    sheet.chosen(modelData.capture)
                }
            }
        }
    }
}
